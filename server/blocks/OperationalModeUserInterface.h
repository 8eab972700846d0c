#pragma once

#include <cstdint>

#include "server/blocks/UserInterface.h"

class COperationalModeData;

// The operational-mode user view (key 0x8003). Setting 0x80030000, whatever
// the value, prepares the drive's reboot in the operational-mode block: mode
// 0 and the reboot command word. It takes effect when the block is then
// written to the drive.
class COperationalModeUserInterface : public CUserInterface {
public:
    static constexpr uint32_t kRebootRequestId = 0x80030000;

    void Link(COperationalModeData* block) { operationalMode = block; }

    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;

private:
    COperationalModeData* operationalMode = nullptr;
};
