#pragma once

#include "app/model/LinearCalibration.h"

namespace qvx_drive {

// A linear calibration whose raw values within the dead band around zero
// give 0; outside it the band is taken off before the gain applies.
class LinearDeadbandCalibration : public LinearCalibration {
public:
    LinearDeadbandCalibration();

    bool Equals(const Calibration& other) const override;
    void CopyFrom(const Calibration& other) override;
    double Apply(double value, int direction) const override;

    double GetDeadband() const { return m_deadband; }
    void SetDeadband(double deadband) { m_deadband = deadband; }

private:
    double m_deadband;
};

}  // namespace qvx_drive
