#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"
#include "server/params/PvtPointQueue.h"

// The PVT point stream of the serial-type links (structure index 0x41,
// write-only). Every id of the block is bound to the point queue: each
// write packs one point taken off the front of the queue (16 bytes), and an
// empty queue packs nothing. The block has no project keys.
class CPVTData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40410000;
    // The id the spooler writes the points with.
    static constexpr uint32_t kPointId = 0x410003;

    CPVTData();

    PvtPointQueue pointQueue;  // 0x410000 to 0x410005
};
