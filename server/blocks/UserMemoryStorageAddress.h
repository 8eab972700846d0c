#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The user memory's read and write pointers (structure index 0x67, from
// feature level 36), byte addresses into the drive's file storage area. A
// write of the write pointer carries the read pointer in front of it, so
// it sets both. The block has no project-file entries.
class CUserMemoryStorageAddress : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40670000;
    static constexpr uint32_t kReadPointerId = 0x670000;
    static constexpr uint32_t kWritePointerId = 0x670001;

    CUserMemoryStorageAddress();

    uint32_t readPointer = 0;   // 0x670000
    uint32_t writePointer = 0;  // 0x670001
};
