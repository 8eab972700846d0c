#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The COB-IDs of the receive and transmit PDOs (structure index 0x49,
// "CanOpen Commands"): one CiA 301 COB-ID word per PDO, sub-index 1 of the
// PDO's communication parameter object (0x1400 + n - 1 for RPDO n, 0x1800 +
// n - 1 for TPDO n). Bit 31 set marks the PDO not valid, bit 30 set forbids
// remote transmission. A project's COB-ID is checked against the values its
// layout accepts; each layout keeps one list that all its entries share.
class CCobIdControlParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40490000;

    CCobIdControlParameters();

    uint32_t rpdo1 = 0;            // 0x490000
    uint32_t rpdo2 = 0;            // 0x490001
    uint32_t rpdo3 = 0;            // 0x490002
    uint32_t rpdo4 = 0;            // 0x490003
    uint32_t rpdo5 = 0;            // 0x490004
    uint32_t rpdo21 = 0;           // 0x490005
    uint32_t rpdo22 = 0;           // 0x490006
    uint32_t rpdo23 = 0;           // 0x490007
    uint32_t rpdo24 = 0;           // 0x490008, the identifier the CAN link sends PVT points to
    uint32_t rpdo25 = 0x80000541;  // 0x490013
    uint32_t rpdo26 = 0x500;       // 0x490014
    uint32_t tpdo1 = 0;            // 0x490009
    uint32_t tpdo3 = 0;            // 0x49000A
    uint32_t tpdo4 = 0;            // 0x49000B
    uint32_t tpdo5 = 0;            // 0x49000C
    uint32_t tpdo21 = 0;           // 0x49000D
    uint32_t tpdo22 = 0;           // 0x49000E
    uint32_t tpdo23 = 0;           // 0x49000F
    uint32_t tpdo24 = 0;           // 0x490010
    uint32_t tpdo25 = 0;           // 0x490011
    uint32_t tpdo26 = 0;           // 0x490012
};
