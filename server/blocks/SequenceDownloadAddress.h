#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The offset of the next motion-engine storage window.
// Structure index 0x6B. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSequenceDownloadAddress : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406B0000;

    CSequenceDownloadAddress();
};
