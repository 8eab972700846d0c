/*
 * Keeps parallel arrays with one entry per quantity behind an index check, so a wrong index reads
 * null, 0.0 or an empty label and writes nothing. Calibrations and units are duplicated both when
 * they are set and when one definition is copied to another, so two definitions can be changed or
 * destroyed independently. Comparison therefore looks at the contents of these objects, not at
 * their addresses.
 */
#include "app/model/UnitDefinition.h"

namespace qvx_drive {

namespace {

std::unique_ptr<Calibration> CopyOf(const Calibration* calibration)
{
    if (calibration == nullptr)
        return nullptr;
    // The new object must have the source's kind before CopyFrom fills it. If the factory yields
    // nothing for that kind, the result is null, just as for a null source.
    std::unique_ptr<Calibration> copy = CreateCalibration(calibration->GetKind());
    if (copy)
        copy->CopyFrom(*calibration);
    return copy;
}

template <class T>
bool BothAbsentOrEqual(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b)
{
    if (a == nullptr || b == nullptr)
        return a == nullptr && b == nullptr;
    return a->Equals(*b);
}

}  // namespace

UnitDefinition::UnitDefinition(int32_t kind) : m_kind(kind) {}

const Calibration* UnitDefinition::GetCalibration(int index) const
{
    return IsIndex(index) ? m_calibrations[static_cast<std::size_t>(index)].get() : nullptr;
}

void UnitDefinition::SetCalibration(int index, const Calibration* calibration)
{
    if (IsIndex(index))
        m_calibrations[static_cast<std::size_t>(index)] = CopyOf(calibration);
}

const Unit* UnitDefinition::GetUnit(int index) const
{
    return IsIndex(index) ? m_units[static_cast<std::size_t>(index)].get() : nullptr;
}

void UnitDefinition::SetUnit(int index, const Unit* unit)
{
    // The copy is made before the old unit is released, so passing this slot's own GetUnit result
    // works.
    if (IsIndex(index))
        m_units[static_cast<std::size_t>(index)] = unit != nullptr ? std::make_unique<Unit>(*unit) : nullptr;
}

double UnitDefinition::GetPreScale(int index) const
{
    return IsIndex(index) ? m_preScales[static_cast<std::size_t>(index)] : 0.0;
}

double UnitDefinition::GetScale(int index) const
{
    return IsIndex(index) ? m_scales[static_cast<std::size_t>(index)] : 0.0;
}

const std::string& UnitDefinition::GetLabel(int index) const
{
    // Static because a reference is returned; a local string would be gone by the time the caller
    // reads it.
    static const std::string kNone;
    return IsIndex(index) ? m_labels[static_cast<std::size_t>(index)] : kNone;
}

void UnitDefinition::SetLabelAndScales(int index, const std::string& label, double preScale, double scale)
{
    if (!IsIndex(index))
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    m_labels[i] = label;
    m_preScales[i] = preScale;
    m_scales[i] = scale;
}

bool UnitDefinition::Equals(const UnitDefinition& other) const
{
    if (m_kind != other.m_kind || m_customValues != other.m_customValues)
        return false;
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        // Scales are compared exactly, so 0.1 + 0.2 differs from 0.3.
        if (!BothAbsentOrEqual(m_calibrations[i], other.m_calibrations[i]) ||
            !BothAbsentOrEqual(m_units[i], other.m_units[i]) || m_preScales[i] != other.m_preScales[i] ||
            m_scales[i] != other.m_scales[i] || m_labels[i] != other.m_labels[i])
            return false;
    }
    return true;
}

void UnitDefinition::CopyFrom(const UnitDefinition& other)
{
    // Copying onto itself would replace every calibration and unit and leave pointers from the
    // getters dangling.
    if (&other == this)
        return;
    m_kind = other.m_kind;
    m_customValues = other.m_customValues;
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        m_calibrations[i] = CopyOf(other.m_calibrations[i].get());
        m_units[i] = other.m_units[i] != nullptr ? std::make_unique<Unit>(*other.m_units[i]) : nullptr;
        m_preScales[i] = other.m_preScales[i];
        m_scales[i] = other.m_scales[i];
        m_labels[i] = other.m_labels[i];
    }
}

}  // namespace qvx_drive
