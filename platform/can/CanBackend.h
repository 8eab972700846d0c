#pragma once
// What a handle needs of the bus underneath: the virtual bus or a SocketCAN
// interface. A backend is used by one handle; its handle serialises the
// calls, except that Receive runs on the handle's receiver thread while the
// others run on callers' threads, and WakeReceiver may come from any.

#include <cstdint>
#include <vector>

#include "platform/can/CanFrame.h"
#include "platform/can/CanLib.h"

namespace qvx::can {

class CanBackend {
public:
    virtual ~CanBackend() = default;
    // The rate in bits per second the handle asks for.
    virtual canStatus SetBitRate(std::int32_t bitsPerSecond) = 0;
    virtual canStatus BusOn() = 0;
    virtual canStatus BusOff() = 0;
    virtual canStatus Send(const CanFrame& frame, std::uint32_t timeoutMs) = 0;
    // Waits at most `timeoutMs` for frames and appends what arrived; canOK
    // also when none did. A failure ends the receiver thread.
    virtual canStatus Receive(std::vector<CanFrame>& out, int timeoutMs) = 0;
    // Makes a Receive in progress return soon.
    virtual void WakeReceiver() = 0;
};

}  // namespace qvx::can
