#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The control-loop configuration (structure index 0x2F): the selector words
// that decide which signal feeds which input of the drive's control
// structure. 100 codes over 13 layouts; the codes of one value that moved
// between firmware generations share one slot, so a stored value follows
// the feature level without a copy.
class CDriveConfigurationData : public CParameterData {
public:
    static constexpr uint32_t kSlotCount = 81;

    CDriveConfigurationData();

    // With project version 0 (7.0) puts the slots of the codes that came with
    // that version back to their initial values; other versions change nothing.
    void ResetValues(uint32_t projectVersion) override;

    // slots[n] is the value slot n + 1 of the block's slot table.
    uint32_t slots[kSlotCount] = {};
};
