/*
 * Creates an area's sequences on demand and tracks breakpoints in a fixed set of slots. Sequences
 * sit in creation order, so a number is found by linear search and is not a position. A breakpoint
 * names its step by a pointer it does not own. Clearing drops just the set flag and leaves the
 * rest of the slot, which lets a later SetBreakpoint find the same slot again.
 */
#include "app/model/motion/SequenceArea.h"

namespace qvx_drive {

Sequence* SequenceArea::FindSequence(int number) const
{
    for (const auto& sequence : m_sequences) {
        if (sequence->GetNumber() == number)
            return sequence.get();
    }
    return nullptr;
}

Sequence* SequenceArea::GetSequenceAt(int position) const
{
    return position >= 0 && position < GetSequenceCount() ? m_sequences[static_cast<std::size_t>(position)].get()
                                                          : nullptr;
}

Sequence* SequenceArea::GetSequence(int number)
{
    if (number < 0 || number >= kSequenceCount)
        return nullptr;
    if (Sequence* existing = FindSequence(number))
        return existing;
    // The vector owns pointers, so a Sequence handed out earlier keeps its address when the vector
    // grows.
    m_sequences.push_back(std::make_unique<Sequence>(m_index, number));
    return m_sequences.back().get();
}

void SequenceArea::ClearBreakpoints()
{
    for (Breakpoint& slot : m_breakpoints)
        slot.set = false;
}

bool SequenceArea::SetBreakpoint(int sequenceNumber, Step* step, int value)
{
    if (m_index != kBreakpointArea)
        return false;
    Breakpoint* chosen = nullptr;
    // Cleared slots match too: setting a breakpoint again on the step in slot 1 reuses slot 1 even
    // when slot 0 is free, so the pair never fills both slots.
    for (Breakpoint& slot : m_breakpoints) {
        if (slot.used && slot.sequenceNumber == sequenceNumber && slot.step == step) {
            chosen = &slot;
            break;
        }
    }
    if (!chosen) {
        for (Breakpoint& slot : m_breakpoints) {
            if (!slot.set) {
                chosen = &slot;
                break;
            }
        }
    }
    if (!chosen)
        return false;
    *chosen = Breakpoint{true, static_cast<uint8_t>(value), sequenceNumber, step, true};
    return true;
}

bool SequenceArea::FindBreakpoint(const Step* step) const
{
    for (const Breakpoint& slot : m_breakpoints) {
        if (slot.used && slot.step == step)
            return slot.set;
    }
    return false;
}

void SequenceArea::ClearBreakpointAt(const Step* step)
{
    for (Breakpoint& slot : m_breakpoints) {
        if (slot.used && slot.step == step)
            slot.set = false;
    }
}

bool SequenceArea::GetBreakpoint(int slot, int* sequenceNumber, Step** step) const
{
    // The range test must come before the array access. On failure the sequence number is left
    // untouched.
    if (slot < 0 || slot >= kBreakpointSlots || !m_breakpoints[static_cast<std::size_t>(slot)].set) {
        if (step)
            *step = nullptr;
        return false;
    }
    const Breakpoint& breakpoint = m_breakpoints[static_cast<std::size_t>(slot)];
    if (sequenceNumber)
        *sequenceNumber = breakpoint.sequenceNumber;
    if (step)
        *step = breakpoint.step;
    return true;
}

bool SequenceArea::GetBreakpointPosition(int slot, int* sequenceNumber, int* stepIndex)
{
    if (slot < 0 || slot >= kBreakpointSlots)
        return false;
    Breakpoint& breakpoint = m_breakpoints[static_cast<std::size_t>(slot)];
    if (!breakpoint.set)
        return false;
    const Sequence* sequence = FindSequence(breakpoint.sequenceNumber);
    // IndexOf compares addresses without reading through the stored pointer, so this works even
    // after the step was deleted.
    const int index = sequence ? sequence->IndexOf(breakpoint.step) : -1;
    if (index < 0) {
        breakpoint.set = false;
        return false;
    }
    if (sequenceNumber)
        *sequenceNumber = breakpoint.sequenceNumber;
    if (stepIndex)
        *stepIndex = index;
    return true;
}

}  // namespace qvx_drive
