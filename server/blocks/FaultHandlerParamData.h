#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The action code per drive event (structure index 0x28, "Event Handling
// Section"): what the drive does when the event occurs. Codes 0x280000 to
// 0x280039; index 0x0C has no member. The values are declared, their
// layouts, defaults and accepted lists are not yet.
class CFaultHandlerParamData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40280000;
    static constexpr uint32_t kIndexCount = 0x3A;

    CFaultHandlerParamData();

    // True when a member other than 0x28000D holds action code 8, 9, 10 or
    // 11, whether or not the active layout carries it.
    bool UsesExtendedEventActions() const;

    // actions[n] holds code 0x280000 + n; actions[0x0C] belongs to no code.
    uint32_t actions[kIndexCount] = {};
};
