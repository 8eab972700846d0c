#pragma once

#include <cstdint>
#include <string>

// The power-board ratings and board names a project carries ("Drive
// Configuration Parameters"), compared with the connected drive's power
// board when a project is checked.
struct DriveConfigurationHeader {
    uint32_t ratedPeakCurrent = 0;             // Rated_Peak_Current
    uint32_t ratedContinuousCurrent = 0;       // Rated_Continuous_Current
    uint32_t busOverVoltage = 0;               // Bus_Over_Voltage
    uint32_t busUnderVoltage = 0;              // Bus_Under_Voltage
    uint32_t maxSwitchingFrequency = 0;        // Max_Switching_Freq
    uint32_t ratedShuntPower = 0;              // Rated_Shunt_Power
    uint32_t internalShuntResistance = 0;      // Internal_Shunt_Resistance
    uint32_t internalShuntInductance = 0;      // Internal_Shunt_Inductance
    uint32_t maxShuntFrequency = 0;            // Max_Shunt_Freq
    uint8_t externalShunt = 0;                 // bit 1 of Shunt_Configuration
    uint32_t internalShuntMaxContCurrent = 0;  // Internal_Shunt_Max_Cont_Current
    uint32_t furtherWords[4] = {};
    std::string controlBoardName;  // Controlboard
    std::string powerBoardName;    // Powerboard
};
