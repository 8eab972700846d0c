/*
 * Runs solver operations on a knot list so that a failed one can be rolled back, and finds where a
 * finished profile first passes a position. MoveTo and ChangeVelocity hand the subclass's
 * calculation to Guarded, which checks the input, runs it and undoes it on failure.
 * FindPositionSample works on its own: it picks the first interval that encloses the position and
 * solves for the time inside it, by formula for a constant acceleration and by bisection for a
 * changing one.
 */
#include "app/model/motion/PathSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace qvx_path {

namespace {

bool IsFinite(const PathKnot& knot)
{
    return std::isfinite(knot.time) && std::isfinite(knot.position) && std::isfinite(knot.velocity) &&
           std::isfinite(knot.acceleration);
}

}  // namespace

template <class Op>
bool PathSolver::Guarded(KnotList& list, double goal, Op op)
{
    if (list.IsEmpty() || !std::isfinite(goal) || !HasUsableLimits() || !IsFinite(list.Back()))
        return false;
    const std::size_t size = list.Size();
    // The last knot is saved by value: truncating removes appended knots but would not undo a
    // change made to this one.
    const PathKnot last = list.Back();
    if (op() && IsFinite(list.Back()))
        return true;
    list.Truncate(size);
    list.Back() = last;
    return false;
}

bool PathSolver::MoveTo(KnotList& list, double position)
{
    return Guarded(list, position, [&] { return DoMoveTo(list, position); });
}

bool PathSolver::ChangeVelocity(KnotList& list, double velocity)
{
    return Guarded(list, velocity, [&] { return DoChangeVelocity(list, velocity); });
}

namespace {

// The first time in [0, duration] at which x(t) = p + v t + a t^2 / 2 +
// j t^3 / 6 reaches the target; the interval's ends enclose it.
double FirstCubicCrossing(double p, double v, double a, double j, double duration, double target)
{
    auto x = [&](double t) { return p + t * (v + t * (a / 2 + j * t / 6)) - target; };
    // The velocity's zeros split the interval into monotone pieces.
    std::array<double, 4> cuts{0.0, duration, duration, duration};
    std::size_t count = 1;
    if (j != 0.0) {
        const double disc = a * a - 2 * j * v;
        // A negative discriminant means that the velocity never reaches zero, so the whole
        // interval is one monotone piece.
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            for (double t : {(-a - root) / j, (-a + root) / j}) {
                if (t > 0 && t < duration)
                    cuts[count++] = t;
            }
        }
    } else if (a != 0.0) {
        const double t = -v / a;
        if (t > 0 && t < duration)
            cuts[count++] = t;
    }
    // The roots come out in descending order when j is negative; the pieces must be walked in time
    // order to find the first crossing.
    if (count == 3 && cuts[1] > cuts[2])
        std::swap(cuts[1], cuts[2]);
    cuts[count++] = duration;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        double lo = cuts[i], hi = cuts[i + 1];
        double xlo = x(lo), xhi = x(hi);
        if (xlo == 0.0)
            return lo;
        // Without a sign change this piece does not reach the target, unless its far end lies
        // exactly on it.
        if ((xlo < 0) == (xhi < 0) && xhi != 0.0)
            continue;
        // Bisection to the resolution of a double.
        for (int n = 0; n < 200 && hi - lo > 0; ++n) {
            const double mid = lo + (hi - lo) / 2;
            if (mid <= lo || mid >= hi)
                break;
            const double xmid = x(mid);
            if ((xmid < 0) == (xlo < 0) && xmid != 0.0) {
                lo = mid;
                xlo = xmid;
            } else {
                hi = mid;
            }
        }
        return hi;
    }
    return duration;
}

}  // namespace

bool FindPositionSample(const KnotList& list, double x, PathSample& sample, ProfileKind kind)
{
    if (list.Size() < 2 || !std::isfinite(x))
        return false;
    const PathKnot* p = nullptr;
    const PathKnot* r = nullptr;
    for (std::size_t i = 0; i + 1 < list.Size(); ++i) {
        const PathKnot& left = list.At(i);
        const PathKnot& right = list.At(i + 1);
        // The left end is included and the right end is not, so a position on an inner knot counts
        // for the interval that starts there.
        if ((left.position <= x && x < right.position) || (left.position >= x && x > right.position)) {
            p = &left;
            r = &right;
            break;
        }
    }
    if (!p)
        return false;

    sample.position = x;
    // A trapezoid interval keeps the acceleration of its first knot; an
    // S-curve interval with equal end accelerations has that one.
    const bool constant = kind == ProfileKind::kTrapezoid || p->acceleration == r->acceleration;
    const double a = p->acceleration;
    double tau = 0.0;
    if (constant && a == 0.0) {
        tau = p->velocity != 0.0 ? (x - p->position) / p->velocity : 0.0;
        sample.acceleration = 0.0;
        sample.velocity = p->velocity;
    } else if (constant) {
        const double tau0 = -p->velocity / a;
        const double root = std::sqrt(std::max(0.0, p->velocity * p->velocity + 2 * a * (x - p->position)));
        // Takes the earlier of the two crossings unless it lies before the knot. With v = 4, a =
        // -2 and x 3 beyond the knot, tau0 is 2 and root / 2 is 1, so tau is 1. From rest with a =
        // 2 and x 4 beyond, the candidates are -2 and 2, so tau is 2.
        tau = tau0 - root / std::fabs(a) >= 0 ? tau0 - root / std::fabs(a) : tau0 + root / std::fabs(a);
        sample.acceleration = a;
        sample.velocity = p->velocity + a * tau;
    } else {
        const double duration = r->time - p->time;
        const double j = duration > 0 ? (r->acceleration - a) / duration : 0.0;
        tau = FirstCubicCrossing(p->position, p->velocity, a, j, duration, x);
        sample.acceleration = a + j * tau;
        sample.velocity = p->velocity + tau * (a + j * tau / 2);
    }
    sample.time = p->time + tau;
    return true;
}

}  // namespace qvx_path
