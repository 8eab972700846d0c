#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The serial-encoder memory write command.
// Structure index 0x69. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSerialEncoderAccessWrite : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40690000;

    CSerialEncoderAccessWrite();
};
