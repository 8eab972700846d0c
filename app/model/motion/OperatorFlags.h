#pragma once

#include <cstdint>

namespace qvx_drive {

// The flag word of the modifying operators: bit 0 is flag A, bit 1 flag B.
class OperatorFlags {
public:
    static constexpr uint32_t kFlagA = 0;
    static constexpr uint32_t kFlagB = 1;

    // Bits from 32 on are ignored.
    void SetFlag(uint32_t bit, bool on)
    {
        if (bit >= 32)
            return;
        m_word = on ? (m_word | (1u << bit)) : (m_word & ~(1u << bit));
    }
    bool TestFlag(uint32_t bit) const { return bit < 32 && (m_word & (1u << bit)) != 0; }
    uint32_t GetFlagWord() const { return m_word; }
    void SetFlagWord(uint32_t word) { m_word = word; }
    bool operator==(const OperatorFlags&) const = default;

private:
    uint32_t m_word = 0;
};

}  // namespace qvx_drive
