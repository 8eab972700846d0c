#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The change events that trigger transmit PDOs (structure index 0x4B,
// "TPDO Change"): a value-changed event, two bit-changed events and a
// value-reached event. An observed object is held as index << 8 | sub-index;
// the assigned sets are TpdoAssigned bits. Its layouts follow the family
// levels of the firmware feature table.
class CPdoChangeParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404B0000;

    CPdoChangeParameters();

    uint32_t objectId = 0;                   // 0x4B0000, object 0x2130
    uint32_t deltaValue = 0;                 // 0x4B0001, object 0x2131
    uint32_t assignedTpdo = 0;               // 0x4B0002, object 0x2132
    uint32_t bitChange1ObjectId = 0;         // 0x4B0003, object 0x2140
    uint32_t bitChange1BitMask = 0;          // 0x4B0004, object 0x2141
    uint32_t bitChange1AssignedTpdos = 0;    // 0x4B0005, object 0x2142
    uint32_t bitChange2ObjectId = 0;         // 0x4B0006, object 0x2144
    uint32_t bitChange2BitMask = 0;          // 0x4B0007, object 0x2145
    uint32_t bitChange2AssignedTpdos = 0;    // 0x4B0008, object 0x2146
    uint32_t valueReachedObjectId = 0;       // 0x4B0009, object 0x2150
    uint32_t valueReachedThreshold = 0;      // 0x4B000A, object 0x2151
    uint32_t valueReachedAssignedTpdos = 0;  // 0x4B000B, object 0x2152
    uint32_t valueReachedDirection = 0;      // 0x4B000C, object 0x2153 (16 bits on the wire)
};
