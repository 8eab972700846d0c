#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's serial line settings (structure index 0x00, "Drive Connection
// Section"): the drive address and the baud-rate code of the RS-232 line and
// of the RS-485 line. Baud-rate codes: 0 = 9600, 1 = 19200, 2 = 38400,
// 3 = 57600, 4 = 115200, 5 = 230400.
class CRs232Data : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40000000;

    CRs232Data();

    uint32_t rs232DriveAddress = 63;  // 0x0
    uint32_t rs232BaudRateCode = 0;   // 0x1
    uint32_t rs485DriveAddress = 63;  // 0x2
    uint32_t rs485BaudRateCode = 0;   // 0x3
};
