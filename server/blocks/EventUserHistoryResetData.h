#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The reset words of the drive's six status-history words (structure index
// 0x52, CANopen object 0x2069, section "Reset Status History Events"), from
// level 13 on.
class CEventUserHistoryResetData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40520000;

    CEventUserHistoryResetData();

    uint32_t resetActionStatus = 0x0000;      // 0x520000
    uint32_t resetDriveProtection = 0x0077;   // 0x520001
    uint32_t resetSystemProtection = 0x03FC;  // 0x520002
    uint32_t resetSystemStatus1 = 0xFFFD;     // 0x520003
    uint32_t resetSystemStatus2 = 0x1FFF;     // 0x520004
    uint32_t resetSystemStatus3 = 0x07FF;     // 0x520005
};
