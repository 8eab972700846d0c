/*
 * Turns a feedback device's unit and count factors into position and velocity sensors, and creates
 * the concrete device for a type code. GetSensor builds a sensor on first request from the unit
 * registry and the counts per unit that the subclass supplies, then keeps it. Changing the unit or
 * resolution, or copying another device, discards both sensors, so a pointer from GetSensor must
 * not be held across those calls.
 */
#include "app/model/Feedback.h"

#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/Encoder.h"
#include "app/model/LinearCalibration.h"
#include "app/model/Resolver.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {

constexpr int kUnitSecond = 4;
constexpr int kUnitCount = 12;
constexpr int kUnitCountPerSecond = 22;

// Turns counts per unit into the gain in units per count: 4000 counts give 0.00025. Zero counts
// give a gain of 0 instead of a division by zero.
double InverseOrZero(double counts)
{
    return counts != 0 ? 1.0 / counts : 0.0;
}

}  // namespace

Feedback::Feedback(int32_t kind, int32_t type) : Device(kind), m_type(type) {}

Feedback::~Feedback() = default;

bool Feedback::Equals(const Device& other) const
{
    if (!Device::Equals(other))
        return false;
    const auto* feedback = dynamic_cast<const Feedback*>(&other);
    return feedback && EqualsFeedback(*feedback);
}

void Feedback::AssignFrom(const Device& other)
{
    const auto* feedback = dynamic_cast<const Feedback*>(&other);
    // The qualified call compares the device part alone; the virtual Equals would also demand
    // equal settings, and then nothing would be left to copy.
    if (feedback && feedback != this && Device::Equals(other))
        CopyFeedback(*feedback);
}

void Feedback::CopyFeedback(const Feedback& other)
{
    if (this == &other)
        return;
    // Qualified on purpose: an unqualified AssignFrom would dispatch to the override above and
    // come straight back here.
    Device::AssignFrom(other);
    m_type = other.m_type;
    m_unitId = other.m_unitId;
    m_resolution = other.m_resolution;
    // Existing sensors were calibrated for the old unit and resolution, so the next GetSensor has
    // to build them afresh.
    DropSensors();
}

bool Feedback::EqualsFeedback(const Feedback& other) const
{
    return Device::Equals(other) && m_type == other.m_type && GetSignal() == other.GetSignal() &&
           m_unitId == other.m_unitId && m_resolution == other.m_resolution;
}

void Feedback::SetUnit(int32_t unitId)
{
    m_unitId = unitId;
    DropSensors();
}

void Feedback::SetResolution(double linesPerUnit)
{
    m_resolution = linesPerUnit;
    DropSensors();
}

void Feedback::DropSensors()
{
    m_positionSensor.reset();
    m_velocitySensor.reset();
}

Sensor* Feedback::GetSensor(int index)
{
    // Checked on each call, so a sensor built earlier is also withheld while the signal is
    // missing.
    if (m_unitId == -1 || !GetSignal())
        return nullptr;
    if (index == 0) {
        if (!m_positionSensor)
            m_positionSensor = MakePositionSensor();
        return m_positionSensor.get();
    }
    if (index == 1) {
        if (!m_velocitySensor)
            m_velocitySensor = MakeVelocitySensor();
        return m_velocitySensor.get();
    }
    return nullptr;
}

std::unique_ptr<Sensor> Feedback::MakePositionSensor() const
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    auto sensor = std::make_unique<Sensor>();
    sensor->SetOutputUnit(registry.GetUnitDimension(m_unitId));
    sensor->SetUnit(kDimensionCount);
    auto calibration = std::make_unique<LinearCalibration>();
    calibration->SetUnit(0, registry.GetUnit(kUnitCount));
    calibration->SetUnit(1, registry.GetUnit(m_unitId));
    calibration->SetGain(InverseOrZero(GetPositionCountsPerUnit()));
    sensor->SetCalibration(std::move(calibration));
    return sensor;
}

std::unique_ptr<Sensor> Feedback::MakeVelocitySensor() const
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    const Unit* unit = registry.GetUnit(m_unitId);
    const Unit* second = registry.GetUnit(kUnitSecond);
    if (!unit || !second)
        return nullptr;
    Unit perSecond;
    unit->Divide(perSecond, *second);
    int perSecondId = -1;
    // The calibration needs a registered unit, so a quotient that the registry lacks yields no
    // sensor. The null result is not remembered, and the next request tries again.
    if (!registry.FindUnitId(perSecond, perSecondId))
        return nullptr;
    auto sensor = std::make_unique<Sensor>();
    sensor->SetOutputUnit(registry.GetUnitDimension(perSecondId));
    sensor->SetUnit(kDimensionRate);
    auto calibration = std::make_unique<LinearCalibration>();
    calibration->SetUnit(0, registry.GetUnit(kUnitCountPerSecond));
    calibration->SetUnit(1, registry.GetUnit(perSecondId));
    calibration->SetGain(InverseOrZero(GetVelocityCountsPerUnit()));
    sensor->SetCalibration(std::move(calibration));
    return sensor;
}

std::unique_ptr<Feedback> CreateFeedback(int32_t kind, int32_t type)
{
    switch (type) {
    case kFeedbackEncoder:
    case kFeedbackInterpolatedEncoder:
        return std::make_unique<Encoder>(kind, type);
    case kFeedbackResolver:
        // The resolver takes neither argument, and the digital absolute encoder below takes only
        // the type, so the caller's kind matters for encoders alone.
        return std::make_unique<Resolver>();
    case kFeedbackDigitalAbsolute:
    case kFeedbackDigitalAbsoluteOther:
        return std::make_unique<DigitalAbsoluteEncoder>(type);
    default:
        return nullptr;
    }
}

}  // namespace qvx_drive
