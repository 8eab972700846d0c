#pragma once

#include "app/model/host/SerialChannel.h"

#include <string>

namespace qvx_host {

// A serial port descriptor: adds the port's name, kept byte for byte (a
// device path on this system).
class RSChannel : public SerialChannel {
public:
    const std::string& GetPortName() const { return portName_; }
    void SetPortName(const std::string& portName) { portName_ = portName; }

    bool Equals(const Channel& other) const override;
    Channel& AssignFrom(const Channel& other) override;
    std::string& Format(std::string& out) const override;
    void Parse(const std::string& text) override;

protected:
    explicit RSChannel(int32_t kind) : SerialChannel(kind, 115200) {}

    std::string portName_;
};

}  // namespace qvx_host
