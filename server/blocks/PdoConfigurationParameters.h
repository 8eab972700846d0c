#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The PDO mapping block (structure index 0x4A): mapping words and
// transmission types of the receive and transmit PDOs. A mapping word is
// the CiA 301 mapping entry, object index << 16 | sub-index << 8 | length in
// bits. Its layouts follow the family levels of the firmware feature table:
// up to level 13 the block holds the mapping of the configurable TPDO 26 and
// the transmission type of every PDO of the fixed set ("CanOpen Tpdo 26
// Mapping"); at levels 14 to 16, 19 and above the mappings of RPDO 1 and
// TPDO 1 ("CanOpen Pdo Mapping"). The counts and transmission types travel
// as one byte in a 16-bit word: a member above 255 is sent as 255.
class CPdoConfigurationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404A0000;
    static constexpr uint32_t kObjectCountId = 0x4A0008;
    // Ids of the first TPDO 26 mapping word and of the per-PDO values.
    static constexpr uint32_t kFirstObjectId = 0x4A0000;
    static constexpr uint32_t kFirstTransmissionTypeId = 0x4A0009;  // to 0x4A001D
    static constexpr uint32_t kTransmissionTypeCount = 21;
    static constexpr uint32_t kTpdo1CountId = 0x4A001E;
    static constexpr uint32_t kTpdo1FirstObjectId = 0x4A001F;
    static constexpr uint32_t kRpdo1CountId = 0x4A002F;
    static constexpr uint32_t kRpdo1FirstObjectId = 0x4A0030;
    static constexpr uint32_t kTpdo26TransmissionTypeId = 0x4A0040;

    CPdoConfigurationParameters();

    uint32_t objects[8] = {};           // 0x4A0000-0x4A0007, TPDO 26 mapping words
    uint32_t objectCount = 0xFFFF0000;  // 0x4A0008, TPDO 26 number of mapped objects
    // 0x4A0009-0x4A001D by id: RPDO 1-5, RPDO 21-24, TPDO 1, 2, 3-5, 21, 22,
    // 24, 23, 25, RPDO 25, 26.
    uint32_t transmissionTypes[kTransmissionTypeCount] = {};
    uint32_t tpdo1Count = 6;  // 0x4A001E
    uint32_t tpdo1Objects[16] = {0x60410010, 0x60640020, 0x606C0020, 0x60770010, 0x20230110, 0x20100210};
    uint32_t rpdo1Count = 6;  // 0x4A002F
    uint32_t rpdo1Objects[16] = {0x60400010, 0x607A0020, 0x60FF0020, 0x60710010, 0x20010210, 0x60B20010};
    uint32_t tpdo26TransmissionType = 0;  // 0x4A0040
};
