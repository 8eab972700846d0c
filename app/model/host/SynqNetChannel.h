#pragma once

#include "app/model/host/Channel.h"

namespace qvx_host {

// A motion-network controller: its number and, for a remote controller, the
// host address and port (both -1 for a local controller).
class SynqNetChannel : public Channel {
public:
    SynqNetChannel() : Channel(kChannelSynqNet) {}

    int32_t GetControllerNumber() const { return controllerNumber_; }
    void SetControllerNumber(int32_t number) { controllerNumber_ = number; }
    int32_t GetRemoteAddress() const { return remoteAddress_; }
    void SetRemoteAddress(int32_t address) { remoteAddress_ = address; }
    int32_t GetRemotePort() const { return remotePort_; }
    void SetRemotePort(int32_t port) { remotePort_ = port; }

    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;
    std::string& Format(std::string& out) const override;
    void Parse(const std::string& text) override;

private:
    int32_t controllerNumber_ = 0;
    int32_t remoteAddress_ = -1;
    int32_t remotePort_ = -1;
};

}  // namespace qvx_host
