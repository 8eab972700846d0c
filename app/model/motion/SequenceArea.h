#pragma once

#include "app/model/motion/Sequence.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvx_drive {

// One area of the motion cache: up to sixteen numbered sequences and, for
// the program area, two breakpoint slots.
class SequenceArea {
public:
    static constexpr int kSequenceCount = 16;
    static constexpr int kBreakpointSlots = 2;
    // Only the program's area has breakpoints.
    static constexpr int kBreakpointArea = 1;

    explicit SequenceArea(int index) : m_index(index) {}
    SequenceArea(const SequenceArea&) = delete;
    SequenceArea& operator=(const SequenceArea&) = delete;

    int GetIndex() const { return m_index; }
    // The sequence with the number, made empty on first access; null
    // outside 0 to 15.
    Sequence* GetSequence(int number);
    // The sequence when it exists; never creates.
    Sequence* FindSequence(int number) const;
    // The sequences in the order they were made.
    int GetSequenceCount() const { return static_cast<int>(m_sequences.size()); }
    Sequence* GetSequenceAt(int position) const;

    void ClearBreakpoints();
    // Reuses the slot of this sequence number and step, else takes the
    // first slot not set; false when neither exists or in the index area.
    bool SetBreakpoint(int sequenceNumber, Step* step, int value);
    // The set flag of the first slot holding the step; false when none does.
    bool FindBreakpoint(const Step* step) const;
    // Every slot holding the step is no longer set.
    void ClearBreakpointAt(const Step* step);
    // False (and a null step) for a slot above 1 or one not set.
    bool GetBreakpoint(int slot, int* sequenceNumber, Step** step) const;
    // The zero-based position of a set slot's step in its sequence; frees
    // the slot and answers false when the sequence or step is gone.
    bool GetBreakpointPosition(int slot, int* sequenceNumber, int* stepIndex);

private:
    struct Breakpoint {
        bool set = false;
        uint8_t value = 0;
        int sequenceNumber = 0;
        Step* step = nullptr;
        bool used = false;  // the slot has held a breakpoint
    };

    int m_index;
    std::vector<std::unique_ptr<Sequence>> m_sequences;
    std::array<Breakpoint, kBreakpointSlots> m_breakpoints{};
};

}  // namespace qvx_drive
