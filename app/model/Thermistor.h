#pragma once

#include "app/model/Device.h"

#include <cstdint>

namespace qvx_drive {

// The motor thermistor on the thermistor input: which of the three
// configuration options it uses (mode 0 the first; otherwise option 1 the
// second and anything else the third).
class Thermistor : public Device {
public:
    Thermistor() : Device(kDeviceThermistor) {}

    // Both fields.
    bool Equals(const Device& other) const override;
    void AssignFrom(const Device& other) override;
    int SensorCount() const override { return 0; }
    Sensor* GetSensor(int) override { return nullptr; }
    void CopyFrom(const Thermistor& other);

    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetOption() const { return m_option; }
    void SetOption(int32_t option) { m_option = option; }

private:
    int32_t m_mode = 2;
    int32_t m_option = 0;
};

}  // namespace qvx_drive
