#pragma once

#include "app/model/SimpleDevice.h"

#include <cstdint>

namespace qvx_drive {

// The PWM (and direction) command input, with the two flags of its
// configuration word (bits 0 and 1).
class PWMSensor : public SimpleDevice {
public:
    PWMSensor() : SimpleDevice(kDevicePWMSensor, kNoQuantity) {}

    // Device and sensor equal, and both flags.
    bool Equals(const Device& other) const override;
    // Only from a PWM sensor: the signals, the sensor and both flags.
    void AssignFrom(const Device& other) override;

    uint8_t GetFlagA() const { return m_flagA; }
    void SetFlagA(uint8_t flag) { m_flagA = flag; }
    uint8_t GetFlagB() const { return m_flagB; }
    void SetFlagB(uint8_t flag) { m_flagB = flag; }

private:
    uint8_t m_flagA = 0;
    uint8_t m_flagB = 0;
};

}  // namespace qvx_drive
