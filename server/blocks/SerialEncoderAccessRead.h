#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The serial-encoder memory read results.
// Structure index 0x6A. Its values and layouts are not declared yet:
// until they are, no id of the block has a drive address.
class CSerialEncoderAccessRead : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406A0000;

    CSerialEncoderAccessRead();
};
