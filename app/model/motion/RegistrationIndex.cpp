/*
 * Compares, copies and validates a registration index with its optional capture window. Window
 * limits are multiplied by the search sign, so one set of comparisons serves both directions. Each
 * window setter judges its limit against values already stored, so the search distance and window
 * status belong first, then the end, then the start.
 */
#include "app/model/motion/RegistrationIndex.h"

#include <cmath>

namespace qvx_drive {

bool RegistrationIndex::Equals(const Move& other) const
{
    const auto* index = dynamic_cast<const RegistrationIndex*>(&other);
    return index != nullptr && IndexEqual(*index) && m_searchDistance == index->m_searchDistance &&
           m_captureInput == index->m_captureInput && m_windowStatus == index->m_windowStatus &&
           m_windowStart == index->m_windowStart && m_windowEnd == index->m_windowEnd && m_offset == index->m_offset &&
           m_displayValue == index->m_displayValue;
}

void RegistrationIndex::Assign(const Move& other)
{
    const auto* index = dynamic_cast<const RegistrationIndex*>(SameType(other));
    // A move that SameType does not match leaves this index unchanged.
    if (index == nullptr)
        return;
    CopyIndex(*index);
    m_searchDistance = index->m_searchDistance;
    m_captureInput = index->m_captureInput;
    m_offset = index->m_offset;
    m_windowStatus = index->m_windowStatus;
    m_windowStart = index->m_windowStart;
    m_windowEnd = index->m_windowEnd;
    m_displayValue = index->m_displayValue;
}

bool RegistrationIndex::SetWindowStart(double start)
{
    // Stored before the check: a false answer reports a limit out of order but does not restore
    // the previous one.
    m_windowStart = start;
    if (m_windowStatus == kWindowDisabled)
        return true;
    const double s = SearchSign();
    return 0.0 < s * start && s * start < s * m_windowEnd;
}

bool RegistrationIndex::SetWindowEnd(double end)
{
    m_windowEnd = end;
    if (m_windowStatus == kWindowDisabled)
        return true;
    const double s = SearchSign();
    return 0.0 < s * end && s * end < s * m_searchDistance;
}

bool RegistrationIndex::IsValid() const
{
    if (!std::isfinite(m_searchDistance) || m_searchDistance == 0.0 || m_captureInput == 0 ||
        !std::isfinite(m_offset) || !Index::IsValid())
        return false;
    // Window limits count only while the window is enabled; otherwise leftover values cannot make
    // the index invalid.
    if (m_windowStatus != kWindowEnabled)
        return true;
    const double s = SearchSign();
    // With a sign of -1, distance -10 and window -2 to -5, this reads 0 <= 2 < 5 < 10 and holds.
    return 0.0 <= s * m_windowStart && s * m_windowStart < s * m_windowEnd && s * m_windowEnd < s * m_searchDistance;
}

}  // namespace qvx_drive
