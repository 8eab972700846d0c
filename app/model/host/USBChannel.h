#pragma once

#include "app/model/host/SerialChannel.h"

namespace qvx_host {

// A USB device: 230400 baud and the number of the device (0 to start with).
class USBChannel : public SerialChannel {
public:
    USBChannel() : SerialChannel(kChannelUSB, 230400) {}

    int32_t GetDeviceIndex() const { return deviceIndex_; }
    void SetDeviceIndex(int32_t deviceIndex) { deviceIndex_ = deviceIndex; }

    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;
    std::string& Format(std::string& out) const override;
    // Resets the device index, then reads it back from the text.
    void Parse(const std::string& text) override;

private:
    int32_t deviceIndex_ = 0;
};

}  // namespace qvx_host
