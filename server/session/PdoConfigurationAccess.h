#pragma once
// The PDO configuration of the drive as the type library's records give it:
// the receive and transmit PDOs of the drive's firmware variant (mapped
// objects, COB-IDs, transmission types), the asynchronous transmit events,
// and the drive objects that can be mapped or watched. Values live in the
// store's COB-ID (0x49), PDO mapping (0x4A), TPDO timer (0x48) and TPDO
// change (0x4B) blocks; every call builds its own CAN object table from the
// store, so concurrent callers share nothing but the store and its locks.
// Verified writes are made only while connected, each awaited with the
// session's ticket wait.

#include <cstdint>

#include "interfaces/PellixTypes.h"

class CDriveSession;

class CPdoConfigurationAccess {
public:
    explicit CPdoConfigurationAccess(CDriveSession& session) : session_(session) {}

    // Without an array: the number of PDO records of the direction. With
    // one: at most NumberOfPdoMappings records, in the order of the drive's
    // PDOs, and (transmit, CANopen firmware) the asynchronous settings.
    // Answers 1.
    int32_t GetPdoConfiguration(PdoTypes type, PdoConfiguration& pdos);
    // Stores the records (at most NumberOfPdoMappings) and the asynchronous
    // settings and writes them to a connected drive: 1, or -1 to -12.
    int32_t SetPdoConfiguration(PdoTypes type, const PdoConfiguration& pdos);
    // The drive objects whose flags share a bit with the mask: without an
    // array their number in `count`; with one, at most `count` of them
    // (the count stays). Answers 1.
    int32_t GetCanObjects(uint32_t mask, uint32_t& count, CanObject* objects);

private:
    CDriveSession& session_;
};
