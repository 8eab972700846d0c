#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The settings of the set-up software the drive keeps (structure index 0x24,
// "Software Parameters Section").
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredSetupSoftwareData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40240000;

    CStoredSetupSoftwareData();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // A copy of the auxiliary encoder's label.
    std::string GetAuxEncoderLabel() const { return auxEncoderLabel; }

    float nominalBusVoltage = 350.5f;  // 0x240000, nominal_bus_voltage
    uint32_t feedbackAvailability = 0;       // 0x240005, Feedback_Availability
    uint32_t auxEncoderPresent = 0;          // 0x240022, AuxEncoderPresent
    std::string auxEncoderLabel = "Lines / Rev";  // 0x240025, AuxEncoderLabel
    uint32_t orvaneOption = 0;               // 0x240029, Orvane_Option
    // Gain_Config_Switch_State_Word (0x24002E, the whole word); bit 2 is
    // the brake control switch. Its bit ids come with the layouts.
    uint32_t gainConfigSwitchStateWord = 0;
};
