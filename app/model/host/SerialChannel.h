#pragma once

#include "app/model/host/Channel.h"

namespace qvx_host {

// A descriptor of a serial line: adds the baud rate in bits per second.
class SerialChannel : public Channel {
public:
    int32_t GetBaudRate() const { return baudRate_; }
    void SetBaudRate(int32_t baudRate) { baudRate_ = baudRate; }

    // Kind and baud rate: the base part the serial descriptors build on.
    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;

protected:
    SerialChannel(int32_t kind, int32_t baudRate) : Channel(kind), baudRate_(baudRate) {}

    int32_t baudRate_;
};

}  // namespace qvx_host
