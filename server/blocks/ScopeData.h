#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The oscilloscope recording set-up (structure index 0x06, object 0x20B1,
// "Scope Data Section"): trace mode, trigger selector, threshold and counts,
// the skip counts, the buffer size and the eight channel selectors, one
// layout from level 1 on. A selector holds a signal number (the drive takes
// a 32-bit signal as two consecutive selectors).
class CScopeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40060000;
    static constexpr uint32_t kTraceModeId = 0x60000;
    static constexpr uint32_t kTriggerSelectorId = 0x60001;
    static constexpr uint32_t kTriggerThresholdId = 0x60002;
    static constexpr uint32_t kFirstSelectorId = 0x60008;
    static constexpr uint32_t kSelectorCount = 8;

    CScopeData();

    uint32_t traceMode = 3;                                       // 0x60000, Trace_Mode
    uint32_t triggerSelector = 10;                                // 0x60001, Trigger_Selector
    int32_t triggerThreshold = 0;                                 // 0x60002, Trigger_Threshold
    uint32_t triggerCount = 0;                                    // 0x60003, Trigger_Count
    uint32_t postTriggerCount = 100;                              // 0x60004, Post_Trigger_Count
    uint32_t initialSkipCount = 0;                                // 0x60005, Initial_Skip_count
    uint32_t skipCount = 100;                                     // 0x60006, Skip_Count
    uint32_t bufferSize = 200;                                    // 0x60007, Buffer_Size
    uint32_t parameterSelectors[8] = {10, 12, 0, 0, 0, 0, 0, 0};  // 0x60008..0x6000F, Parameter_1_Selector..
};
