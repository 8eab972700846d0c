/*
 * Compares, copies and converts to and from text a descriptor whose only own value is a 32-bit
 * address.
 */
#include "app/model/host/EthernetChannel.h"

#include "app/model/host/ChannelScan.h"

namespace qvx_host {

bool EthernetChannel::Equals(const Channel& other) const
{
    if (!Channel::Equals(other))
        return false;
    const auto* ethernet = dynamic_cast<const EthernetChannel*>(&other);
    return ethernet != nullptr && address_ == ethernet->address_;
}

Channel& EthernetChannel::AssignFrom(const Channel& other)
{
    const auto* ethernet = dynamic_cast<const EthernetChannel*>(&other);
    if (ethernet != nullptr && Channel::Equals(other))
        address_ = ethernet->address_;
    return *this;
}

std::string& EthernetChannel::Format(std::string& out) const
{
    // The default 0xC0A86401 is written as "3232261121".
    out = std::to_string(address_);
    return out;
}

void EthernetChannel::Parse(const std::string& text)
{
    // The scan leaves an unreached field alone, so without this reset a text such as "abc" would
    // keep the previous address instead of the default.
    address_ = kDefaultAddress;
    const ScanTarget target{nullptr, &address_};
    ScanConnectionText(text, ChannelFormatAddress, &target, 1);
}

}  // namespace qvx_host
