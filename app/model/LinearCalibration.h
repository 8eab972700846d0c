#pragma once

#include "app/model/Calibration.h"

namespace qvx_drive {

// Forward, gain x (x + offset).
class LinearCalibration : public Calibration {
public:
    LinearCalibration();

    bool Equals(const Calibration& other) const override;
    void CopyFrom(const Calibration& other) override;
    double Apply(double value, int direction) const override;

    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetGain() const { return m_gain; }
    void SetGain(double gain) { m_gain = gain; }

    // The gain in base units: a quantity of the gain in the output unit per
    // input unit, as its base value. 0 when a unit is absent or the result is
    // not a number.
    double GetBaseGain() const;

protected:
    explicit LinearCalibration(int32_t kind);

private:
    double m_offset;
    double m_gain;
};

}  // namespace qvx_drive
