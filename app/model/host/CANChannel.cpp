/*
 * Compares, copies and converts to text the settings of a CAN connection. The text carries the
 * channel index alone, so a bit rate has to be stored separately.
 */
#include "app/model/host/CANChannel.h"

#include "app/model/host/ChannelScan.h"

namespace qvx_host {

bool CANChannel::Equals(const Channel& other) const
{
    if (!Channel::Equals(other))
        return false;
    const auto* can = dynamic_cast<const CANChannel*>(&other);
    return can != nullptr && bitRate_ == can->bitRate_ && channelIndex_ == can->channelIndex_;
}

Channel& CANChannel::AssignFrom(const Channel& other)
{
    const auto* can = dynamic_cast<const CANChannel*>(&other);
    // Equal kinds are required, so the kind itself needs no copying.
    if (can != nullptr && Channel::Equals(other)) {
        bitRate_ = can->bitRate_;
        channelIndex_ = can->channelIndex_;
    }
    return *this;
}

std::string& CANChannel::Format(std::string& out) const
{
    out = std::to_string(channelIndex_);
    return out;
}

void CANChannel::Parse(const std::string& text)
{
    // Reset first, because the scan leaves the field untouched when nothing matches.
    channelIndex_ = 0;
    const ScanTarget target{&channelIndex_, nullptr};
    ScanConnectionText(text, ChannelFormatIndex, &target, 1);
}

}  // namespace qvx_host
