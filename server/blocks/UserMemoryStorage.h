#pragma once

#include <cstdint>
#include <utility>

#include "server/params/ParameterData.h"

// One 64-byte window of the user memory (structure index 0x68, from feature
// level 36): a read brings the 64 bytes at the drive's read pointer, a write
// stores the bytes at its write pointer; each moves its pointer on by 64.
// The block has no project-file entries.
class CUserMemoryStorage : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40680000;
    static constexpr uint32_t kDataId = 0x680000;
    static constexpr uint32_t kWindowBytes = 64;

    CUserMemoryStorage();

    void SetBytes(ByteList bytes) { dataBytes = std::move(bytes); }
    ByteList GetBytes() const { return dataBytes; }

    ByteList dataBytes;  // 0x680000
};
