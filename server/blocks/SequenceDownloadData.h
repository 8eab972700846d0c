#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// One 256-byte motion-engine storage window.
// Structure index 0x6C. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSequenceDownloadData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406C0000;

    CSequenceDownloadData();
};
