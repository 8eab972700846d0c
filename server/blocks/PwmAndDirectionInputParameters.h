#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PWM-and-direction command input (structure index 0x57, "Pwm And
// Direction Input Parameters"): the configuration word, and the offset and
// scale factor that turn the PWM signal into a command. Levels 31 to 47
// have one pair per control mode, level 48 on two configuration pairs; the
// pair of configuration 0 is the custom-mode pair, under other ids.
class CPwmAndDirectionInputParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40570000;

    CPwmAndDirectionInputParameters();

    uint32_t configuration = 0;            // 0x570000, Pwm_And_Direction_Configuration
    double offsetCustomMode = 0.0;         // 0x570001 and 0x570009 (configuration 0)
    int32_t scaleFactorCustomMode = 0;     // 0x570002 and 0x57000A (configuration 0)
    double offsetTorqueMode = 0.0;         // 0x570003
    double scaleFactorTorqueMode = 0.0;    // 0x570004
    double offsetVelocityMode = 0.0;       // 0x570005
    double scaleFactorVelocityMode = 0.0;  // 0x570006
    double offsetPositionMode = 0.0;       // 0x570007
    int32_t scaleFactorPositionMode = 0;   // 0x570008
    double offsetConfig1 = 0.0;            // 0x57000B
    int32_t scaleFactorConfig1 = 0;        // 0x57000C
};
