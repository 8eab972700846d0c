/*
 * Implements the part common to all calibrations, the kind and the two owned units, and creates
 * the concrete class for a kind number. The kind is fixed at construction and guards copying
 * between unlike calibrations.
 */
#include "app/model/Calibration.h"

#include "app/model/Gearing.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/RecordFields.h"

namespace qvx_drive {

Calibration::Calibration(int32_t kind) : m_kind(kind) {}

bool Calibration::Equals(const Calibration& other) const
{
    return m_kind == other.m_kind && record_detail::FieldEquals(m_units, other.m_units);
}

void Calibration::CopyFrom(const Calibration& other)
{
    if (m_kind != other.m_kind || this == &other)
        return;
    record_detail::FieldCopy(m_units, other.m_units);
}

void Calibration::SetUnit(int index, const Unit* unit)
{
    if (index < 0 || index > 1)
        return;
    // The new copy is made before the old unit is destroyed, so the argument may be the unit
    // already held at this index.
    m_units[static_cast<std::size_t>(index)] = unit ? std::make_unique<Unit>(*unit) : nullptr;
}

const Unit* Calibration::GetUnit(int index) const
{
    if (index < 0 || index > 1)
        return nullptr;
    return m_units[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<Calibration> CreateCalibration(int32_t kind)
{
    switch (kind) {
    case kCalibrationGearing:
        return std::make_unique<Gearing>();
    case kCalibrationLinear:
        return std::make_unique<LinearCalibration>();
    case kCalibrationLinearDeadband:
        return std::make_unique<LinearDeadbandCalibration>();
    // Callers have to check for null when the kind number comes from outside the enumeration.
    default:
        return nullptr;
    }
}

}  // namespace qvx_drive
