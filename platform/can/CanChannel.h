#pragma once
// One open handle: its backend, its bus state and its bounded queue of
// received frames, filled by a receiver thread of its own while the handle
// is bus-on, so that a bus never waits for a reader.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/can/CanBackend.h"
#include "platform/can/CanFrame.h"

namespace qvx::can {

class CanChannel {
public:
    explicit CanChannel(std::unique_ptr<CanBackend> backend);
    CanChannel(const CanChannel&) = delete;
    CanChannel& operator=(const CanChannel&) = delete;
    ~CanChannel();

    canStatus SetBusParams(std::int32_t freq);
    canStatus BusOn();
    canStatus BusOff();
    canStatus Write(std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag, std::uint32_t timeout);
    canStatus ReadSyncSpecific(std::int32_t id, std::uint32_t timeout);
    canStatus ReadSpecific(std::int32_t id, void* msg, std::uint32_t* dlc, std::uint32_t* flag, std::uint32_t* time);
    canStatus ReadWait(std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag, std::uint32_t* time,
                       std::uint32_t timeout);

private:
    void ReceiverLoop();
    void StopReceiver();
    bool StartReceiver();
    static void CopyOut(const CanFrame& frame, void* msg, std::uint32_t* dlc, std::uint32_t* flag, std::uint32_t* time);

    std::unique_ptr<CanBackend> backend_;
    // Serialises the backend calls made on callers' threads.
    std::mutex busLock_;
    bool busOn_ = false;        // guarded by busLock_
    std::int32_t bitRate_ = 0;  // guarded by busLock_

    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<CanFrame> queue_;  // guarded by queueLock_
    bool stopReceiver_ = false;   // guarded by queueLock_
    std::thread receiver_;
};

}  // namespace qvx::can
