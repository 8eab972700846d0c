#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The CANopen settings (structure index 0x47, "CanOpen Mode Of Operation"):
// CiA 402 targets and mode of operation, node guarding, the interpolation
// period. Its layouts follow the family levels of the firmware feature
// table. Only the node id and the CAN options word are declared yet, without
// a layout: no id has a drive address.
class CCanOpenParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40470000;
    static constexpr uint32_t kNodeIdId = 0x470007;

    CCanOpenParameters();

    uint32_t nodeId = 1;  // 0x470007, CiA 301 object 0x100B
    uint32_t canOptions = 0;  // 0x47000B and 0x47000C, Can_Options
};
