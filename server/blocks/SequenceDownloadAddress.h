#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The byte offset of the next 256-byte window of the motion-engine storage
// (structure index 0x6B, from feature level 47).
class CSequenceDownloadAddress : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406B0000;
    static constexpr uint32_t kAddressId = 0x6B0000;

    CSequenceDownloadAddress();

    uint32_t address = 0;  // 0x6B0000
};
