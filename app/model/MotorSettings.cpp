/*
 * Keeps a motor's plain fields together with one owned electrical model, and handles both when
 * settings are compared, copied or switched to another type. The plain fields go through the
 * shared field list, the model through its virtual methods. The constructor creates the model and
 * only a finished successor replaces it, so it is never null.
 */
#include "app/model/MotorSettings.h"

#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorIndPowerDynamics.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/model/RecordFields.h"

namespace qvx_drive {

namespace {

std::unique_ptr<Motor::Dynamics> CreateDynamics(int32_t kind)
{
    switch (kind) {
    case Motor::kDynamicsMagnet:
        return std::make_unique<Motor::MotorMagnetDynamics>();
    case Motor::kDynamicsInductionCircuit:
        return std::make_unique<Motor::MotorIndECircDynamics>();
    case Motor::kDynamicsInductionPower:
        return std::make_unique<Motor::MotorIndPowerDynamics>();
    default:
        return nullptr;
    }
}

}  // namespace

MotorSettings::MotorSettings()
    : m_linear(0),
      m_pitchUnit(1),
      m_poleQuantity(2.0),
      m_commutated(1),
      m_dynamics(std::make_unique<Motor::MotorMagnetDynamics>()),
      m_maximumCurrent(0),
      m_continuousCurrent(0),
      m_maximumSpeed(0),
      m_maximumTemperature(0)
{
}

MotorSettings::~MotorSettings() = default;

bool MotorSettings::Equals(const MotorSettings& other) const
{
    return RecordEquals(*this, other, Fields()) && m_dynamics->Equals(*other.m_dynamics);
}

void MotorSettings::CopyFrom(const MotorSettings& other)
{
    if (this == &other)
        return;
    RecordCopy(*this, other, Fields());
    // The kinds must match before the model is copied, because a permanent-magnet model ignores
    // values from an induction one.
    SetDynamicsKind(other.GetDynamicsKind());
    m_dynamics->CopyFrom(*other.m_dynamics);
}

void MotorSettings::SetDynamicsKind(int32_t kind)
{
    if (kind == m_dynamics->GetKind())
        return;
    std::unique_ptr<Motor::Dynamics> replacement = CreateDynamics(kind);
    if (!replacement)
        return;
    // Copied before the assignment below destroys the old model; references from GetDynamics are
    // invalid after that.
    replacement->CopyFrom(*m_dynamics);
    m_dynamics = std::move(replacement);
}

void MotorSettings::SetVelocityUnit(const Unit* unit)
{
    m_velocityUnit = unit ? std::make_unique<Unit>(*unit) : nullptr;
}

}  // namespace qvx_drive
