/*
 * Derives an encoder's counts per unit from its bit settings and keeps those settings consistent.
 * For each part the resolution bits stay at or below the format bits, because each of the two
 * setters adjusts the other value when needed. Setting bit counts or the interpolation shift also
 * calls DropSensors, while setting a flag does not.
 */
#include "app/model/DigitalAbsoluteEncoder.h"

#include <cmath>

namespace qvx_drive {

void DigitalAbsoluteEncoder::CopyFeedback(const Feedback& other)
{
    const auto* encoder = dynamic_cast<const DigitalAbsoluteEncoder*>(&other);
    // The cast alone is not enough, since the constructor accepts any type number; a rejected
    // source leaves this object untouched.
    if (!encoder || encoder == this || encoder->GetType() != kFeedbackDigitalAbsolute)
        return;
    Feedback::CopyFeedback(other);
    m_formatBits = encoder->m_formatBits;
    m_formatFlags = encoder->m_formatFlags;
    m_resolutionBits = encoder->m_resolutionBits;
    m_interpolationShift = encoder->m_interpolationShift;
}

bool DigitalAbsoluteEncoder::EqualsFeedback(const Feedback& other) const
{
    const auto* encoder = dynamic_cast<const DigitalAbsoluteEncoder*>(&other);
    return encoder && encoder->GetType() == kFeedbackDigitalAbsolute && Feedback::EqualsFeedback(other) &&
           m_formatBits == encoder->m_formatBits && m_formatFlags == encoder->m_formatFlags &&
           m_resolutionBits == encoder->m_resolutionBits && m_interpolationShift == encoder->m_interpolationShift;
}

double DigitalAbsoluteEncoder::GetLinesPerUnit() const
{
    return std::ldexp(1.0, m_resolutionBits[0]);
}

double DigitalAbsoluteEncoder::GetVelocityCountsPerUnit() const
{
    // With 32768 position counts, a shift of 2 gives 8192 and a shift of -1 gives 65536.
    return std::ldexp(GetPositionCountsPerUnit(), -m_interpolationShift);
}

double DigitalAbsoluteEncoder::GetPositionCountsPerUnit() const
{
    return GetResolution() * 4;
}

void DigitalAbsoluteEncoder::SetFormatBits(int32_t part, int32_t bits)
{
    if (!IsPart(part))
        return;
    const auto i = static_cast<std::size_t>(part);
    m_formatBits[i] = bits;
    // With 17 resolution bits, setting 13 format bits lowers the resolution to 13 as well.
    if (m_resolutionBits[i] > bits)
        m_resolutionBits[i] = bits;
    DropSensors();
}

int32_t DigitalAbsoluteEncoder::GetFormatBits(int32_t part) const
{
    return IsPart(part) ? m_formatBits[static_cast<std::size_t>(part)] : 0;
}

void DigitalAbsoluteEncoder::SetFormatFlag(int32_t part, int32_t flag)
{
    if (IsPart(part))
        m_formatFlags[static_cast<std::size_t>(part)] = flag;
}

int32_t DigitalAbsoluteEncoder::GetFormatFlag(int32_t part) const
{
    return IsPart(part) ? m_formatFlags[static_cast<std::size_t>(part)] : 0;
}

void DigitalAbsoluteEncoder::SetResolutionBits(int32_t part, int32_t bits)
{
    if (!IsPart(part))
        return;
    const auto i = static_cast<std::size_t>(part);
    m_resolutionBits[i] = bits;
    // With 17 format bits, setting 20 resolution bits raises the format to 20.
    if (m_formatBits[i] < bits)
        m_formatBits[i] = bits;
    DropSensors();
}

int32_t DigitalAbsoluteEncoder::GetResolutionBits(int32_t part) const
{
    return IsPart(part) ? m_resolutionBits[static_cast<std::size_t>(part)] : 0;
}

void DigitalAbsoluteEncoder::SetInterpolationShift(int32_t shift)
{
    // An out-of-range shift is not clamped: 17 is stored as 0, not 16.
    m_interpolationShift = shift >= -13 && shift <= 16 ? shift : 0;
    DropSensors();
}

}  // namespace qvx_drive
