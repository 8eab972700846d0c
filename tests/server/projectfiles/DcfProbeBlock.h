#pragma once

// A block for the device configuration export: values of every wire type
// the export knows, at and beyond their ranges, on records and simple
// objects whose indexes the export treats on their own (PDO communication
// records, the mapping record 0x1A19, the read-only object 0x20D8, an
// object of the mandatory group and one the fixed part describes). One
// layout, registered at level 1 and applied by the constructor.

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

class CDcfProbeBlock : public CParameterData {
public:
    CDcfProbeBlock();

    enum Id : uint32_t {
        kS16 = 0x7A0000,    // 0x2100 sub 1, wire 0
        kScaled,            // 0x2100 sub 2, wire 2 from a double, scale 0.5
        kS48,               // 0x2100 sub 3, wire 10
        kS64High,           // 0x2100 sub 4, wire 20 from a double
        kS64Low,            // 0x2100 sub 5, wire 20 from a double
        kU64High,           // 0x2100 sub 6, wire 21 from a double
        kU64Top,            // 0x2100 sub 7, wire 21
        kNotANumber,        // 0x2100 sub 8, wire 2 from a double
        kText,              // 0x2100 sub 9, wire 7
        kTenth,             // 0x2100 sub 10, wire 3
        kRawFloat,          // 0x2101, wire 5 (no CANopen type)
        kCobId,             // 0x1800 sub 1, wire 3
        kTransmissionType,  // 0x1800 sub 2, wire 17
        kOtherCobId,        // 0x1801 sub 1, wire 3
        kMapping,           // 0x1A19 sub 1, wire 3
        kReadOnly,          // 0x20D8, wire 1
        kS8,                // 0x2102, wire 18
        kU48,               // 0x2103, wire 11
        kLowObject,         // 0x0FF0, wire 3 (mandatory group)
        kDeviceType,        // 0x1000, wire 3 (described by the fixed part)
        kUntypedOne,        // 0x2300 sub 1, wire 1, sent whole, no type definition
        kUntypedTwo,        // 0x2300 sub 2, wire 1, sent whole, no type definition
        kS32,               // 0x2104, wire 2
        kTypeObject,        // 0x0041, wire 3 (a type definition of the fixed part)
    };

    int32_t s16 = 0;
    double scaled = 0.0;
    int64_t s48 = 0;
    double s64High = 0.0;
    double s64Low = 0.0;
    double u64High = 0.0;
    uint64_t u64Top = 0;
    double notANumber = 0.0;
    std::string text;
    uint32_t tenth = 0;
    float rawFloat = 0.0f;
    uint32_t cobId = 0;
    uint32_t transmissionType = 0;
    uint32_t otherCobId = 0;
    uint32_t mapping = 0;
    uint32_t readOnly = 0;
    int32_t s8 = 0;
    uint64_t u48 = 0;
    uint32_t lowObject = 0;
    uint32_t deviceType = 0;
    uint32_t untypedOne = 0;
    uint32_t untypedTwo = 0;
    int32_t s32 = 0;
    uint32_t typeObject = 0;
};
