#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's live status words (structure index 0x0D): bridge, protection
// and system status, read-only. The seventh word moved from 0x0D0006 to
// 0x0D0007 with feature level 50.
class CStatusData : public CParameterData {
public:
    CStatusData();

    uint32_t driveBridgeStatus = 0;       // 0x0D0000
    uint32_t driveProtectionStatus = 0;   // 0x0D0001
    uint32_t systemProtectionStatus = 0;  // 0x0D0002
    uint32_t driveSystemStatus1 = 0;      // 0x0D0003
    uint32_t driveSystemStatus2 = 0;      // 0x0D0004
    uint32_t driveSystemStatus3 = 0;      // 0x0D0005
    uint32_t seventhStatusWord = 0;       // 0x0D0007, from level 50
    uint32_t seventhStatusWordOld = 0;    // 0x0D0006, levels 48 and 49
};
