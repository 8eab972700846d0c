#pragma once
// What the session's commands ask of a firmware update engine. The session
// reaches its own engine (CFirmwareBurn, whose operations are not virtual)
// through CSessionBurner; a test may put another engine behind the session
// (CDriveSession::SetFirmwareBurner).

#include <cstdint>
#include <string>

#include "interfaces/PellixTypes.h"
#include "server/firmware/FirmwareBurn.h"

class IFirmwareBurner {
public:
    virtual ~IFirmwareBurner() = default;

    // 1 while an update runs.
    virtual int32_t IsUpdateInProgress() = 0;
    // The progress figure of the update that runs, read under the engine's lock.
    virtual int32_t GetProgress() = 0;
    // The progress figure while no update runs.
    virtual int32_t GetIdleProgress() = 0;
    // The engine's next status (a code and its message).
    virtual BurnStatus GetNextStatus() = 0;
    // Starts an update; its first code goes to `result`.
    virtual void BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string& upgradeFileName,
                                  const std::string& downgradeFileName, int32_t reconfigureDrive) = 0;
};
