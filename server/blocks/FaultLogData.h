#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The fault log records (structure index 0x3A, CANopen object 0x209C):
// seven records of sixteen words, codes 0x3A0000 to 0x3A006F, record r being
// codes 0x3A0000 + 16r to 0x3A0000 + 16r + 15. Word 0 of a record is its
// header (0xFFFF: empty), words 1 to 15 five items of a 32-bit time (low
// half first) and a value. Up to level 2 the drive serves all seven records
// at once; from level 3 on one record per read, in record 0's codes. No
// project keys.
class CFaultLogData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x403A0000;
    static constexpr uint32_t kFirstId = 0x3A0000;
    static constexpr uint32_t kRecordCount = 7;
    static constexpr uint32_t kRecordWords = 16;
    static constexpr uint32_t kWordCount = kRecordCount * kRecordWords;

    CFaultLogData();

    // words[n] holds code 0x3A0000 + n.
    uint32_t words[kWordCount] = {};
};
