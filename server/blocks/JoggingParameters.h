#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The jogging settings (structure index 0x74, drive object 0x203E, section
// "Jog Parameters"): the four jog speeds, the acceleration and deceleration
// as signed 32-bit numbers with the scale 2^-16. At levels 49 to 51 the
// drive knows speeds 0 and 1 (sub-indices 1 and 2) and the acceleration and
// deceleration (3 and 4); from level 52 the acceleration and deceleration
// come first and all four speeds follow. The jerk has no drive address and
// no key at any level: it keeps its value unless set through the store.
class CJoggingParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40740000;
    static constexpr uint32_t kJerkId = 0x740004;

    CJoggingParameters();
    ~CJoggingParameters() override;

    double jog0Speed = 0.1;             // 0x740000
    double jog1Speed = 0.2;             // 0x740001
    double maximumAcceleration = 0.01;  // 0x740002
    double maximumDeceleration = 0.02;  // 0x740003
    double jerk = 0.03;                 // 0x740004
    double jog2Speed = 0.3;             // 0x740005
    double jog3Speed = 0.4;             // 0x740006
};
