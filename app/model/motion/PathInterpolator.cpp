/*
 * Steps through a knot list at a fixed period: Seek picks the knots on either side of the current
 * time, and Next evaluates the state there, then seeks one period on. The two knot indexes tell
 * Next what to do: only right means waiting at the first position, only left means running on from
 * that knot, both means the subclass's Between, neither means nothing to sample. The list is held
 * by reference and must outlive the object.
 */
#include "app/model/motion/PathInterpolator.h"

#include <cmath>

namespace qvx_path {

PathInterpolator::PathInterpolator(const KnotList& list, double period) : m_list(list), m_period(period)
{
    if (!m_list.IsEmpty())
        Seek(m_list.Front().time);
}

bool PathInterpolator::IsNear(double dt) const
{
    return std::fabs(dt) < 1e-6 * m_period;
}

bool PathInterpolator::IsInRange() const
{
    if (m_finished || m_list.IsEmpty())
        return false;
    const PathKnot& first = m_list.Front();
    const PathKnot& last = m_list.Back();
    if (m_time < first.time)
        return IsNear(m_time - first.time);
    // A profile that ends moving has no upper end, so a time past its last knot still counts as on
    // it; one that ends at rest is left once the time is beyond the tolerance.
    if (m_time >= last.time && last.velocity == 0.0)
        return IsNear(m_time - last.time);
    return true;
}

void PathInterpolator::Seek(double time)
{
    m_time = time - m_timeOffset;
    if (m_list.IsEmpty()) {
        m_left = m_right = kNone;
        return;
    }
    if (IsInRange()) {
        // While the old pair still brackets the time, the scan below is skipped.
        if (m_left != kNone && m_right != kNone && m_list.At(m_left).time < m_time && m_time <= m_list.At(m_right).time)
            return;
        m_left = m_right = 0;
        // With knots at 0, 1 and 3 seconds, a time of 1 gives knots 0 and 1, a time of 2 gives
        // knots 1 and 2.
        std::size_t k = 1;
        for (; k < m_list.Size(); ++k) {
            m_right = k;
            if (m_time <= m_list.At(k).time)
                break;
            m_left = k;
        }
        if (k == m_list.Size())
            m_right = kNone;
        return;
    }
    m_left = m_right = kNone;
    if (m_time < m_list.Front().time)
        m_right = 0;
    else
        m_left = m_list.Size() - 1;
}

bool PathInterpolator::Next(PathSample& sample)
{
    if (m_finished || (m_left == kNone && m_right == kNone))
        return false;
    ++sample.counter;
    sample.time = m_period;
    if (m_left == kNone) {
        sample.position = m_list.At(m_right).position;
        sample.velocity = 0.0;
        sample.acceleration = 0.0;
    } else {
        const PathKnot& left = m_list.At(m_left);
        const double tau = m_time - left.time;
        if (m_right == kNone) {
            sample.velocity = left.velocity;
            sample.acceleration = 0.0;
            sample.position = left.position + tau * left.velocity;
        } else {
            Between(left, m_list.At(m_right), tau, sample);
        }
    }
    sample.position += m_positionOffset;
    // Seek subtracts the time offset, so it is added back here.
    Seek(m_time + m_timeOffset + m_period);
    return true;
}

void AccelDecelInterpolator::Between(const PathKnot& left, const PathKnot& right, double tau, PathSample& sample) const
{
    const double span = right.time - left.time;
    // Knots at one time (a dwell of 0) have no interval between them.
    sample.acceleration = span > 0 ? (right.velocity - left.velocity) / span : 0.0;
    sample.velocity = left.velocity + sample.acceleration * tau;
    sample.position = left.position + tau * (left.velocity + tau * left.acceleration / 2);
}

void SCurveInterpolator::Between(const PathKnot& left, const PathKnot& right, double tau, PathSample& sample) const
{
    const double span = right.time - left.time;
    const double jtau = span > 0 ? tau * (right.acceleration - left.acceleration) / span : 0.0;
    sample.acceleration = left.acceleration + jtau;
    sample.velocity = left.velocity + tau * (left.acceleration + jtau / 2);
    sample.position = left.position + tau * (left.velocity + tau * (left.acceleration + jtau / 3) / 2);
}

}  // namespace qvx_path
