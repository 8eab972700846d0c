#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The drive's serial line settings (structure index 0x00, "Drive Connection
// Section"): the drive address and the baud-rate code of the RS-232 line and
// of the RS-485 line. Baud-rate codes: 0 = 9600, 1 = 19200, 2 = 38400,
// 3 = 57600, 4 = 115200, 5 = 230400.
class CRs232Data : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40000000;

    CRs232Data();

    // The decimal baud rate of a code ("9600" for a code outside 0 to 5).
    static std::string BaudRateText(uint32_t code);
    // The code of a baud-rate text read as a decimal number from its
    // leading digits: 19200 1, 38400 2, 57600 3, 115200 4, 230400 5, any
    // other number (9600 and an unreadable text included) 0.
    static uint32_t BaudRateCode(const std::string& text);

    std::string GetRs232BaudRateText() const { return BaudRateText(rs232BaudRateCode); }
    std::string GetRs485BaudRateText() const { return BaudRateText(rs485BaudRateCode); }
    void SetRs232BaudRateText(const std::string& text) { rs232BaudRateCode = BaudRateCode(text); }
    void SetRs485BaudRateText(const std::string& text) { rs485BaudRateCode = BaudRateCode(text); }

    uint32_t rs232DriveAddress = 63;  // 0x0
    uint32_t rs232BaudRateCode = 0;   // 0x1
    uint32_t rs485DriveAddress = 63;  // 0x2
    uint32_t rs485BaudRateCode = 0;   // 0x3
};
