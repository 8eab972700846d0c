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

// Derives the device's second sensor, its counts view, from the first (volts
// through a linear calibration): the first sensor's quantities, counts for
// the position feedback slot (3) or counts per second for the velocity
// feedback slot (4), the first's gain scaled to the drive's analog steps,
// no offset. Nothing happens without a second sensor or a linear first
// calibration. The analog source transfer and the analog input editors both
// derive it this way.
void DeriveAnalogFeedbackCounts(Device& device, int slot);

}  // namespace qvx_drive
