#pragma once

// The FPGA firmware programming block (block 0x55, drive object 0x2089, from
// feature level 20): the same queue of image blocks as the firmware
// programming block, under its own index and object. Callers queue the
// blocks of an FPGA image, and every write of id 0x550000 takes the oldest
// queued block and sends its bytes unchanged; with nothing queued a write
// sends the block sent last again. The queue, its lock and the packing are
// those of CFirmwareBurnData.

#include <cstdint>

#include "server/blocks/FirmwareBurnData.h"

class CFpgaFirmwareBurnData : public CFirmwareBurnData {
public:
    static constexpr uint32_t kBlockId = 0x40550000;
    static constexpr uint32_t kImageId = 0x550000;

    CFpgaFirmwareBurnData();
};
