/*
 * Models analog feedback as a device that is its own first sensor and owns a second one, and
 * rebuilds that second sensor as a counts view of the first. The derivation copies the first
 * sensor, then replaces its unit and calibration, so it has to run again after the first sensor
 * changes.
 */
#include "app/model/AnalogFeedback.h"

#include "app/model/LinearCalibration.h"
#include "app/model/SourceSlotInfo.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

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
    // Self-assignment and devices of another type leave both sensors as they are.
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

namespace {

constexpr int kUnitCount = 12;
constexpr int kUnitCountPerSecond = 22;
// Volts per step of the drive's analog reading, and the counts view's
// factors for position (2^-16) and velocity.
constexpr double kVoltsPerStep = 0.05;
constexpr double kPositionCountFactor = 1.0 / 65536.0;
constexpr double kVelocityCountFactor = 0.0001;

}  // namespace

void DeriveAnalogFeedbackCounts(Device& device, int slot)
{
    Sensor* volts = device.GetSensor(0);
    Sensor* counts = device.GetSensor(1);
    const auto* source = volts ? dynamic_cast<const LinearCalibration*>(volts->GetCalibration()) : nullptr;
    // A missing first sensor also ends here, because it leaves the source null.
    if (counts == nullptr || source == nullptr)
        return;
    const bool position = slot == kSlotPositionFeedback;
    // The full copy comes first so that the unit and calibration set below are the ones that
    // remain.
    counts->AssignFrom(*volts);
    counts->SetUnit(position ? kDimensionCount : kDimensionRate);
    auto calibration = std::make_unique<LinearCalibration>();
    calibration->CopyFrom(*source);
    calibration->SetUnit(0, UnitRegistry::Instance().GetUnit(position ? kUnitCount : kUnitCountPerSecond));
    // A volts gain of 2 becomes 2 / 65536 / 0.05, about 0.00061, for position and 2 x 0.0001 /
    // 0.05 = 0.004 for any other slot.
    calibration->SetGain(source->GetGain() * (position ? kPositionCountFactor : kVelocityCountFactor) / kVoltsPerStep);
    calibration->SetOffset(0.0);
    counts->SetCalibration(std::move(calibration));
}

}  // namespace qvx_drive
