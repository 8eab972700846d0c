/*
 * Keeps the possible pin wirings of a digital signal in numbered slots and answers which inputs
 * they use and whether they can coexist with others. AllocateAssignments has to run first, since
 * SetAssignment ignores slots that do not exist; a slot counts as defined only after SetAssignment
 * has filled it.
 */
#include "app/model/DigitalSignal.h"

#include <bit>

namespace qvx_drive {

namespace {

constexpr int kDigitalInputCount = 16;

}  // namespace

DigitalSignal::DigitalSignal(int32_t kind, int32_t index) : ControlSignal(kind, index) {}

void DigitalSignal::AllocateAssignments(uint32_t count)
{
    // Once slots exist, a later call changes nothing, so wirings already set are not wiped; a
    // count above kMaxAssignments allocates nothing.
    if (!m_assignments.empty() || count > kMaxAssignments)
        return;
    m_assignments.assign(count, PinAssignment{});
    // Tracked apart from the masks, so that a slot set to all zeros still counts as defined.
    m_defined.assign(count, 0);
}

void DigitalSignal::SetAssignment(int slot, uint32_t inputMask, uint32_t outputMask, uint32_t sharedResource,
                                  uint32_t settingA, uint32_t settingB)
{
    if (!HasSlot(slot))
        return;
    m_assignments[static_cast<std::size_t>(slot)] =
        PinAssignment{inputMask, outputMask, sharedResource, settingA, settingB};
    m_defined[static_cast<std::size_t>(slot)] = 1;
}

bool DigitalSignal::IsAssignmentDefined(int slot) const
{
    return HasSlot(slot) && m_defined[static_cast<std::size_t>(slot)] != 0;
}

const PinAssignment* DigitalSignal::GetAssignment(int slot) const
{
    return HasSlot(slot) ? &m_assignments[static_cast<std::size_t>(slot)] : nullptr;
}

int DigitalSignal::FindAssignmentUsingInput(int input) const
{
    if (input < 0 || input >= kDigitalInputCount)
        return -1;
    const uint32_t bit = 1u << input;
    for (int slot = 0; HasSlot(slot); ++slot) {
        if (IsAssignmentDefined(slot) && (m_assignments[static_cast<std::size_t>(slot)].inputMask & bit) != 0)
            return slot;
    }
    return -1;
}

uint32_t DigitalSignal::GetUsedInputs() const
{
    uint32_t used = 0;
    for (int slot = 0; HasSlot(slot); ++slot) {
        if (IsAssignmentDefined(slot))
            used |= m_assignments[static_cast<std::size_t>(slot)].inputMask;
    }
    return used;
}

bool DigitalSignal::UsesTwoInputs() const
{
    // The inputs of the defined slots are combined first: masks 0x1 and 0x2 in two slots count as
    // two inputs, but 0x1 in both counts as one.
    return std::popcount(GetUsedInputs()) == 2;
}

bool DigitalSignal::IsAssignmentExclusive(int slot) const
{
    if (!IsAssignmentDefined(slot))
        return false;
    const PinAssignment& own = m_assignments[static_cast<std::size_t>(slot)];
    for (int otherSlot = 0; HasSlot(otherSlot); ++otherSlot) {
        if (otherSlot != slot && !PinAssignmentsCompatible(own, m_assignments[static_cast<std::size_t>(otherSlot)]))
            return false;
    }
    return true;
}

// Every defined slot here is checked against every defined slot of the other, and one incompatible
// pair is enough for false. A signal with no defined slot is compatible with any other.
bool DigitalSignal::IsCompatibleWith(const DigitalSignal& other) const
{
    for (int slot = 0; HasSlot(slot); ++slot) {
        if (!IsAssignmentDefined(slot))
            continue;
        for (int otherSlot = 0; otherSlot < static_cast<int>(other.GetAssignmentCount()); ++otherSlot) {
            if (other.IsAssignmentDefined(otherSlot) &&
                !PinAssignmentsCompatible(m_assignments[static_cast<std::size_t>(slot)],
                                          *other.GetAssignment(otherSlot)))
                return false;
        }
    }
    return true;
}

}  // namespace qvx_drive
