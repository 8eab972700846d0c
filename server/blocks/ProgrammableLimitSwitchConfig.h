#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The programmable limit switches (structure index 0x7A, "Programmable
// limit Switch", from level 53): the configuration word (followed position
// signal and mode), the rollover count, and for each of two pulse
// generators a configuration word, the lower and upper edges, the repeat
// delta and the pulse width. The configuration words also have an id for
// each of their fields; the words alone travel and go into project files.
class CProgrammableLimitSwitchConfig : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x407A0000;

    CProgrammableLimitSwitchConfig();

    uint32_t configuration = 0;             // 0x7A0000 word, 0x7A0001-0x7A0003 fields
    int32_t rolloverPositionCount = 20000;  // 0x7A0004
    uint32_t pulseOneConfig = 0;            // 0x7A0005 word, 0x7A0006-0x7A000C fields
    int32_t pulseOneLowerPosition = 1000;   // 0x7A000D
    int32_t pulseOneUpperPosition = 1750;   // 0x7A000E
    int32_t pulseOneRepeatDelta = 3000;     // 0x7A000F
    uint32_t pulseOneWidth = 10;            // 0x7A0010
    uint32_t pulseTwoConfig = 0;            // 0x7A0011 word, 0x7A0012-0x7A0018 fields
    int32_t pulseTwoLowerPosition = 2000;   // 0x7A0019
    int32_t pulseTwoUpperPosition = 2500;   // 0x7A001A
    int32_t pulseTwoRepeatDelta = 2000;     // 0x7A001B
    uint32_t pulseTwoWidth = 10;            // 0x7A001C
};
