#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The time-out window per drive event in milliseconds (structure index 0x31,
// "Event Handling Section"), codes 0x310000 to 0x310028; CANopen object
// 0x2067.
class CFaultElapsedTimeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40310000;
    static constexpr uint32_t kIndexCount = 0x29;

    CFaultElapsedTimeData();

    // Time-out_Window_User_Digital_Input_Inhibit (0x310002), as stored.
    uint32_t GetInhibitTimeoutWindow() const { return windows[0x02]; }
    // Time-out_Window_User_Digital_Input_Dynamic_Brake (0x31000B), as stored.
    uint32_t GetDynamicBrakeTimeoutWindow() const { return windows[0x0B]; }

    // windows[n] holds code 0x310000 + n.
    uint32_t windows[kIndexCount] = {25, 1,  10, 10, 10, 100, 10000, 50, 50, 50, 50, 50, 0, 100,
                                     10, 10, 10, 10, 10, 10,  0,     0,  0,  0,  0,  0,  0, 10,
                                     10, 10, 10, 10, 10, 10,  10,    10, 0,  0,  10, 50, 0};
};
