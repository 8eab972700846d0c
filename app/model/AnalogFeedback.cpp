#include "app/model/AnalogFeedback.h"

namespace qvx_drive {

AnalogFeedback::AnalogFeedback() : Device(kDeviceAnalogFeedback), m_secondSensor(std::make_unique<Sensor>()) {}

bool AnalogFeedback::Equals(const Device& other) const
{
    const auto* analog = dynamic_cast<const AnalogFeedback*>(&other);
    return analog && Device::Equals(other) && Sensor::Equals(*analog);
}

void AnalogFeedback::AssignFrom(const Device& other)
{
    const auto* analog = dynamic_cast<const AnalogFeedback*>(&other);
    if (!analog || analog == this)
        return;
    Sensor::AssignFrom(*analog);
    m_secondSensor->AssignFrom(*analog->m_secondSensor);
}

Sensor* AnalogFeedback::GetSensor(int index)
{
    if (index == 0)
        return this;
    if (index == 1)
        return m_secondSensor.get();
    return nullptr;
}

}  // namespace qvx_drive
