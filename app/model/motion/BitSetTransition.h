#pragma once

#include "app/model/motion/BitSetOperator.h"

namespace qvx_drive {

// Waits for a transition of the masked bits, one of four kinds (0 to 3).
class BitSetTransition : public BitSetOperator {
public:
    BitSetTransition() : BitSetOperator(1, 0, 3) {}

    uint16_t GetWord() const { return m_word; }
    void SetWord(uint16_t word) { m_word = word; }
    uint8_t GetByte() const { return m_byte; }
    void SetByte(uint8_t value) { m_byte = value; }

private:
    uint16_t m_word = 0;
    uint8_t m_byte = 0;
};

}  // namespace qvx_drive
