#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The recovery time per drive event in milliseconds (structure index 0x30,
// "Event Handling Section"), codes 0x300000 to 0x30002E; CANopen object
// 0x2066. Indices 0x1E and 0x1F are in no layout: code reaches them only.
class CFaultRecoveryTimeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40300000;
    static constexpr uint32_t kIndexCount = 0x2F;

    CFaultRecoveryTimeData();

    // Recovery_Time_User_Digital_Input_Inhibit (0x300004), as stored.
    uint32_t GetInhibitRecoveryTime() const { return times[0x04]; }
    // Recovery_Time_User_Digital_Input_Brake (0x30000F), as stored.
    uint32_t GetBrakeRecoveryTime() const { return times[0x0F]; }

    // times[n] holds code 0x300000 + n.
    uint32_t times[kIndexCount] = {100, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
                                   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0};
};
