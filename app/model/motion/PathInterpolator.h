#pragma once

#include "app/model/motion/PathKnot.h"

#include <cstddef>

namespace qvx_path {

// Samples a finished profile at a fixed period, from its first knot's time
// on. Before the first knot it gives the first position at rest; after the
// last it keeps the last state going (at rest when the profile ends at
// rest). The list is borrowed.
class PathInterpolator {
public:
    PathInterpolator(const KnotList& list, double period);
    PathInterpolator(const PathInterpolator&) = delete;
    PathInterpolator& operator=(const PathInterpolator&) = delete;
    virtual ~PathInterpolator() = default;

    // Fills the sample at the current time and moves on by one period;
    // false when there is nothing to sample.
    bool Next(PathSample& sample);

    // Whether two times differ by less than a millionth of the period.
    bool IsNear(double dt) const;
    // Whether the current time lies on the profile.
    bool IsInRange() const;
    // Makes the time current and finds the knots that bracket it.
    void Seek(double time);
    double GetTime() const { return m_time; }

protected:
    // The state at tau seconds after the left knot, between it and the
    // right one.
    virtual void Between(const PathKnot& left, const PathKnot& right, double tau, PathSample& sample) const = 0;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const KnotList& m_list;
    double m_period;
    bool m_finished = false;
    double m_timeOffset = 0.0;
    double m_positionOffset = 0.0;
    double m_time = 0.0;
    std::size_t m_left = kNone;
    std::size_t m_right = kNone;
};

// Between trapezoid knots the acceleration is constant.
class AccelDecelInterpolator : public PathInterpolator {
public:
    using PathInterpolator::PathInterpolator;

protected:
    void Between(const PathKnot& left, const PathKnot& right, double tau, PathSample& sample) const override;
};

// Between S-curve knots the acceleration changes linearly.
class SCurveInterpolator : public PathInterpolator {
public:
    using PathInterpolator::PathInterpolator;

protected:
    void Between(const PathKnot& left, const PathKnot& right, double tau, PathSample& sample) const override;
};

}  // namespace qvx_path
