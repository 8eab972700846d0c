#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PDO mapping block (structure index 0x4A): mapping words and
// transmission types of the receive and transmit PDOs. Its layouts follow
// the family levels of the firmware feature table. Only the object count of
// TPDO 26 is declared yet, without a layout: no id has a drive address.
class CPdoConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404A0000;
    static constexpr uint32_t kObjectCountId = 0x4A0008;

    CPdoConfigurationParameters();

    uint32_t objectCount = 0xFFFF0000;  // 0x4A0008, Object_Count
};
