#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The drive's second communication port (structure index 0x46,
// "Communication Two Parameters"): the fieldbus node address and bit rate,
// or, on firmware with an Ethernet or Powerlink port, its address settings.
// Its layouts follow the family levels of the firmware feature table.
class CCommTwoParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40460000;

    CCommTwoParameters();

    // The bit rate (kbit/s) and the node address as decimal texts.
    std::string GetBaudRateText() const { return std::to_string(baudRate); }
    std::string GetDriveAddressText() const { return std::to_string(driveAddress); }

    uint32_t driveAddress = 63;              // 0x460000
    uint32_t baudRate = 1000;                // 0x460001, kbit/s
    uint32_t ipAddress = 0xC0A86401;         // 0x460002, 192.168.100.1
    uint32_t ipAddressNetMask = 0xFFFFFF00;  // 0x460003
    uint32_t ipAddressGateway = 0;           // 0x460004
    uint32_t eplNodeId = 1;                  // 0x460005
    uint32_t nmtCycleLength = 2000;          // 0x460006
    uint32_t multipleCycleCount = 1;         // 0x460007
};
