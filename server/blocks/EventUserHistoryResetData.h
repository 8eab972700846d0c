#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The event history reset.
// Structure index 0x52. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CEventUserHistoryResetData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40520000;

    CEventUserHistoryResetData();
};
