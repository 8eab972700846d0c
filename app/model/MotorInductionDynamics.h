#pragma once

#include "app/model/MotorDynamics.h"

namespace qvx_drive::Motor {

// An induction motor: the rated values both descriptions share, and the
// equivalent-circuit quantities the current-loop tuning needs. A quantity
// whose formula has no real result for the values held (a zero divisor, a
// line current not above the magnetising current) is 0.
class MotorInductionDynamics : public Dynamics {
public:
    virtual double GetRotorResistance() const = 0;
    virtual double GetMagnetizingInductance() const = 0;

    double GetRatedPower() const { return m_ratedPower; }
    void SetRatedPower(double watt) { m_ratedPower = watt; }
    double GetRatedBusVoltage() const { return m_ratedBusVoltage; }
    void SetRatedBusVoltage(double volt) { m_ratedBusVoltage = volt; }
    double GetRatedLineFrequency() const { return m_ratedLineFrequency; }
    void SetRatedLineFrequency(double hertz) { m_ratedLineFrequency = hertz; }
    double GetRatedLineCurrent() const { return m_ratedLineCurrent; }
    void SetRatedLineCurrent(double ampere) { m_ratedLineCurrent = ampere; }
    // Revolutions per second.
    double GetRatedBaseSpeed() const { return m_ratedBaseSpeed; }
    void SetRatedBaseSpeed(double revPerSecond) { m_ratedBaseSpeed = revPerSecond; }
    double GetMagnetizingCurrent() const { return m_magnetizingCurrent; }
    void SetMagnetizingCurrent(double ampere) { m_magnetizingCurrent = ampere; }

protected:
    MotorInductionDynamics() = default;

    static bool IsInduction(const Dynamics& other);
    bool SharedValuesEqual(const MotorInductionDynamics& other) const;
    // The shared values of an induction model of either kind.
    void CopySharedValues(const Dynamics& other);
    // numerator / denominator, 0 when the denominator is 0 or the result is
    // not finite.
    static double Divide(double numerator, double denominator);

private:
    double m_ratedPower = 0;
    double m_ratedBusVoltage = 0;
    double m_ratedLineFrequency = 0;
    double m_ratedLineCurrent = 0;
    double m_ratedBaseSpeed = 0;
    double m_magnetizingCurrent = 0;
};

}  // namespace qvx_drive::Motor
