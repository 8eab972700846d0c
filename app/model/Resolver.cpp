/*
 * Derives a resolver's counts from its selected bit width and multiplier, and copies and compares
 * resolvers. GetCounts computes the result anew on each call, so the per-unit getters follow a
 * changed width or multiplier at once.
 */
#include "app/model/Resolver.h"

#include <cmath>

namespace qvx_drive {

void Resolver::CopyFeedback(const Feedback& other)
{
    const auto* resolver = dynamic_cast<const Resolver*>(&other);
    // A failed cast gives null, so another feedback class leaves this object untouched, as does
    // copying from itself.
    if (!resolver || resolver == this || resolver->GetType() != kFeedbackResolver)
        return;
    Feedback::CopyFeedback(other);
    m_setting1 = resolver->m_setting1;
    m_setting2 = resolver->m_setting2;
    m_wiringPolarity = resolver->m_wiringPolarity;
    m_setting3 = resolver->m_setting3;
    m_selectedResolution = resolver->m_selectedResolution;
    m_bitWidths = resolver->m_bitWidths;
    m_multiplier = resolver->m_multiplier;
    DropSensors();
}

bool Resolver::EqualsFeedback(const Feedback& other) const
{
    const auto* resolver = dynamic_cast<const Resolver*>(&other);
    // Settings 1 to 3 are copied by CopyFeedback but not compared here, so resolvers differing
    // only in those count as equal.
    return resolver && resolver->GetType() == kFeedbackResolver && Feedback::EqualsFeedback(other) &&
           m_wiringPolarity == resolver->m_wiringPolarity && m_selectedResolution == resolver->m_selectedResolution &&
           m_bitWidths == resolver->m_bitWidths && m_multiplier == resolver->m_multiplier;
}

double Resolver::GetCounts() const
{
    const int32_t bits = m_bitWidths[m_selectedResolution == 1 ? 1 : 0];
    // With the defaults, 2^12 * 1 = 4096; selection 1 gives 2^14 = 16384.
    return std::ldexp(1.0, bits) * m_multiplier;
}

void Resolver::SelectResolution(int32_t selection)
{
    if (selection != 0 && selection != 1)
        return;
    // Stored first because GetCounts reads it.
    m_selectedResolution = selection;
    SetResolution(GetCounts());
}

void Resolver::SetBitWidth(int32_t setting, int32_t bits)
{
    if (setting != 0 && setting != 1)
        return;
    m_bitWidths[static_cast<std::size_t>(setting)] = bits;
    DropSensors();
}

int32_t Resolver::GetBitWidth(int32_t setting) const
{
    return setting == 0 || setting == 1 ? m_bitWidths[static_cast<std::size_t>(setting)] : 0;
}

void Resolver::SetMultiplier(int32_t multiplier)
{
    m_multiplier = multiplier;
    DropSensors();
}

}  // namespace qvx_drive
