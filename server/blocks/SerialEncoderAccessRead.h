#pragma once

#include <cstddef>
#include <cstdint>

#include "server/params/ParameterData.h"

// The serial encoder's answer to the last command (structure index 0x6A,
// read-only): status (0 busy, 1 done, bit 15 an error), the number of words
// it returned and up to nine data words. Levels 38 and 45 carry three data
// words, levels 44 and 52 on all nine; level 37 has the status only and no
// address for the block.
class CSerialEncoderAccessRead : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406A0000;
    static constexpr uint32_t kStatusId = 0x6A0000;
    static constexpr uint32_t kFirstDataWordId = 0x6A0002;
    static constexpr std::size_t kDataWords = 9;

    CSerialEncoderAccessRead();

    // Copies data words 1 to 9 in order, the low 16 bits of each, into
    // `words`: at most `count` and at most 9; the number copied.
    std::size_t GetReadWords(uint16_t* words, std::size_t count) const;

    uint32_t status = 0;                  // 0x6A0000
    uint32_t wordCount = 0;               // 0x6A0001
    uint32_t dataWords[kDataWords] = {};  // 0x6A0002 + k
};
