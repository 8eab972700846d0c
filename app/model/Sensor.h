#pragma once

#include "app/model/Calibration.h"
#include "app/units/Unit.h"

#include <cstdint>
#include <memory>

namespace qvx_drive {

// A reading of a device: the raw value the drive reports, the quantities of
// the raw and the calibrated value, and the calibration between them. The
// units are the registry's (not owned), the calibration is the sensor's own.
class Sensor {
public:
    Sensor() = default;
    Sensor(const Sensor&) = delete;
    Sensor& operator=(const Sensor&) = delete;
    virtual ~Sensor() = default;

    // Stores the quantity of the raw value and takes the registry's current
    // unit for it (none when the registry has none).
    void SetUnit(int32_t quantity);
    // The same for the calibrated value.
    void SetOutputUnit(int32_t quantity);
    int32_t GetInputQuantity() const { return m_inputQuantity; }
    int32_t GetOutputQuantity() const { return m_outputQuantity; }
    const Unit* GetInputUnit() const { return m_inputUnit; }
    const Unit* GetOutputUnit() const { return m_outputUnit; }

    // Replaces the calibration (null removes it).
    void SetCalibration(std::unique_ptr<Calibration> calibration);
    Calibration* GetCalibration() { return m_calibration.get(); }
    const Calibration* GetCalibration() const { return m_calibration.get(); }

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    double GetSecondValue() const { return m_secondValue; }
    void SetSecondValue(double value) { m_secondValue = value; }

    // The raw value without a calibration; otherwise the raw value in the
    // calibration's input unit, through the calibration, from its output unit
    // into the sensor's, as a base value.
    double GetCalibratedValue() const;

    // Quantities, units and calibrations equal; the readings take no part.
    bool Equals(const Sensor& other) const;
    // Quantities, unit references and an own calibration of the other's kind
    // with its values; the readings stay.
    void AssignFrom(const Sensor& other);

private:
    double m_secondValue = 0;
    double m_value = 0;
    int32_t m_inputQuantity = 0;
    int32_t m_outputQuantity = 0;
    std::unique_ptr<Calibration> m_calibration;
    const Unit* m_inputUnit = nullptr;
    const Unit* m_outputUnit = nullptr;
};

}  // namespace qvx_drive
