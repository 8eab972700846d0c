#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive status history.
// Structure index 0x27. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CDriveStatusHistoryData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40270000;

    CDriveStatusHistoryData();
};
