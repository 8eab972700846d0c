#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The set that names the axis (structure index 0x25, "Software Parameters
// Section"): the drive name and the name of the firmware the project was
// made for.
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredUserParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40250000;

    CStoredUserParameters();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    std::string GetFirmwareName() const { return firmwareName; }

    std::string driveName;     // 0x250000, Drive_Name
    std::string firmwareName;  // 0x250018, Firmware_Name; SetDefaults keeps it
};
