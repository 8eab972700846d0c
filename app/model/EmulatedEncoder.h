#pragma once

#include "app/model/Device.h"

#include <cstdint>

namespace qvx_drive {

// The encoder emulation output: its mode, the divider, and where and how
// often it emits its index.
class EmulatedEncoder : public Device {
public:
    // The mode before anything was read.
    static constexpr int32_t kModeNotRead = 2;

    EmulatedEncoder() : Device(kDeviceEmulatedEncoder) {}

    // The four fields.
    bool Equals(const Device& other) const override;
    void AssignFrom(const Device& other) override;
    int SensorCount() const override { return 0; }
    Sensor* GetSensor(int) override { return nullptr; }

    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    // A power of two from 1 to 32.
    int32_t GetDivideAmount() const { return m_divideAmount; }
    void SetDivideAmount(int32_t amount) { m_divideAmount = amount; }
    // Rounded to the nearest multiple of 4 x the divide amount (halves up).
    void SetIndexPosition(int32_t position);
    int32_t GetIndexPosition() const { return m_indexPosition; }
    // Rounded to the nearest multiple of 4 (halves up).
    void SetOutputCounts(int32_t counts);
    int32_t GetOutputCounts() const { return m_countsPerIndex; }

private:
    int32_t m_mode = kModeNotRead;
    int32_t m_divideAmount = 1;
    int32_t m_indexPosition = 0;
    int32_t m_countsPerIndex = 0;
};

}  // namespace qvx_drive
