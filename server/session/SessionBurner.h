/*
 * Forwards the firmware update calls of IFirmwareBurner unchanged to a CFirmwareBurn engine, so
 * that callers can depend on the interface alone. The adapter keeps no state besides the
 * reference.
 */
#pragma once
// The session's own firmware update engine behind IFirmwareBurner.

#include "server/session/FirmwareBurner.h"

class CSessionBurner : public IFirmwareBurner {
public:
    explicit CSessionBurner(CFirmwareBurn& engine) : engine_(engine) {}

    int32_t IsUpdateInProgress() override { return engine_.IsUpdateInProgress(); }
    int32_t GetProgress() override { return engine_.GetProgress(); }
    int32_t GetIdleProgress() override { return engine_.GetIdleProgress(); }
    BurnStatus GetNextStatus() override { return engine_.GetNextStatus(); }
    void BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string& upgradeFileName,
                          const std::string& downgradeFileName, int32_t reconfigureDrive) override
    {
        engine_.BurnFirmwareFile(result, upgradeFileName, downgradeFileName, reconfigureDrive);
    }

private:
    // Not owned: the engine must outlive this adapter.
    CFirmwareBurn& engine_;
};
