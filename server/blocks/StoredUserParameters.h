#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The set that names the axis (structure index 0x25, "Software Parameters
// Section"): the drive name, the name of the firmware the project was made
// for, further texts and words the drive keeps with them, the set's
// checksum word and its version word.
// One of the six stored sets: it has factory values (SetDefaults), and from
// feature level 7 on its image ends in a CRC-16 word, so a write of any of
// its ids sends the whole set and a read of any of them receives it.
class CStoredUserParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40250000;
    static constexpr uint32_t kDriveNameId = 0x250000;
    static constexpr uint32_t kCrcId = 0x250017;
    static constexpr uint32_t kFirmwareNameId = 0x250018;
    static constexpr uint32_t kVersionId = 0x250019;

    CStoredUserParameters();

    // Drive_Name := "Axis 0"; the other texts, the words, the checksum and
    // the version word := empty or 0. Firmware_Name and the saved drive name
    // keep their values.
    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    std::string GetDriveName() const { return driveName; }
    std::string GetFirmwareName() const { return firmwareName; }
    // Keeps the drive name aside while a read of the drive's own name may
    // replace it, and puts it back afterwards. The caller holds the store
    // lock.
    void SaveDriveName() { savedDriveName = driveName; }
    void RestoreDriveName() { driveName = savedDriveName; }

    std::string driveName;       // 0x250000, Drive_Name
    std::string savedDriveName;  // no id
    std::string texts[7];        // 0x250001 .. 0x250007
    std::string firmwareName;    // 0x250018, Firmware_Name
    int32_t words[15] = {};      // 0x250008 .. 0x250016, 16-bit on the wire
    uint32_t crcValue = 0;       // 0x250017, Stored_User_Parameters_Data_Crc_Value
    uint32_t versionId = 0;      // 0x250019, Stored_User_Parameters_Version_Id
};
