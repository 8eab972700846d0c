/*
 * Extends the serial comparison and copy with a device index, which is also the whole connection
 * text; the baud rate is not part of that text.
 */
#include "app/model/host/USBChannel.h"

#include "app/model/host/ChannelScan.h"

namespace qvx_host {

bool USBChannel::Equals(const Channel& other) const
{
    if (!SerialChannel::Equals(other))
        return false;
    const auto* usb = dynamic_cast<const USBChannel*>(&other);
    return usb != nullptr && deviceIndex_ == usb->deviceIndex_;
}

Channel& USBChannel::AssignFrom(const Channel& other)
{
    const auto* usb = dynamic_cast<const USBChannel*>(&other);
    // The index is taken over only from a USB descriptor with the same baud rate; otherwise this
    // one stays unchanged.
    if (usb != nullptr && SerialChannel::Equals(other)) {
        SerialChannel::AssignFrom(other);
        deviceIndex_ = usb->deviceIndex_;
    }
    return *this;
}

std::string& USBChannel::Format(std::string& out) const
{
    out = std::to_string(deviceIndex_);
    return out;
}

void USBChannel::Parse(const std::string& text)
{
    // Text without a leading number ends the scan at once and leaves index 0.
    deviceIndex_ = 0;
    const ScanTarget target{&deviceIndex_, nullptr};
    ScanConnectionText(text, ChannelFormatIndex, &target, 1);
}

}  // namespace qvx_host
