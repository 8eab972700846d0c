#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The CANopen commands: PVT points on the CAN link, status word and
// network management. Its parameters are addressed one by one (no block id).
// Structure index 0x4D. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CCanOpenCommands : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0;

    CCanOpenCommands();
};
