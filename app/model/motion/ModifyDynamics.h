#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Changes the dynamics of the running motion; made only when a program is
// decoded.
class ModifyDynamics : public Action {
public:
    ModifyDynamics() : Action(kModifyDynamicsKind) {}

    bool Equals(const Action& other) const override;
    // Speed and both ramps above 0.
    bool IsValid() const override;

    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    double GetVelocity() const { return m_velocity; }
    void SetVelocity(double value) { m_velocity = value; }
    double GetAcceleration() const { return m_acceleration; }
    void SetAcceleration(double value) { m_acceleration = value; }
    double GetDeceleration() const { return m_deceleration; }
    void SetDeceleration(double value) { m_deceleration = value; }
    double GetJerk() const { return m_jerk; }
    void SetJerk(double value) { m_jerk = value; }

private:
    bool m_flag = false;
    double m_velocity = 0.0;
    double m_acceleration = 0.0;
    double m_deceleration = 0.0;
    double m_jerk = 0.0;
};

}  // namespace qvx_drive
