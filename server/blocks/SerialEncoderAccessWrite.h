#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// A command to the serial encoder attached to the drive (structure index
// 0x69): command code, encoder memory address, word count and data word.
// Firmware of level 37 has the command word only and no address for the
// block; from level 38 a write of the data word sends all four.
class CSerialEncoderAccessWrite : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40690000;
    static constexpr uint32_t kCommandId = 0x690000;
    static constexpr uint32_t kDataWordId = 0x690003;

    CSerialEncoderAccessWrite();

    uint32_t commandCode = 0;    // 0x690000
    uint32_t memoryAddress = 0;  // 0x690001
    uint32_t wordCount = 1;      // 0x690002
    uint32_t dataWord = 0;       // 0x690003
};
