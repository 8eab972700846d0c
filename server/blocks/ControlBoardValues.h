#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The control board's identity and capacities (structure index 0x23):
// hardware id, board and product texts, numbers of inputs and outputs,
// storage area sizes and the feature key words.
class CControlBoardValues : public CParameterData {
public:
    CControlBoardValues();

    std::string GetName() const { return boardName; }
    std::string GetProductName() const { return productName; }
    std::string GetSerialNumber() const { return serialNumber; }

    std::string boardName = "Control Board";   // 0x230001
    std::string version = "Version";           // 0x230002
    std::string serialNumber = "11111-22222";  // 0x230003
    std::string buildDate = "11/11/11";        // 0x230004
    std::string buildTime = "11:11:11";        // 0x230005
    std::string productName;                   // 0x23000F
    std::string productVersion;                // 0x230010
    std::string productSerialNumber;           // 0x230011
    std::string productBuildDate;              // 0x230012
    std::string productBuildTime;              // 0x230013
    uint32_t hardwareId = 0;                   // 0x230000
    uint32_t digitalInputs = 0;                // 0x230006
    uint32_t digitalOutputs = 0;               // 0x230007
    uint32_t analogInputs = 0;                 // 0x230008
    uint32_t analogOutputs = 0;                // 0x230009
    uint32_t word0A = 0;
    uint32_t word0B = 0;
    uint32_t word0C = 0;
    double value0D = 0.0;
    double value0E = 0.0;
    std::string text14;
    uint32_t fileStorageAreaSize = 0;                          // 0x230015
    uint32_t words16To1C[7] = {};                              // 0x230016 .. 0x23001C
    uint32_t motionEngineScriptStorageAreaSize = 0xFFFFFFFF;   // 0x23001D
    uint32_t gainSchedulingTableStorageAreaSize = 0xFFFFFFFF;  // 0x23001E
    uint32_t cammingTableStorageAreaSize = 0xFFFFFFFF;         // 0x23001F
    uint32_t featureKeyOne = 0;                                // 0x230020
    uint32_t featureKeyTwo = 0;                                // 0x230021
};
