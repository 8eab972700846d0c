/*
 * Builds motion profiles by appending knots to a list, each move continuing from the position and
 * velocity of the last knot. Every path is put together from velocity changes, which append one
 * knot per ramp, and an optional cruise between them. Moves that start in motion are reduced to a
 * move from rest, or to a cruise and stop.
 */
#include "app/model/motion/AccelDecelSolver.h"

#include "app/model/motion/PathInterpolator.h"

#include <cmath>

namespace qvx_path {

// Each ramp distance is v * v / (2 * a): velocity 10, acceleration 5 and deceleration 10 give 10
// to speed up, 5 to stop and 15 together.
AccelDecelSolver::AccelDecelSolver(double velocity, double acceleration, double deceleration)
    : m_velocity(velocity),
      m_acceleration(acceleration),
      m_deceleration(deceleration),
      m_accelerationDistance(velocity * velocity / (2 * acceleration)),
      m_decelerationDistance(velocity * velocity / (2 * deceleration)),
      m_rampDistance(m_accelerationDistance + m_decelerationDistance)
{
}

std::unique_ptr<PathInterpolator> AccelDecelSolver::CreateInterpolator(const KnotList& list, double period) const
{
    return std::make_unique<AccelDecelInterpolator>(list, period);
}

bool AccelDecelSolver::HasUsableLimits() const
{
    for (double limit : {m_velocity, m_acceleration, m_deceleration}) {
        if (!std::isfinite(limit) || limit <= 0.0)
            return false;
    }
    // Squaring a large velocity can overflow to infinity even when each limit is finite.
    return std::isfinite(m_rampDistance);
}

bool AccelDecelSolver::DoChangeVelocity(KnotList& list, double target)
{
    if (list.IsEmpty())
        return false;
    PathKnot& last = list.Back();
    const double v0 = last.velocity;
    const double dv = target - v0;
    if (dv == 0.0)
        return true;
    // Through zero: stop first (by the deceleration), then speed up.
    if (target * v0 < 0.0)
        return DoChangeVelocity(list, 0.0) && DoChangeVelocity(list, target);
    const double s = dv > 0 ? 1.0 : -1.0;
    // Speed that drops towards zero uses the deceleration, otherwise the acceleration; s gives the
    // sign. From 10 to 4 with deceleration 10, a is -10, the ramp takes 0.6 and covers 4.2.
    const double a = s * (dv * v0 < 0.0 ? m_deceleration : m_acceleration);
    last.acceleration = a;
    PathKnot& knot = list.AppendCopy();
    knot.time = last.time + dv / a;
    knot.position = last.position + (target + v0) * dv / (2 * a);
    knot.velocity = target;
    knot.acceleration = 0.0;
    return true;
}

bool AccelDecelSolver::CruiseAndStop(KnotList& list, double x)
{
    const PathKnot& last = list.Back();
    const double s = x - last.position >= 0 ? 1.0 : -1.0;
    // What is left after reserving the stopping distance: 10 to go with a stop of 5 leaves a
    // cruise of 5.
    const double cruise = s * (x - last.position) - m_decelerationDistance;
    if (cruise > 0) {
        const PathKnot from = last;
        PathKnot& knot = list.AppendCopy();
        knot.time = from.time + cruise / m_velocity;
        knot.position = from.position + s * cruise;
        knot.velocity = s * m_velocity;
        knot.acceleration = 0.0;
    }
    return DoChangeVelocity(list, 0.0);
}

bool AccelDecelSolver::MoveFromRest(KnotList& list, double x)
{
    const double x0 = list.Back().position;
    const double s = x - x0 >= 0 ? 1.0 : -1.0;
    const double d = s * (x - x0);
    if (d < m_rampDistance) {
        // Too short to reach full velocity, so the two ramps meet at a lower peak. With
        // acceleration 5 and deceleration 10, a distance of 2.4 peaks at 4: 1.6 up and 0.8 down. A
        // distance of 0 gives peak 0 and adds no knots.
        const double peak = std::sqrt(2 * d * m_acceleration * m_deceleration / (m_acceleration + m_deceleration));
        return DoChangeVelocity(list, s * peak) && DoChangeVelocity(list, 0.0);
    }
    return DoChangeVelocity(list, s * m_velocity) && CruiseAndStop(list, x);
}

bool AccelDecelSolver::DoMoveTo(KnotList& list, double x)
{
    if (list.IsEmpty())
        return false;
    const PathKnot last = list.Back();
    const double v0 = last.velocity;
    const double s = x - last.position >= 0 ? 1.0 : -1.0;
    if (v0 == 0.0)
        return MoveFromRest(list, x);
    // Moving away, or unable to stop in time: stop, then start again.
    if (v0 * (x - last.position) < 0 || v0 * v0 / (2 * m_deceleration) > s * (x - last.position))
        return DoChangeVelocity(list, 0.0) && MoveFromRest(list, x);
    // The check above has shown that a stop from v0 fits, so slowing to full velocity first still
    // leaves room to stop.
    if (s * v0 >= m_velocity)
        return DoChangeVelocity(list, s * m_velocity) && CruiseAndStop(list, x);

    // Moving towards the target below full velocity: continue the
    // acceleration ramp that would have led here from rest.
    const double lead = -s * v0 / m_acceleration;
    KnotList temp;
    // The assumed start at rest lies in the past: v0 5 with acceleration 5 puts it 1 time unit
    // earlier and 2.5 units back.
    PathKnot& start = temp.Push({last.time + lead, last.position + lead * v0 / 2, 0.0, s * m_acceleration});
    if (!MoveFromRest(temp, x))
        return false;
    // The knot that was last starts the continued ramp.
    list.Back().acceleration = start.acceleration;
    // The assumed start knot is left out, since the list's own last knot takes its place.
    temp.MoveAfterFirstInto(list);
    return true;
}

}  // namespace qvx_path
