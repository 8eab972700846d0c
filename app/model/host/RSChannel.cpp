#include "app/model/host/RSChannel.h"

namespace qvx_host {

bool RSChannel::Equals(const Channel& other) const
{
    if (!SerialChannel::Equals(other))
        return false;
    const auto* rs = dynamic_cast<const RSChannel*>(&other);
    return rs != nullptr && portName_ == rs->portName_;
}

Channel& RSChannel::AssignFrom(const Channel& other)
{
    // A serial descriptor never takes over another's baud rate: with a
    // different rate nothing at all is copied, the port name included.
    const auto* rs = dynamic_cast<const RSChannel*>(&other);
    if (rs != nullptr && SerialChannel::Equals(other)) {
        SerialChannel::AssignFrom(other);
        portName_ = rs->portName_;
    }
    return *this;
}

std::string& RSChannel::Format(std::string& out) const
{
    out = portName_;
    return out;
}

void RSChannel::Parse(const std::string& text)
{
    portName_ = text;
}

}  // namespace qvx_host
