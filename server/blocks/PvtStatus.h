#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PVT status of the drive (structure index 0x43, read-only): its status
// word, the points its buffer holds and, from level 4, the sequence number
// a new stream starts with.
class CPvtStatus : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40430000;

    CPvtStatus();

    uint32_t statusWord = 0;          // 0x430000
    uint32_t pointsInBuffer = 0;      // 0x430001
    uint32_t nextSequenceNumber = 0;  // 0x430002
};
