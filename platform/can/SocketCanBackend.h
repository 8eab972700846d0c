#pragma once
// The backend of channel n on a real bus: the SocketCAN interface "can<n>".
// The interface's bit rate belongs to the system (ip link): SetBitRate
// records the rate asked for and succeeds; the frames run at whatever rate
// the interface was brought up with.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/can/CanBackend.h"

namespace qvx::can {

class SocketCanBackend : public CanBackend {
public:
    explicit SocketCanBackend(std::string interfaceName);
    ~SocketCanBackend() override;

    // Whether the interface exists (its index is known to the system).
    bool Exists() const;

    canStatus SetBitRate(std::int32_t bitsPerSecond) override;
    canStatus BusOn() override;
    canStatus BusOff() override;
    canStatus Send(const CanFrame& frame, std::uint32_t timeoutMs) override;
    canStatus Receive(std::vector<CanFrame>& out, int timeoutMs) override;
    void WakeReceiver() override;

private:
    std::string name_;
    int socket_ = -1;
    int wake_ = -1;
};

}  // namespace qvx::can
