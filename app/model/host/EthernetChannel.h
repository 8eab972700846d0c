#pragma once

#include "app/model/host/Channel.h"

namespace qvx_host {

// A drive on the network: its IPv4 address, first octet in the most
// significant byte (192.168.100.1 to start with).
class EthernetChannel : public Channel {
public:
    static constexpr uint32_t kDefaultAddress = 0xC0A86401u;

    EthernetChannel() : Channel(kChannelEthernet) {}

    uint32_t GetAddress() const { return address_; }
    void SetAddress(uint32_t address) { address_ = address; }

    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;
    // The address as one unsigned decimal number, not dotted.
    std::string& Format(std::string& out) const override;
    void Parse(const std::string& text) override;

private:
    uint32_t address_ = kDefaultAddress;
};

}  // namespace qvx_host
