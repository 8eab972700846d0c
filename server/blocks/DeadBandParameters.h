#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The deadband settings (structure index 0x53, object 0x203D, "DeadBand
// Section"), from feature level 20: sets of three values T (0 or 1), W and
// S. Four numbered sets up to level 47, two configurations from level 48;
// configuration 0 is the storage of set 1.
class CDeadBandParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40530000;

    CDeadBandParameters();

    int32_t t1 = 0;        // 0x530000 T1, 0x53000C T_config0
    int32_t w1 = 0;        // 0x530001 W1, 0x53000D W_Config0
    int32_t s1 = 0;        // 0x530002 S1, 0x53000E S_Config0
    int32_t tConfig1 = 0;  // 0x53000F T_Config1
    int32_t wConfig1 = 0;  // 0x530010 W_Config1
    int32_t sConfig1 = 0;  // 0x530011 S_Config1
    int32_t t2 = 0;        // 0x530003
    int32_t w2 = 0;        // 0x530004
    int32_t s2 = 0;        // 0x530005
    int32_t t3 = 0;        // 0x530006
    int32_t w3 = 0;        // 0x530007
    int32_t s3 = 0;        // 0x530008
    int32_t t4 = 0;        // 0x530009
    int32_t w4 = 0;        // 0x53000A
    int32_t s4 = 0;        // 0x53000B
};
