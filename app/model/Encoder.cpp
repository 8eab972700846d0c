/*
 * Adds the incremental encoder's own settings to the feedback base and derives its counts per unit
 * from the lines. The interpolation shift enters the position counts but not the velocity counts.
 */
#include "app/model/Encoder.h"

#include <cmath>

namespace qvx_drive {

void Encoder::UpdateUsedSignals()
{
    const ControlSignal* input = GetOwnSignal();
    if (input)
        SetSignalUsed(kSignalIndexInput, input->GetIndex(), m_indexCount != 0);
}

void Encoder::CopyFeedback(const Feedback& other)
{
    const auto* encoder = dynamic_cast<const Encoder*>(&other);
    // The cast alone would let encoders of different types through, so the type is compared too.
    if (!encoder || encoder == this || encoder->GetType() != GetType())
        return;
    Feedback::CopyFeedback(other);
    m_polarity = encoder->m_polarity;
    m_spare = encoder->m_spare;
    m_interpolationShift = encoder->m_interpolationShift;
    m_stepsPerSinePeriod = encoder->m_stepsPerSinePeriod;
    m_indexCount = encoder->m_indexCount;
}

bool Encoder::EqualsFeedback(const Feedback& other) const
{
    const auto* encoder = dynamic_cast<const Encoder*>(&other);
    return encoder && encoder->GetType() == GetType() && Feedback::EqualsFeedback(other) &&
           m_polarity == encoder->m_polarity && m_spare == encoder->m_spare &&
           m_interpolationShift == encoder->m_interpolationShift &&
           m_stepsPerSinePeriod == encoder->m_stepsPerSinePeriod && m_indexCount == encoder->m_indexCount;
}

double Encoder::GetVelocityCountsPerUnit() const
{
    return GetLinesPerUnit() * 4;
}

double Encoder::GetPositionCountsPerUnit() const
{
    // ldexp multiplies by a power of two: 1000 lines give 4000 velocity counts, and a shift of 3
    // makes that 32000.
    return std::ldexp(GetVelocityCountsPerUnit(), m_interpolationShift);
}

void Encoder::SetInterpolationShift(int32_t shift)
{
    m_interpolationShift = shift >= 0 && shift <= 16 ? shift : 0;
    // Position counts per unit change with the shift, so the sensors are dropped once it is
    // stored.
    DropSensors();
}

}  // namespace qvx_drive
