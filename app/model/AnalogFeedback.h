#pragma once

#include "app/model/Device.h"
#include "app/model/Sensor.h"

#include <memory>

namespace qvx_drive {

// Feedback through an analog input: two sensors, the first the device itself,
// the second its own object.
class AnalogFeedback : public Device, public Sensor {
public:
    AnalogFeedback();

    // Device equality and equal first sensors; the second takes no part.
    bool Equals(const Device& other) const override;
    // Only from analog feedback: both sensors; the signals stay.
    void AssignFrom(const Device& other) override;
    int SensorCount() const override { return 2; }
    Sensor* GetSensor(int index) override;

private:
    std::unique_ptr<Sensor> m_secondSensor;
};

}  // namespace qvx_drive
