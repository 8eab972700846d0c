#pragma once

#include "app/model/motion/Move.h"

namespace qvx_drive {

// A move with its dynamics: speed, ramps and jerk in drive units per second
// (squared, cubed). Each setter refuses a value that is not above 0.
class DynMove : public Move {
public:
    using Move::Move;

    bool Equals(const Move& other) const override;
    void Assign(const Move& other) override;
    // Speed and both ramps above 0; the jerk is not required.
    bool IsValid() const override;

    double GetVelocity() const { return m_velocity; }
    double GetAcceleration() const { return m_acceleration; }
    double GetDeceleration() const { return m_deceleration; }
    double GetJerk() const { return m_jerk; }
    bool SetVelocity(double value) { return SetPositive(m_velocity, value); }
    bool SetAcceleration(double value) { return SetPositive(m_acceleration, value); }
    bool SetDeceleration(double value) { return SetPositive(m_deceleration, value); }
    bool SetJerk(double value) { return SetPositive(m_jerk, value); }

protected:
    // The number and dynamics of another move of this kind.
    void CopyDynamics(const DynMove& other);
    bool DynamicsEqual(const DynMove& other) const;
    // The speed and ramp rule alone.
    bool DynamicsValid() const;

private:
    // Stores a finite value above 0; keeps the old one otherwise.
    static bool SetPositive(double& field, double value);

    double m_velocity = 0.0;
    double m_acceleration = 0.0;
    double m_deceleration = 0.0;
    double m_jerk = 0.0;
};

}  // namespace qvx_drive
