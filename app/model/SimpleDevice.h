#pragma once

#include "app/model/Device.h"
#include "app/model/Sensor.h"

#include <cstdint>

namespace qvx_drive {

// A device with one sensor, which is the device itself: a pointer to the
// sensor part converts back to the device.
class SimpleDevice : public Device, public Sensor {
public:
    // Device equality and equal sensors.
    bool Equals(const Device& other) const override;
    // Only from a device of the same kind: the signals and the sensor.
    void AssignFrom(const Device& other) override;
    int SensorCount() const override { return 1; }
    Sensor* GetSensor(int index) override { return index == 0 ? static_cast<Sensor*>(this) : nullptr; }

protected:
    // kNoQuantity leaves the sensor's input quantity unset.
    static constexpr int32_t kNoQuantity = -1;
    SimpleDevice(int32_t kind, int32_t inputQuantity);
};

}  // namespace qvx_drive
