#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The action code per drive event (structure index 0x28, "Event Handling
// Section"): what the drive does when the event occurs. Codes 0x280000 to
// 0x280039; index 0x0C has no member. CANopen object 0x2065. Indices 0x0B
// and 0x0D to 0x0F are in no layout: code reaches them only.
class CFaultHandlerParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40280000;
    static constexpr uint32_t kIndexCount = 0x3A;

    CFaultHandlerParamData();

    // True when a member other than 0x28000D holds action code 8, 9, 10 or
    // 11, whether or not the active layout carries it.
    bool UsesExtendedEventActions() const;

    // actions[n] holds code 0x280000 + n; actions[0x0C] belongs to no code.
    uint32_t actions[kIndexCount] = {1, 0, 1, 1,  2, 3, 0, 0, 0, 0, 0, 0, 0, 5, 4, 4,  // 0x00..0x0F
                                     1, 1, 0, 0,  0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0,  // 0x10..0x1F
                                     0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,  // 0x20..0x2F
                                     1, 4, 4, 15, 2, 3, 1, 1, 4, 1};                   // 0x30..0x39
};
