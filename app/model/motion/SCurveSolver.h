#pragma once

#include "app/model/motion/PathSolver.h"

namespace qvx_path {

// Jerk-limited profiles: piecewise constant jerk. A knot's acceleration is
// the instantaneous one; between knots it changes linearly. A velocity
// limit of 0 means no limit for a velocity goal (a move to a position
// needs one).
class SCurveSolver : public PathSolver {
public:
    // The most trials the searches for a peak velocity make.
    static constexpr int kSearchTrials = 101;
    static constexpr int kPeakIterations = 200;

    SCurveSolver(double velocity, double acceleration, double deceleration, double jerk);

    std::unique_ptr<PathInterpolator> CreateInterpolator(const KnotList& list, double period) const override;
    ProfileKind GetProfileKind() const override { return ProfileKind::kSCurve; }

    // L: the longest rest-to-rest move that reaches neither limit.
    double GetCharacteristicDistance() const { return m_characteristicDistance; }
    double GetAccelerationDistance() const { return m_accelerationDistance; }
    double GetDecelerationDistance() const { return m_decelerationDistance; }
    // Iterations of the last rest-to-rest peak search and trials of the
    // last peak-velocity search (for measurements).
    int GetPeakIterations() const { return m_lastPeakIterations; }
    int GetSearchTrials() const { return m_lastSearchTrials; }

protected:
    bool HasUsableLimits() const override;
    bool DoMoveTo(KnotList& list, double position) override;
    bool DoChangeVelocity(KnotList& list, double velocity) override;

private:
    bool VelocityNegligible(double dv) const { return std::abs(dv) < m_velocityTolerance; }
    bool AccelerationNegligible(double da) const { return std::abs(da) < m_accelerationTolerance; }
    bool PositionNegligible(double dx) const { return std::abs(dx / m_characteristicDistance) < 1e-9; }

    void SnapEnd(KnotList& list, double position, double velocity) const;
    void ChangeVelocityFull(KnotList& list, double target, double limit) const;
    void ChangeVelocityShort(KnotList& list, double target) const;
    void ChangeVelocityThroughZero(KnotList& list, double target) const;
    void RampAccelerationTo(KnotList& list, double target) const;
    bool ChangeVelocityFromSteady(KnotList& list, double target) const;
    bool ChangeVelocityFromRamp(KnotList& list, const PathKnot& knot, double target) const;
    bool MoveFromRest(KnotList& list, double position);
    bool SearchPeakVelocity(KnotList& list, double x, double xA, double vA, double xB, double vB);
    bool MoveBeyondStop(KnotList& list, double x, double stop);
    bool MoveBeforeStop(KnotList& list, double x);

    double m_velocity;
    double m_acceleration;
    double m_deceleration;
    double m_jerk;
    double m_accelerationCube;
    bool m_accelerationReachesLimit;
    double m_accelerationDistance;
    double m_decelerationCube;
    bool m_decelerationReachesLimit;
    double m_decelerationDistance;
    double m_rampDistance;
    double m_characteristicDistance;
    double m_decelerationRampVelocity;
    double m_accelerationRampVelocity;
    double m_rampVelocityDifference;
    double m_velocityTolerance;
    double m_accelerationTolerance;
    int m_lastPeakIterations = 0;
    int m_lastSearchTrials = 0;
};

}  // namespace qvx_path
