#pragma once

#include "app/model/host/Channel.h"

namespace qvx_host {

// A CAN interface of the PC: bus speed (1000000 bit/s to start with) and the
// channel of the interface (0).
class CANChannel : public Channel {
public:
    CANChannel() : Channel(kChannelCAN) {}

    int32_t GetBitRate() const { return bitRate_; }
    void SetBitRate(int32_t bitRate) { bitRate_ = bitRate; }
    int32_t GetChannelIndex() const { return channelIndex_; }
    void SetChannelIndex(int32_t channelIndex) { channelIndex_ = channelIndex; }

    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;
    std::string& Format(std::string& out) const override;
    // Reads the channel index; the bit rate is not part of the text.
    void Parse(const std::string& text) override;

private:
    int32_t bitRate_ = 1000000;
    int32_t channelIndex_ = 0;
};

}  // namespace qvx_host
