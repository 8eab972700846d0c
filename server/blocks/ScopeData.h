#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The oscilloscope recording set-up (trace mode, trigger, counts,
// channel selectors).
// Structure index 0x06. Only the selectors are declared yet, without a
// layout: no id of the block has a drive address. A selector holds a signal
// code in each of its two low bytes.
class CScopeData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40060000;

    CScopeData();

    uint32_t triggerSelector = 10;                         // 0x60001, Trigger_Selector
    uint32_t parameterSelectors[8] = {10, 12, 0, 0, 0, 0, 0, 0};  // 0x60008..0x6000F, Parameter_1_Selector..
};
