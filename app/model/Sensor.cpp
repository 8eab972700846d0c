/*
 * Turns a raw reading into a calibrated one by way of units and an optional calibration. SetUnit
 * and SetOutputUnit look a unit up once and keep the registry's pointer, so GetCalibratedValue
 * works with the units found at that moment and looks nothing up itself. Equals and AssignFrom
 * deal with the configuration and leave the readings out.
 */
#include "app/model/Sensor.h"

#include "app/units/Quantity.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {

bool UnitsEqual(const Unit* a, const Unit* b)
{
    if (a == b)
        return true;
    // Two nulls have already returned true above, so a null here means that just one side has a
    // unit, which counts as unequal.
    return a && b && a->Equals(*b);
}

}  // namespace

void Sensor::SetUnit(int32_t quantity)
{
    m_inputQuantity = quantity;
    m_inputUnit = UnitRegistry::Instance().GetQuantityUnit(quantity);
}

void Sensor::SetOutputUnit(int32_t quantity)
{
    m_outputQuantity = quantity;
    m_outputUnit = UnitRegistry::Instance().GetQuantityUnit(quantity);
}

void Sensor::SetCalibration(std::unique_ptr<Calibration> calibration)
{
    m_calibration = std::move(calibration);
}

double Sensor::GetCalibratedValue() const
{
    if (!m_calibration)
        return m_value;

    // A unit missing on either side leaves the value as it is.
    double input = m_value;
    const Unit* calibrationInput = m_calibration->GetUnit(0);
    if (m_inputUnit && calibrationInput) {
        Quantity converted(*calibrationInput);
        converted.ConvertFrom(Quantity(m_value, *m_inputUnit));
        input = converted.GetBaseValue();
    }

    const double output = m_calibration->Apply(input, kCalibrationForward);
    const Unit* calibrationOutput = m_calibration->GetUnit(1);
    if (!m_outputUnit || !calibrationOutput)
        return output;
    Quantity result(*m_outputUnit);
    result.ConvertFrom(Quantity(output, *calibrationOutput));
    return result.GetBaseValue();
}

bool Sensor::Equals(const Sensor& other) const
{
    if (m_inputQuantity != other.m_inputQuantity || m_outputQuantity != other.m_outputQuantity)
        return false;
    if (!UnitsEqual(m_inputUnit, other.m_inputUnit) || !UnitsEqual(m_outputUnit, other.m_outputUnit))
        return false;
    // Equal only when both are missing; past this test both pointers can be dereferenced.
    if (!m_calibration || !other.m_calibration)
        return !m_calibration && !other.m_calibration;
    return m_calibration->Equals(*other.m_calibration);
}

void Sensor::AssignFrom(const Sensor& other)
{
    // Without this test the reset below would destroy the calibration that is about to be copied.
    if (this == &other)
        return;
    m_calibration.reset();
    if (other.m_calibration)
        m_calibration = CreateCalibration(other.m_calibration->GetKind());
    m_inputQuantity = other.m_inputQuantity;
    m_outputQuantity = other.m_outputQuantity;
    m_inputUnit = other.m_inputUnit;
    m_outputUnit = other.m_outputUnit;
    // Tests the new object, not the source, so a kind for which CreateCalibration returns null
    // ends without a calibration.
    if (m_calibration)
        m_calibration->CopyFrom(*other.m_calibration);
}

}  // namespace qvx_drive
