/*
 * Compares and copies the settings of the encoder emulation output and rounds its index position
 * and output counts. The index position is rounded with the divide amount held at that moment, so
 * the divide amount must be set first; changing it later does not round again.
 */
#include "app/model/EmulatedEncoder.h"

namespace qvx_drive {

namespace {

// (value + step / 2) with the bits of step - 1 cleared, in unsigned arithmetic
// so that no value overflows.
int32_t RoundToStep(int32_t value, uint32_t step)
{
    // The mask works only for a step that is a power of two. With step 4, 5 becomes 7 and then 4,
    // while 6 becomes 8 and stays 8.
    const uint32_t rounded = (static_cast<uint32_t>(value) + step / 2) & ~(step - 1);
    return static_cast<int32_t>(rounded);
}

}  // namespace

bool EmulatedEncoder::Equals(const Device& other) const
{
    const auto* encoder = dynamic_cast<const EmulatedEncoder*>(&other);
    return encoder && m_mode == encoder->m_mode && m_divideAmount == encoder->m_divideAmount &&
           m_indexPosition == encoder->m_indexPosition && m_countsPerIndex == encoder->m_countsPerIndex;
}

void EmulatedEncoder::AssignFrom(const Device& other)
{
    const auto* encoder = dynamic_cast<const EmulatedEncoder*>(&other);
    if (!encoder || encoder == this)
        return;
    m_mode = encoder->m_mode;
    m_divideAmount = encoder->m_divideAmount;
    m_indexPosition = encoder->m_indexPosition;
    m_countsPerIndex = encoder->m_countsPerIndex;
}

void EmulatedEncoder::SetIndexPosition(int32_t position)
{
    m_indexPosition = RoundToStep(position, 4u * static_cast<uint32_t>(m_divideAmount));
}

void EmulatedEncoder::SetOutputCounts(int32_t counts)
{
    m_countsPerIndex = RoundToStep(counts, 4u);
}

}  // namespace qvx_drive
