/*
 * Converts position values (slot 0) and velocity values (slot 1) to and from the units they are
 * shown in. ToDisplayUnits and FromDisplayUnits work with a slot's calibration, second unit and
 * scale; ToUserUnits and FromUserUnits put the user scaling around them. Which units a slot
 * accepts depends on m_kind and on its calibration, so both have to be in place before SetUnit is
 * called. The slots own copies of their units, and units are compared by value.
 */
#include "app/model/UnitConversionTable.h"

#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <cmath>

namespace qvx_drive {

namespace {

// These three tables are indexed by slot, position first and velocity second.
constexpr int kRotaryQuantity[2] = {kDimensionAngle, kDimensionAngularVelocity};
constexpr int kLinearQuantity[2] = {kDimensionLength, kDimensionVelocity};
constexpr int kCountUnitId[2] = {12, 22};  // "ct", "ct/s"

bool SameUnit(const Unit* a, const Unit* b)
{
    // With a null on either side the units are equal only when both are null.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(*b);
}

// The slots own their units, so one that belongs to the registry, a calibration or another table
// is copied before it is stored.
std::unique_ptr<Unit> CopyOf(const Unit* unit)
{
    return unit != nullptr ? std::make_unique<Unit>(*unit) : nullptr;
}

// A scale of numerator over denominator, or none when either is zero.
double Scaled(double x, double multiplier, double divisor)
{
    if (multiplier == 0 || divisor == 0)
        return x;
    return x * multiplier / divisor;
}

}  // namespace

bool UnitConversionTable::IsUsableAmount(double value)
{
    // NaN would fail the comparison as well; the finite test is what keeps infinity out.
    return std::isfinite(value) && value > 0;
}

const char* UnitConversionTable::AmountName(int q, Amount amount)
{
    static constexpr const char* kNames[2][4] = {
        {"Position feedback amount", "Position load amount", "Custom position load amount", "Custom position amount"},
        {"Velocity feedback amount", "Velocity load amount", "Custom velocity load amount", "Custom velocity amount"},
    };
    // A slot or amount out of range gives an empty string, not null, so the result can be used as
    // text without a check.
    if (!IsSlot(q) || amount < kFeedbackAmount || amount > kCustomAmount)
        return "";
    return kNames[q][amount];
}

UnitConversionTable::UnitConversionTable(int32_t kind) : m_kind(kind)
{
    // Only the first unit is set here; the second stays null until SetUnit fills it, directly or
    // through SetCalibration or CopyFrom.
    for (int q = 0; q < 2; ++q)
        m_slots[q].units[0] = CopyOf(CurrentUnit(q, kind != 0));
}

const Unit* UnitConversionTable::CountUnit(int q)
{
    return UnitRegistry::Instance().GetUnit(kCountUnitId[q]);
}

// The slot indexes the table unchecked here and in CountUnit, so the methods of this class test
// IsSlot, or loop over 0 and 1, before they call either.
const Unit* UnitConversionTable::CurrentUnit(int q, bool linear)
{
    return UnitRegistry::Instance().GetQuantityUnit(linear ? kLinearQuantity[q] : kRotaryQuantity[q]);
}

const Unit* UnitConversionTable::GetUnit(int part, int q) const
{
    if (!IsSlot(q) || (part != 0 && part != 1))
        return nullptr;
    return m_slots[q].units[part].get();
}

void UnitConversionTable::SetUnit(int part, int q, const Unit* unit)
{
    if (!IsSlot(q) || (part != 0 && part != 1))
        return;
    const Unit* chosen = nullptr;
    if (unit != nullptr) {
        // A unit is accepted only when it equals one of the present choices, so the same unit can
        // be taken or refused depending on the calibration.
        std::vector<const Unit*> choices;
        CollectUnitChoices(part, q, choices);
        for (const Unit* choice : choices) {
            if (choice != nullptr && choice->Equals(*unit)) {
                chosen = unit;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        // Null or a refused unit falls back to the registry's current one. The side, rotary or
        // linear, comes from m_kind for part 0 and from the calibration for part 1, where the
        // answer 2 for no calibration counts as linear.
        const bool linear = part == 0 ? m_kind != 0 : IsLinearCalibration(q) != 0;
        chosen = CurrentUnit(q, linear);
    }
    m_slots[q].units[part] = CopyOf(chosen);
}

void UnitConversionTable::CollectUnitChoices(int part, int q, std::vector<const Unit*>& out) const
{
    out.clear();
    if (!IsSlot(q))
        return;
    const Calibration* calibration = m_slots[q].calibration.get();
    const Unit* count = CountUnit(q);
    // Without a calibration the second unit has a single choice, the count unit, or none when the
    // registry lacks it.
    if (part == 1 && calibration == nullptr) {
        if (count != nullptr)
            out.push_back(count);
        return;
    }
    const bool linear = part == 1 ? IsLinearCalibration(q) == 1 : m_kind != 0;
    GetUnitChoices(linear ? kLinearQuantity[q] : kRotaryQuantity[q], out);
    if (count == nullptr)
        return;
    if (calibration == nullptr) {
        if (part == 0)
            out.push_back(count);
        return;
    }
    // With a calibration, counts are offered only when it takes counts as input and its output is
    // on the same side, rotary or linear, as m_kind.
    const bool calibrationLinear = IsLinearCalibration(q) != 0;
    if (SameUnit(calibration->GetUnit(0), count) && calibrationLinear == (m_kind != 0))
        out.push_back(count);
}

void UnitConversionTable::SetScale(int q, double numerator, double denominator)
{
    if (!IsSlot(q))
        return;
    m_slots[q].scaleNumerator = numerator;
    m_slots[q].scaleDenominator = denominator;
}

// A slot out of range leaves the references untouched, so the caller's own values stand;
// GetUserUnit does the same.
void UnitConversionTable::GetScale(int q, double& numerator, double& denominator) const
{
    if (!IsSlot(q))
        return;
    numerator = m_slots[q].scaleNumerator;
    denominator = m_slots[q].scaleDenominator;
}

const Calibration* UnitConversionTable::GetCalibration(int q) const
{
    return IsSlot(q) ? m_slots[q].calibration.get() : nullptr;
}

void UnitConversionTable::SetCalibration(int q, const Calibration* calibration)
{
    if (!IsSlot(q))
        return;
    m_slots[q].calibration.reset();
    if (calibration == nullptr)
        return;
    m_slots[q].calibration = CreateCalibration(calibration->GetKind());
    if (m_slots[q].calibration == nullptr)
        return;
    m_slots[q].calibration->CopyFrom(*calibration);
    // Has to come after the new calibration is stored, because SetUnit reads it both for the
    // choices and for the fallback.
    SetUnit(1, q, m_slots[q].calibration->GetUnit(1));
}

// Gives 0 for an angular output, 1 for another one and 2 without a calibration or a valid slot. An
// output unit that is missing or that the registry cannot find counts as 1. Callers that test for
// != 0 therefore treat 2 as linear.
int UnitConversionTable::IsLinearCalibration(int q) const
{
    if (!IsSlot(q) || m_slots[q].calibration == nullptr)
        return 2;
    const Unit* output = m_slots[q].calibration->GetUnit(1);
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (output == nullptr || !registry.FindUnitId(*output, unitId))
        return 1;
    const int quantity = registry.GetUnitDimension(unitId);
    return quantity == kDimensionAngle || quantity == kDimensionAngularVelocity ? 0 : 1;
}

void UnitConversionTable::SetUserUnit(int q, const std::string& name, double numerator, double denominator)
{
    if (!IsSlot(q))
        return;
    m_slots[q].userUnitName = name;
    m_slots[q].userNumerator = numerator;
    m_slots[q].userDenominator = denominator;
}

void UnitConversionTable::GetUserUnit(int q, std::string& name, double& numerator, double& denominator) const
{
    if (!IsSlot(q))
        return;
    name = m_slots[q].userUnitName;
    numerator = m_slots[q].userNumerator;
    denominator = m_slots[q].userDenominator;
}

// Reads the slot without checking it, so callers test IsSlot first. Both factors must be nonzero
// because ToUserUnits divides by the numerator and FromUserUnits by the denominator.
bool UnitConversionTable::UserScalingInForce(int q) const
{
    const Slot& slot = m_slots[q];
    return m_userScaling && !slot.userUnitName.empty() && slot.userNumerator != 0 && slot.userDenominator != 0;
}

void UnitConversionTable::GetUnitLabel(int q, std::string& out) const
{
    out.clear();
    if (!IsSlot(q))
        return;
    // The user's name wins while user scaling is in force. Otherwise the label is the registry's
    // name for the first unit, and it stays empty when that unit is null or not found.
    if (UserScalingInForce(q)) {
        out = m_slots[q].userUnitName;
        return;
    }
    const Unit* first = m_slots[q].units[0].get();
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (first != nullptr && registry.FindUnitId(*first, unitId))
        out = registry.GetUnitName(unitId);
}

double UnitConversionTable::ToDisplayUnits(int q, double x) const
{
    if (!IsSlot(q))
        return x;
    const Slot& slot = m_slots[q];
    // Takes the place of a unit that is null, which could not be dereferenced to build a Quantity.
    const Unit empty;
    double value = x;
    if (slot.calibration != nullptr) {
        const Unit* sourceUnit = CurrentUnit(q, IsLinearCalibration(q) != 0);
        const Quantity source(x, sourceUnit != nullptr ? *sourceUnit : empty);
        const Unit* second = slot.units[1].get();
        // Counts lie on the input side of the calibration, so the value is brought into the
        // calibration's output unit and sent through the inverse. Another second unit needs a unit
        // conversion alone.
        if (second != nullptr && SameUnit(second, CountUnit(q))) {
            const Unit* output = slot.calibration->GetUnit(1);
            Quantity engineering(output != nullptr ? *output : empty);
            engineering.ConvertFrom(source);
            value = slot.calibration->Apply(engineering.value, kCalibrationInverse);
        } else {
            Quantity target(second != nullptr ? *second : empty);
            target.ConvertFrom(source);
            value = target.value;
        }
    }
    // Showing a value divides by the scale: with numerator 2 and denominator 1, 10 becomes 10 * 1
    // / 2 = 5, and FromDisplayUnits first makes 5 * 2 / 1 = 10 of it again.
    return Scaled(value, slot.scaleDenominator, slot.scaleNumerator);
}

double UnitConversionTable::FromDisplayUnits(int q, double x) const
{
    if (!IsSlot(q))
        return x;
    const Slot& slot = m_slots[q];
    const Unit empty;
    const Unit* second = slot.units[1].get();
    // The scale was applied last on the way out, so it is taken off first, before the calibration
    // or the unit.
    const double y = Scaled(x, slot.scaleNumerator, slot.scaleDenominator);
    if (slot.calibration != nullptr && second != nullptr && SameUnit(second, CountUnit(q))) {
        const Unit* output = slot.calibration->GetUnit(1);
        return Quantity(slot.calibration->Apply(y, kCalibrationForward), output != nullptr ? *output : empty)
            .GetBaseValue();
    }
    return Quantity(y, second != nullptr ? *second : empty).GetBaseValue();
}

double UnitConversionTable::ToUserUnits(int q, double x) const
{
    const double r = ToDisplayUnits(q, x);
    if (!IsSlot(q) || !UserScalingInForce(q))
        return r;
    // With user numerator 4 and denominator 1 a displayed 20 becomes 20 * 1 / 4 = 5.
    return r * m_slots[q].userDenominator / m_slots[q].userNumerator;
}

double UnitConversionTable::FromUserUnits(int q, double x) const
{
    // User scaling is the outermost step, so it is undone before the rest: 5 becomes 4 * 5 / 1 =
    // 20 with the same factors.
    if (IsSlot(q) && UserScalingInForce(q))
        x = m_slots[q].userNumerator * x / m_slots[q].userDenominator;
    return FromDisplayUnits(q, x);
}

bool UnitConversionTable::Equals(const UnitConversionTable& other) const
{
    if (m_kind != other.m_kind || m_userScaling != other.m_userScaling)
        return false;
    for (int q = 0; q < 2; ++q) {
        const Slot& a = m_slots[q];
        const Slot& b = other.m_slots[q];
        // Past this test both slots have a calibration or neither has, so checking one side is
        // enough before both are dereferenced.
        if ((a.calibration == nullptr) != (b.calibration == nullptr))
            return false;
        if (a.calibration != nullptr && !a.calibration->Equals(*b.calibration))
            return false;
        if (!SameUnit(a.units[0].get(), b.units[0].get()) || !SameUnit(a.units[1].get(), b.units[1].get()))
            return false;
        if (a.scaleNumerator != b.scaleNumerator || a.scaleDenominator != b.scaleDenominator ||
            a.userNumerator != b.userNumerator || a.userDenominator != b.userDenominator ||
            a.userUnitName != b.userUnitName)
            return false;
    }
    return true;
}

void UnitConversionTable::CopyFrom(const UnitConversionTable& other)
{
    // Copying a table onto itself would reset each calibration before it could be read.
    if (&other == this)
        return;
    // The kind comes first, and each slot's calibration before its units, because the SetUnit
    // calls below judge the units by both; with the old kind still in place, a valid length unit
    // could be refused.
    m_kind = other.m_kind;
    m_userScaling = other.m_userScaling;
    for (int q = 0; q < 2; ++q) {
        Slot& slot = m_slots[q];
        const Slot& from = other.m_slots[q];
        slot.calibration.reset();
        if (from.calibration != nullptr) {
            slot.calibration = CreateCalibration(from.calibration->GetKind());
            if (slot.calibration != nullptr)
                slot.calibration->CopyFrom(*from.calibration);
        }
        slot.userUnitName = from.userUnitName;
        // SetUnit makes the slot's own copy and puts the registry's current unit where the
        // source's unit is not among the choices.
        SetUnit(0, q, from.units[0].get());
        SetUnit(1, q, from.units[1].get());
        slot.scaleNumerator = from.scaleNumerator;
        slot.scaleDenominator = from.scaleDenominator;
        slot.userNumerator = from.userNumerator;
        slot.userDenominator = from.userDenominator;
    }
}

}  // namespace qvx_drive
