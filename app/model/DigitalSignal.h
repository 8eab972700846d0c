#pragma once

#include "app/model/ControlSignal.h"
#include "app/model/PinAssignment.h"

#include <cstdint>
#include <vector>

namespace qvx_drive {

// A signal that occupies digital pins. It has a fixed number of assignment
// slots, each holding one alternative wiring once it is defined; a slot that
// was never set takes no part in the checks.
class DigitalSignal : public ControlSignal {
public:
    // Most slots any signal kind needs; a larger count is refused.
    static constexpr uint32_t kMaxAssignments = 16;

    ~DigitalSignal() override = default;

    // Creates count zeroed, undefined slots when the signal has none yet; a
    // signal that has slots keeps them.
    void AllocateAssignments(uint32_t count);
    uint32_t GetAssignmentCount() const { return static_cast<uint32_t>(m_assignments.size()); }

    // Stores the wiring in the slot and marks it defined; a slot outside the
    // signal's slots is ignored.
    void SetAssignment(int slot, uint32_t inputMask, uint32_t outputMask, uint32_t sharedResource, uint32_t settingA,
                       uint32_t settingB);
    virtual bool IsAssignmentDefined(int slot) const;
    // The slot's wiring (defined or not), null outside the signal's slots.
    const PinAssignment* GetAssignment(int slot) const;

    // The lowest defined slot that uses digital input `input` (0 to 15), -1
    // when none does or the input is outside 0 to 15.
    int FindAssignmentUsingInput(int input) const;
    // The inputs of all defined slots.
    uint32_t GetUsedInputs() const;
    // Exactly two inputs are used (the two-channel inputs need both).
    bool UsesTwoInputs() const;

    // The slot is defined and compatible with every other slot of this signal.
    bool IsAssignmentExclusive(int slot) const;
    // Every defined slot of this signal is compatible with every defined slot
    // of the other.
    bool IsCompatibleWith(const DigitalSignal& other) const;

protected:
    DigitalSignal(int32_t kind, int32_t index);

private:
    bool HasSlot(int slot) const { return slot >= 0 && static_cast<uint32_t>(slot) < GetAssignmentCount(); }

    std::vector<PinAssignment> m_assignments;
    std::vector<uint8_t> m_defined;  // one per slot: 1 when defined
};

}  // namespace qvx_drive
