#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"
#include "server/params/PvtPointQueue.h"

// The CANopen commands (structure index 0x4D): the CiA 402 status and actual
// values, the interpolation buffer (object 0x60C4), the offsets and
// velocities of the cyclic modes, network-management commands to the
// drive's node, raw CAN frames and the PVT point stream. It has no block id:
// every value is requested by its own id. No entry has a serial index, so
// only a CAN or Powerlink link can request any of them; no entry has a
// project key. Its layouts follow the family levels of the firmware feature
// table.
//
// On a CAN link some ids carry no dictionary object: object 0x500 selects a
// raw 8-byte frame and object 1 a network-management frame (CanInterface.h).
class CCanOpenCommands : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0;
    static constexpr uint32_t kVendorWords = 12;

    CCanOpenCommands();

    uint32_t statusWord = 0;                                // 0x4D0000, object 0x6041
    PvtPointQueue canPointQueue{PvtPointQueue::Form::Can};  // 0x4D0001 and 0x4D000E: the points sent on the CAN link
    uint32_t rawFrameIdentifier = 0;                        // 0x4D0002
    uint32_t maximumBufferSize = 0;                         // 0x4D0003, 0x60C4 sub-index 1
    uint32_t actualBufferSize = 0;                          // 0x4D0004, sub-index 2
    uint32_t bufferOrganisation = 0;                        // 0x4D0005, sub-index 3
    uint32_t bufferPosition = 0;                            // 0x4D0006, sub-index 4
    uint32_t sizeOfDataRecord = 0;                          // 0x4D0007, sub-index 5
    uint32_t bufferClear = 0;                               // 0x4D0008, sub-index 6
    uint32_t networkCommand = 0;              // 0x4D000B: 1 start, 128 pre-operational, 130 reset communication
    uint32_t resetCommunication = 0;          // 0x4D000D
    double targetTorque = 0.0;                // 0x4D000F, object 0x6071
    uint32_t vendorWords[kVendorWords] = {};  // 0x4D0010 to 0x4D001B, objects 0x3F2 and 0x3F3
    double torqueOffset = 0.0;                // 0x4D001C, object 0x60B2
    double velocityOffset = 0.0;              // 0x4D001D, object 0x60B1
    uint32_t modesOfOperationDisplay = 0;     // 0x4D001E, object 0x6061
    int32_t positionActualValue = 0;          // 0x4D001F, object 0x6064
    int32_t followingErrorActualValue = 0;    // 0x4D0020, object 0x60F4
    double velocityActualValue = 0.0;         // 0x4D0021, object 0x606C
    double velocityDemandValue = 0.0;         // 0x4D0022, object 0x606B
};
