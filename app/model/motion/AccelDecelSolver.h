#pragma once

#include "app/model/motion/PathSolver.h"

namespace qvx_path {

// Trapezoidal profiles: piecewise constant acceleration. A knot's
// acceleration is that of the interval it starts; the last knot carries 0.
class AccelDecelSolver : public PathSolver {
public:
    AccelDecelSolver(double velocity, double acceleration, double deceleration);

    std::unique_ptr<PathInterpolator> CreateInterpolator(const KnotList& list, double period) const override;
    ProfileKind GetProfileKind() const override { return ProfileKind::kTrapezoid; }

    double GetAccelerationDistance() const { return m_accelerationDistance; }
    double GetDecelerationDistance() const { return m_decelerationDistance; }

protected:
    bool HasUsableLimits() const override;
    bool DoMoveTo(KnotList& list, double position) override;
    bool DoChangeVelocity(KnotList& list, double velocity) override;

private:
    // The last knot moves at full velocity towards the position: cruise
    // as long as the stop allows, then stop.
    bool CruiseAndStop(KnotList& list, double position);
    bool MoveFromRest(KnotList& list, double position);

    double m_velocity;
    double m_acceleration;
    double m_deceleration;
    double m_accelerationDistance;
    double m_decelerationDistance;
    double m_rampDistance;
};

}  // namespace qvx_path
