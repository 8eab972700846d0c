/*
 * Plans jerk-limited motion by appending knots to a list, going on from the state in its last
 * knot. Velocity changes are the building block: DoChangeVelocity brings any starting acceleration
 * into a form that ChangeVelocityFromSteady can plan, with or without a stretch at the limit.
 * Moves to a position are made of such changes: from rest the peak velocity is worked out from the
 * distance, while from motion it is searched by trial profiles that are planned in temporary
 * lists. The constructor derives the distances, ramp velocities and tolerances that these choices
 * rest on.
 */
#include "app/model/motion/SCurveSolver.h"

#include "app/model/motion/PathInterpolator.h"

#include <algorithm>
#include <cmath>

namespace qvx_path {

namespace {

// The state after `duration` seconds of constant jerk.
PathKnot Integrate(const PathKnot& from, double jerk, double duration)
{
    const double t = duration;
    // This is x + v*t + a*t^2/2 + j*t^3/6 and its derivatives, nested. From rest with jerk 2 for 1
    // second it gives position 1/3, velocity 1 and acceleration 2.
    return {from.time + t, from.position + t * (from.velocity + t * (from.acceleration / 2 + jerk * t / 6)),
            from.velocity + t * (from.acceleration + jerk * t / 2), from.acceleration + jerk * t};
}

// Zero counts as negative, so the result is a usable direction and never 0.
double Sign(double value)
{
    return value > 0 ? 1.0 : -1.0;
}

}  // namespace

SCurveSolver::SCurveSolver(double velocity, double acceleration, double deceleration, double jerk)
    : m_velocity(velocity),
      m_acceleration(acceleration),
      m_deceleration(deceleration),
      m_jerk(jerk)
{
    const double V = velocity, A = acceleration, D = deceleration, J = jerk;
    // The velocity gained while the acceleration ramps from 0 to its limit. With A = 2 and J = 2
    // it is 1, so a change that ramps up and down again needs more than 2 to hold the limit.
    m_accelerationRampVelocity = A * A / (2 * J);
    m_decelerationRampVelocity = D * D / (2 * J);
    m_rampVelocityDifference = std::abs(m_decelerationRampVelocity - m_accelerationRampVelocity);
    m_accelerationCube = A * A * A / (J * J);
    m_accelerationReachesLimit = 2 * m_accelerationRampVelocity < V;
    // Mean velocity V/2 times the duration, which is V/A + A/J with the limit reached and
    // 2*sqrt(V/J) without. V = 4, A = 2 and J = 2 give 2 * (2 + 1) = 6.
    m_accelerationDistance = m_accelerationReachesLimit ? V / 2 * (V / A + A / J) : V * std::sqrt(V / J);
    m_decelerationCube = D * D * D / (J * J);
    m_decelerationReachesLimit = 2 * m_decelerationRampVelocity < V;
    m_decelerationDistance = m_decelerationReachesLimit ? V / 2 * (V / D + D / J) : V * std::sqrt(V / J);
    m_rampDistance = m_accelerationDistance + m_decelerationDistance;
    // The smaller limit is reached first, so it alone decides. With A = D = 2 and J = 2 the cubes
    // are 2 and the distance is 4.
    m_characteristicDistance = 2 * std::min(m_accelerationCube, m_decelerationCube);
    // The ramp velocities keep this tolerance above 0 when the velocity limit is 0, meaning none.
    m_velocityTolerance = 1e-9 * std::max({V, m_accelerationRampVelocity, m_decelerationRampVelocity});
    m_accelerationTolerance = 1e-9 * std::max(A, D);
}

std::unique_ptr<PathInterpolator> SCurveSolver::CreateInterpolator(const KnotList& list, double period) const
{
    return std::make_unique<SCurveInterpolator>(list, period);
}

bool SCurveSolver::HasUsableLimits() const
{
    for (double limit : {m_acceleration, m_deceleration, m_jerk}) {
        if (!std::isfinite(limit) || limit <= 0.0)
            return false;
    }
    // A velocity of 0 passes because velocity goals allow it. The characteristic distance must be
    // above 0, as position tolerances divide by it, and extreme limits can overflow or underflow
    // the derived values.
    return std::isfinite(m_velocity) && m_velocity >= 0.0 && std::isfinite(m_rampDistance) &&
           std::isfinite(m_characteristicDistance) && m_characteristicDistance > 0.0;
}

// Removes rounding left by the chained knots. Position and velocity are replaced only when already
// within tolerance, so a real miss stays visible, while the acceleration is set to 0 regardless.
void SCurveSolver::SnapEnd(KnotList& list, double position, double velocity) const
{
    if (list.IsEmpty())
        return;
    PathKnot& last = list.Back();
    if (PositionNegligible(last.position - position))
        last.position = position;
    if (VelocityNegligible(last.velocity - velocity))
        last.velocity = velocity;
    last.acceleration = 0.0;
}

// Adds three knots: ramp to the limit, hold it, ramp back to 0. The start must have no
// acceleration and the change must be at least limit^2/J, or the hold time turns negative. From 0
// to 4 with limit 2 and jerk 2 each part lasts 1 second and the velocities are 1, 3 and 4.
void SCurveSolver::ChangeVelocityFull(KnotList& list, double vt, double limit) const
{
    const PathKnot start = list.Back();
    const double v0 = start.velocity;
    const double dv = vt - v0;
    const double s = Sign(dv);
    const double T = limit / m_jerk;
    const double ramp = s * limit * limit / (2 * m_jerk);
    const PathKnot one{start.time + T, start.position + T * (v0 + ramp / 3), v0 + ramp, s * limit};
    list.Push(one);
    const double T2 = (dv - 2 * ramp) * s / limit;
    // The two ramps change the velocity by equal amounts, so the mean velocity of the hold is that
    // of the whole change.
    const PathKnot two{one.time + T2, one.position + T2 * (vt + v0) / 2, vt - ramp, s * limit};
    list.Push(two);
    list.Push({two.time + T, two.position + T * (vt - ramp / 3), vt, 0.0});
}

// Two mirrored ramps that meet at half the change, without a hold. A change of 0.5 at jerk 2 takes
// 0.5 seconds per ramp and peaks at acceleration 1, so the caller must know that this peak stays
// within the limit.
void SCurveSolver::ChangeVelocityShort(KnotList& list, double vt) const
{
    const PathKnot start = list.Back();
    const double v0 = start.velocity;
    const double dv = vt - v0;
    const double s = Sign(dv);
    const double T = std::sqrt(s * dv / m_jerk);
    list.Push({start.time + T, start.position + T * (v0 + dv / 6), v0 + dv / 2, s * m_jerk * T});
    list.Push({start.time + 2 * T, start.position + T * (v0 + vt), vt, 0.0});
}

// Reverses the direction in one sweep, using the deceleration limit before zero velocity and the
// acceleration limit after it. The caller has to make sure that both sides have room for their
// ramps, or a hold time would be negative.
void SCurveSolver::ChangeVelocityThroughZero(KnotList& list, double vt) const
{
    const double A = m_acceleration, D = m_deceleration, J = m_jerk;
    if (A == D) {
        ChangeVelocityFull(list, vt, A);
        return;
    }
    const double s = Sign(vt - list.Back().velocity);
    // Ramp up to the deceleration limit.
    PathKnot k = Integrate(list.Back(), s * J, D / J);
    k.acceleration = s * D;
    list.Push(k);
    // Hold it until the velocity vz from which the ramp to A ends at the
    // right place.
    const double vz = A < D ? -s * (D * D - A * A) / (2 * J) : 0.0;
    // The ramp between the limits is placed on the side of zero that allows the higher one. With A
    // = 2, D = 4, J = 2 and a rising velocity, vz is -3 and the 1 second ramp gains 3, ending at
    // zero; with A above D it starts at zero.
    k = Integrate(k, 0.0, (vz - k.velocity) / (s * D));
    // The exact values replace the integrated ones so that rounding does not build up over the
    // five parts.
    k.velocity = vz;
    k.acceleration = s * D;
    list.Push(k);
    // Ramp from the deceleration limit to the acceleration limit.
    k = Integrate(k, A <= D ? -s * J : s * J, std::abs(A - D) / J);
    k.acceleration = s * A;
    list.Push(k);
    // Hold the acceleration limit.
    const double v4 = vt - s * A * A / (2 * J);
    k = Integrate(k, 0.0, (v4 - k.velocity) / (s * A));
    k.velocity = v4;
    k.acceleration = s * A;
    list.Push(k);
    // Ramp down to the target velocity.
    const double T5 = A / J;
    list.Push({k.time + T5, k.position + T5 * (vt - s * J * T5 * T5 / 6), vt, 0.0});
}

// Appends a single knot; the jerk takes the sign that leads towards the target, which keeps the
// duration from being negative.
void SCurveSolver::RampAccelerationTo(KnotList& list, double target) const
{
    const PathKnot start = list.Back();
    const double j = target - start.acceleration > 0 ? m_jerk : -m_jerk;
    const double T = (target - start.acceleration) / j;
    list.Push({start.time + T, start.position + T * (start.velocity + T * (start.acceleration + j * T / 3) / 2),
               start.velocity + T * (start.acceleration + j * T / 2), target});
}

// Needs a last knot without acceleration. A target above the velocity limit is refused, and one
// already met succeeds without adding a knot.
bool SCurveSolver::ChangeVelocityFromSteady(KnotList& list, double vt) const
{
    if (m_velocity != 0.0 && std::abs(vt) > m_velocity)
        return false;
    const double v0 = list.Back().velocity;
    const double dv = vt - v0;
    if (VelocityNegligible(dv))
        return true;
    const double s = Sign(dv);
    double limit = 0.0;
    if (v0 * vt >= 0 || VelocityNegligible(v0) || VelocityNegligible(vt)) {
        // Speeding up is bound by the acceleration limit, slowing down by the deceleration limit.
        limit = v0 * dv >= 0 ? m_acceleration : m_deceleration;
    } else {
        const double dD = m_decelerationRampVelocity, dA = m_accelerationRampVelocity;
        // Room for the ramp to the limit on each side of zero. The side with the higher limit must
        // also hold the ramp between the two limits, hence the added difference.
        const bool stopRoom = s * -v0 >= dD + (m_deceleration > m_acceleration ? m_rampVelocityDifference : 0.0);
        const bool startRoom = s * vt >= dA + (m_acceleration > m_deceleration ? m_rampVelocityDifference : 0.0);
        if (stopRoom && startRoom) {
            ChangeVelocityThroughZero(list, vt);
            return true;
        }
        // Without room on both sides the whole reversal runs under one limit.
        limit = stopRoom ? m_deceleration : m_acceleration;
    }
    // What is left for the hold once both ramps are taken off. At limit 2 and jerk 2 the ramps
    // take 2, so a change of 4 leaves 2, while a change of 2 leaves nothing and the two-knot form
    // does.
    const double rest = s * dv - limit * limit / m_jerk;
    if (rest >= 0 && !VelocityNegligible(rest))
        ChangeVelocityFull(list, vt, limit);
    else
        ChangeVelocityShort(list, vt);
    return true;
}

// Extends the present ramp backwards to an imagined start without acceleration, plans from there,
// and keeps only the knots after that start. With velocity 1, acceleration 2 and jerk 2 the start
// lies 1 second back at velocity 0.
bool SCurveSolver::ChangeVelocityFromRamp(KnotList& list, const PathKnot& knot, double vt) const
{
    const double sa = knot.acceleration > 0 ? 1.0 : -1.0;
    // Back to where the acceleration was 0 on this ramp.
    const double T = -sa * knot.acceleration / m_jerk;
    KnotList temp;
    const PathKnot& start = temp.Push({knot.time + T, knot.position + T * (knot.velocity + T * knot.acceleration / 3),
                                       knot.velocity + T * knot.acceleration / 2, 0.0});
    if (!ChangeVelocityFromSteady(temp, vt))
        return false;
    if (temp.Size() < 2)
        return true;
    // A first knot at the moment the caller's profile ends already stands
    // in the caller's list.
    const double lastTime = list.Back().time;
    const PathKnot& first = temp.At(1);
    // Keeping it would put a segment of no duration into the list.
    if (std::abs(first.time - lastTime) <= 1e-9 * (first.time - start.time))
        temp.Erase(1);
    temp.MoveAfterFirstInto(list);
    return true;
}

bool SCurveSolver::DoChangeVelocity(KnotList& list, double vt)
{
    if (list.IsEmpty())
        return false;
    const PathKnot last = list.Back();
    const double v0 = last.velocity, a0 = last.acceleration, J = m_jerk;
    bool ok = false;
    if (AccelerationNegligible(a0)) {
        ok = ChangeVelocityFromSteady(list, vt);
    } else {
        const double dv = vt - v0;
        const double sa = a0 > 0 ? 1.0 : -1.0;
        // The velocity still gained while the acceleration ramps to 0.
        const double r = sa * a0 * a0 / (2 * J);
        // The first test catches an acceleration that points away from the target. The second
        // catches one too strong for it: velocity 1 with acceleration 2 at jerk 2 still gains 1,
        // so a target of 1.5 is passed and has to be approached from 2.
        if ((dv * a0 < 0 && !VelocityNegligible(dv) && !AccelerationNegligible(a0)) ||
            ((dv - r) * r < 0 && !VelocityNegligible(dv - r) && !VelocityNegligible(r))) {
            // Accelerating the wrong way, or the ramp-down alone overshoots.
            RampAccelerationTo(list, 0.0);
            ok = ChangeVelocityFromSteady(list, vt);
        } else {
            const double s = Sign(dv);
            const double limit = s * (v0 * dv <= 0 ? m_deceleration : m_acceleration);
            PathKnot start = last;
            if ((a0 - limit) * limit > 0 && !AccelerationNegligible(a0 - limit)) {
                // The present acceleration is beyond the limit: ramp back to
                // it first, unless that ramp carries the velocity through
                // zero, in which case the ramp aims at the other limit.
                auto rampEnd = [&](double target) {
                    // The jerk runs against the present acceleration, so the time is positive for
                    // a target nearer to 0.
                    const double w = (target - a0) * (-sa) / J;
                    return PathKnot{last.time + w, last.position + w * (v0 + w * (a0 / 2 - sa * J * w / 6)),
                                    v0 + w * (a0 - sa * J * w / 2), target};
                };
                start = rampEnd(limit);
                if (start.velocity * v0 < 0 && !VelocityNegligible(start.velocity))
                    start = rampEnd(-s * m_acceleration);
            }
            ok = ChangeVelocityFromRamp(list, start, vt);
        }
    }
    if (!ok)
        return false;
    // A velocity goal has no target position; the 0 only cleans up an end that is within tolerance
    // of 0.
    SnapEnd(list, 0.0, vt);
    return true;
}

// Picks the peak velocity from the distance d and then changes to it and back to 0. Longer moves
// reach, in turn, neither limit, the smaller one, both, and at last the full velocity with a
// cruise. A distance of 0 gives a peak of 0 and adds no knots.
bool SCurveSolver::MoveFromRest(KnotList& list, double x)
{
    const double A = m_acceleration, D = m_deceleration, J = m_jerk, V = m_velocity;
    const PathKnot start = list.Back();
    const double s = x - start.position >= 0 ? 1.0 : -1.0;
    const double d = s * (x - start.position);
    m_lastPeakIterations = 0;

    if (d - m_rampDistance > 0 && !PositionNegligible(d - m_rampDistance)) {
        // Up to full velocity, cruise, stop.
        if (!ChangeVelocityFromSteady(list, s * V))
            return false;
        const PathKnot full = list.Back();
        // The cruise takes up what both ramps leave over. With 6 for each ramp and V = 4, a move
        // of 20 cruises 8 in 2 seconds and starts to stop at 14.
        list.Push({full.time + ((x - full.position) * s - m_decelerationDistance) / V, x - s * m_decelerationDistance,
                   s * V, 0.0});
        return ChangeVelocityFromSteady(list, 0.0);
    }

    const double L = m_characteristicDistance;
    double peak = 0.0;
    if (d < L || PositionNegligible(d - L)) {
        // Neither limit is reached.
        peak = s * std::cbrt(J * d * d / 4);
    } else {
        const double kA = m_accelerationCube, kD = m_decelerationCube;
        const double dA = m_accelerationRampVelocity, dD = m_decelerationRampVelocity;
        // The distance at which the larger limit is just reached as well. With A = 4, D = 2 and J
        // = 2 the peak there is A^2/J = 8, and the ramps cover 16 and 20, so h is 36.
        double h = 0.0;
        if (PositionNegligible(kA - kD))
            h = 2 * kA;
        else if (D < A)
            h = kA + dA * (D / J + 2 * dA / D);
        else
            h = kD + dD * (A / J + 2 * dD / A);
        if (d < h || PositionNegligible(d - h)) {
            // Only the smaller limit m is reached: regula falsi on the peak
            // with the distance f(u) of a rest-to-rest move of peak u.
            const double m = dA <= dD ? A : D;
            const double other = dA <= dD ? D : A;
            auto f = [&](double u) { return u * ((m / J + u / m) / 2 + std::sqrt(u / J)); };
            // At the low end the smaller limit is just reached, at the high end the larger one or
            // the full velocity, so the wanted peak lies between them.
            double low = m * m / J, high = std::min(V, other * other / J);
            double fLow = f(low), fHigh = f(high);
            bool found = false;
            for (int n = 0; n < kPeakIterations; ++n) {
                m_lastPeakIterations = n + 1;
                const double eLow = d - fLow, eHigh = fHigh - d;
                // f curves upwards, so a plain chord step lands short of the goal and would move
                // only the low end. A step stretched when the goal is near the low end can pass it
                // and pull in the high end; near the high end it is shortened.
                double k = 1.0;
                if (eLow / eHigh > 10)
                    k = 0.8;
                else if (eHigh / eLow > 10)
                    k = 3.0;
                const double u = low + eLow * (high - low) * k / (fHigh - fLow);
                const double fu = f(u);
                if (!std::isfinite(u) || !std::isfinite(fu))
                    return false;
                if (std::abs(fu - d) / L < 1e-9) {
                    peak = s * u;
                    found = true;
                    break;
                }
                if (fu <= d) {
                    low = u;
                    fLow = fu;
                } else {
                    high = u;
                    fHigh = fu;
                }
            }
            if (!found)
                return false;
        } else {
            // Both limits are reached.
            const double c = s * (A + D) / (2 * A * D);
            const double m = (A + D) / (2 * J);
            peak = (std::sqrt(m * m + 4 * c * (x - start.position)) - m) / (2 * c);
        }
    }
    // A move a rounding short of the ramp distance reaches full velocity.
    peak = s * std::min(std::abs(peak), V);
    return ChangeVelocityFromSteady(list, peak) && ChangeVelocityFromSteady(list, 0.0);
}

// Looks for the peak velocity whose profile, followed by a stop, ends at x. Peaks vA and vB end at
// xA and xB, on either side of x, and each trial replaces the end on its own side. The trials run
// in a temporary list, so the caller's list changes only on success.
bool SCurveSolver::SearchPeakVelocity(KnotList& list, double x, double xA, double vA, double xB, double vB)
{
    KnotList temp(&list.Back());
    double k = 1.0;
    double err = xA - x;
    m_lastSearchTrials = 0;
    for (int trial = 0;; ++trial) {
        if (std::abs(err / m_characteristicDistance) < 1e-9) {
            temp.MoveAfterFirstInto(list);
            return true;
        }
        if (trial == kSearchTrials || !std::isfinite(err))
            break;
        temp.Clear(true);
        // k carries over between trials: it shrinks while x stays close to xB and grows while it
        // stays close to xA, so that neither end remains stuck.
        if ((x - xA) / (xB - x) > 10)
            k *= 0.8;
        if ((xB - x) / (x - xA) > 10)
            k *= 3;
        const double v = vA + (vB - vA) * k * (x - xA) / (xB - xA);
        m_lastSearchTrials = trial + 1;
        if (!std::isfinite(v) || !DoChangeVelocity(temp, v) || !DoChangeVelocity(temp, 0.0))
            break;
        const double xv = temp.Back().position;
        err = xv - x;
        if ((xA - x) * err < 0) {
            xB = xv;
            vB = v;
            k = std::min(k, 1.0);
        } else {
            xA = xv;
            vA = v;
            k = std::max(k, 1.0);
        }
    }
    temp.Clear(true);
    return false;
}

// Used when x lies outside the stretch between the present position and the stopping point, on
// either side, so c may point against the present motion.
bool SCurveSolver::MoveBeyondStop(KnotList& list, double x, double stop)
{
    const double c = stop < x ? 1.0 : -1.0;
    KnotList temp(&list.Back());
    if (!DoChangeVelocity(temp, c * m_velocity))
        return false;
    const double reached = temp.Back().position;
    const double room = (x - reached) * c - m_decelerationDistance;
    // Full velocity would carry the axis past x, so the peak is lower: 0 ends at the stop, and
    // full velocity ends one deceleration distance after it is reached. These two results bracket
    // the search.
    if (room <= 0 && !PositionNegligible(room)) {
        temp.Clear(true);
        return SearchPeakVelocity(list, x, stop, 0.0, reached + c * m_decelerationDistance, c * m_velocity);
    }
    temp.MoveAfterFirstInto(list);
    if (!PositionNegligible(room)) {
        const PathKnot full = list.Back();
        const double cruiseEnd = x - c * m_decelerationDistance;
        list.Push({full.time + std::abs(cruiseEnd - full.position) / m_velocity, cruiseEnd, c * m_velocity, 0.0});
    }
    return ChangeVelocityFromSteady(list, 0.0);
}

// Used when the axis cannot stop before x: it passes the target, reverses and comes back, with a
// peak velocity opposite to the present motion.
bool SCurveSolver::MoveBeforeStop(KnotList& list, double x)
{
    KnotList temp(&list.Back());
    if (!DoChangeVelocity(temp, 0.0))
        return false;
    const double stop = temp.Back().position;
    // Walk the stop back to where it meets the target: the velocity there
    // is the speed to reverse with.
    bool met = false;
    double vx = 0.0;
    for (std::size_t i = temp.Size(); i-- > 0 && !met;) {
        const PathKnot& knot = temp.At(i);
        if (PositionNegligible(knot.position - x)) {
            vx = knot.velocity;
            // A velocity of 0 would give the search no second end, so the following knot's is
            // taken.
            if (VelocityNegligible(vx) && i + 1 < temp.Size())
                vx = temp.At(i + 1).velocity;
            met = true;
        } else if (i > 0) {
            const PathKnot& before = temp.At(i - 1);
            if ((before.position - x) * (knot.position - x) < 0) {
                // Interpolating the velocity linearly over position is only an estimate; it serves
                // to find the far end of the bracket, and the search does the exact work.
                vx = before.velocity +
                     (knot.velocity - before.velocity) * (x - before.position) / (knot.position - before.position);
                met = true;
            }
        }
    }
    if (!met)
        return false;
    temp.Clear(true);
    if (!DoChangeVelocity(temp, -vx) || !DoChangeVelocity(temp, 0.0))
        return false;
    const double xB = temp.Back().position;
    temp.Clear(true);
    return SearchPeakVelocity(list, x, stop, 0.0, xB, -vx);
}

bool SCurveSolver::DoMoveTo(KnotList& list, double x)
{
    // A velocity limit of 0 means none, but cruising and the searches need a finite peak.
    if (list.IsEmpty() || m_velocity <= 0.0)
        return false;
    const PathKnot last = list.Back();
    if (VelocityNegligible(last.velocity) && AccelerationNegligible(last.acceleration))
        return MoveFromRest(list, x);
    double stop = 0.0;
    {
        KnotList temp(&list.Back());
        if (!DoChangeVelocity(temp, 0.0))
            return false;
        stop = temp.Back().position;
        // Stopping at once already ends at x, so that profile is the answer.
        if (PositionNegligible(stop - x)) {
            temp.MoveAfterFirstInto(list);
            SnapEnd(list, x, 0.0);
            return true;
        }
    }
    // The product is positive when x lies outside the stretch from here to the stop. From 0 with a
    // stop at 8, targets 12 and -3 go to MoveBeyondStop and 5 goes to MoveBeforeStop.
    const bool ok = (last.position - x) * (stop - x) > 0 ? MoveBeyondStop(list, x, stop) : MoveBeforeStop(list, x);
    if (ok)
        SnapEnd(list, x, 0.0);
    return ok;
}

}  // namespace qvx_path
