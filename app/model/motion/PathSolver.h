#pragma once

#include "app/model/motion/PathKnot.h"

#include <memory>

namespace qvx_path {

class PathInterpolator;

// How a profile's knots read their acceleration: the constant acceleration
// of the interval that starts at the knot (trapezoid), or the instantaneous
// value with a linear change between knots (S-curve).
enum class ProfileKind {
    kTrapezoid,
    kSCurve,
};

// Turns a move's limits and a goal into knots appended to a list: always
// from the list's last knot, so goals chain. Limits are fixed at
// construction. An operation that fails (an empty list, a goal or a limit
// that is not finite, a goal with no solution) answers false and leaves
// the list as it was.
class PathSolver {
public:
    PathSolver() = default;
    PathSolver(const PathSolver&) = delete;
    PathSolver& operator=(const PathSolver&) = delete;
    virtual ~PathSolver() = default;

    // An interpolator of the matching kind over the list.
    virtual std::unique_ptr<PathInterpolator> CreateInterpolator(const KnotList& list, double period) const = 0;
    // Ends at rest at the position.
    bool MoveTo(KnotList& list, double position);
    // Ends moving at the velocity with no acceleration.
    bool ChangeVelocity(KnotList& list, double velocity);

    virtual ProfileKind GetProfileKind() const = 0;

protected:
    // Whether the limits allow any profile.
    virtual bool HasUsableLimits() const = 0;
    virtual bool DoMoveTo(KnotList& list, double position) = 0;
    virtual bool DoChangeVelocity(KnotList& list, double velocity) = 0;

private:
    // Runs an operation; on failure restores the list as it was.
    template <class Op>
    bool Guarded(KnotList& list, double goal, Op op);
};

// The state at which a profile first passes a position, found on the first
// pair of neighbouring knots whose positions enclose it, interpolated as the
// list's kind says. False (sample untouched) when fewer than two knots or
// no pair encloses the position.
bool FindPositionSample(const KnotList& list, double position, PathSample& sample, ProfileKind kind);

}  // namespace qvx_path
