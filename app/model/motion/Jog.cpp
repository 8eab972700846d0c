/*
 * Keeps the speeds of a jog in fixed slots, of which only the first speed count take part in
 * comparison and validity. Speeds are stored unchecked, and IsValid judges them later.
 */
#include "app/model/motion/Jog.h"

namespace qvx_drive {

bool Jog::SetSpeed(uint32_t slot, double speed)
{
    if (slot >= kSpeedSlots)
        return false;
    m_speeds[slot] = speed;
    return true;
}

bool Jog::SetSpeedCount(uint32_t count)
{
    if (count > kSpeedSlots)
        return false;
    // Lowering the count keeps the speeds beyond it, and they count again when it is raised.
    m_speedCount = count;
    return true;
}

bool Jog::Equals(const Move& other) const
{
    const auto* jog = dynamic_cast<const Jog*>(&other);
    if (jog == nullptr || !Move::Equals(other) || !DynamicsEqual(*jog) || m_speedCount != jog->m_speedCount ||
        m_extraValue != jog->m_extraValue)
        return false;
    for (uint32_t i = 0; i < m_speedCount; ++i) {
        if (m_speeds[i] != jog->m_speeds[i])
            return false;
    }
    return true;
}

void Jog::Assign(const Move& other)
{
    const auto* jog = dynamic_cast<const Jog*>(&other);
    // Speeds, speed count and extra value stay as they are.
    if (jog != nullptr && jog->GetMoveKind() == GetMoveKind())
        CopyDynamics(*jog);
}

bool Jog::IsValid() const
{
    // One positive counted speed is enough: 0 and 5 with a count of 2 is valid, but a count of 0
    // never is.
    bool anySpeed = false;
    for (uint32_t i = 0; i < m_speedCount; ++i)
        anySpeed = anySpeed || m_speeds[i] > 0.0;
    return anySpeed && GetAcceleration() > 0.0 && GetDeceleration() > 0.0;
}

}  // namespace qvx_drive
