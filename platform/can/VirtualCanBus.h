#pragma once
// The virtual CAN bus: the backend of a channel when a virtual bus folder
// is chosen. Bus n is the folder "<folder>/bus<n>"; every node that is
// bus-on binds one Unix datagram socket there, named after its bit rate
// ("r<rate>.<pid>.<serial>"). A frame goes to every other node of the same
// rate, so a node hears only frames sent at its own rate; a frame that no
// such node takes fails as an unacknowledged frame does (canERR_TIMEOUT).
// A socket whose owner has gone is removed by the first sender that finds
// it refused. A sender holds the bus's "lock" file (flock) while it hands
// a frame to the nodes one after another, so that every node hears the
// frames of the bus in one order, as on a wire.
//
// The bus folder and each bus<n> in it are made 0700 and must be the user's
// own and closed to others (a folder another user made or can write is
// refused: it could read, acknowledge or inject frames); node sockets are
// 0600. A bus shared between users needs a folder set up for it on purpose:
// group-owned by the group QVX_VIRTUAL_CAN_GROUP names and open to that
// group only (its sockets are then 0660).
//
// Paced, every frame takes its time on the wire at its rate (for
// measurements): its sender is busy until the frame's end, and a receiver
// takes it at that end, having been woken at its start.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/can/CanBackend.h"

namespace qvx::can {

class VirtualCanBus : public CanBackend {
public:
    VirtualCanBus(std::string folder, std::int32_t channel);
    ~VirtualCanBus() override;

    canStatus SetBitRate(std::int32_t bitsPerSecond) override;
    canStatus BusOn() override;
    canStatus BusOff() override;
    canStatus Send(const CanFrame& frame, std::uint32_t timeoutMs) override;
    canStatus Receive(std::vector<CanFrame>& out, int timeoutMs) override;
    void WakeReceiver() override;

    // The wire time of a frame of `dlc` bytes at `bitsPerSecond`, in
    // nanoseconds (standard frame, worst-case stuffing, interframe space).
    static std::int64_t WireTimeNs(std::uint32_t dlc, std::int32_t bitsPerSecond);
    static void SetPaced(bool on);
    // Why the last bus-on failed (the folder or socket it refused), also
    // written to standard error; empty when none has.
    static std::string LastError();

private:
    bool Bind();
    void Unbind();
    std::vector<std::string> Peers();

    std::string busFolder_;
    std::int32_t bitRate_ = 0;
    int socket_ = -1;
    int wake_ = -1;     // eventfd that ends a Receive early
    int busLock_ = -1;  // the bus folder's "lock" file, held while a frame is handed out
    std::string name_;
    // The peer list and the folder's modification time it was read at.
    std::vector<std::string> peers_;
    std::int64_t peersStamp_ = -1;
    std::int64_t peersTakenAt_ = 0;
};

}  // namespace qvx::can
