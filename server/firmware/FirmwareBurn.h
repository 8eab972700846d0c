#pragma once
// The firmware update engine of a drive session, as far as the session and
// the drive link use it so far: the session creates it with its store, the
// connection probe empties the engine's copies of the drive's firmware
// version text, and the progress queries answer. Burning itself (file
// checks, the burn steps on the engine's worker thread) is not built yet:
// every burn is refused with ERRORS_UNABLE_TO_PROCESS_FILE and a status text
// that says so.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "interfaces/PellixTypes.h"

class CDriveParameterStore;

class CFirmwareBurn {
public:
    // The status text of a refused burn.
    static constexpr const char* kNotAvailableText = "Firmware burning is not available in this build.";

    CFirmwareBurn();
    CFirmwareBurn(const CFirmwareBurn&) = delete;
    CFirmwareBurn& operator=(const CFirmwareBurn&) = delete;
    virtual ~CFirmwareBurn();

    void SetStore(CDriveParameterStore* store) { store_ = store; }
    CDriveParameterStore* Store() const { return store_; }

    // Starts an update from the downgrade (or upgrade) file; the first
    // result code goes to `result` and is also queued as a status. Refused
    // in this build.
    void BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string& upgradeFileName,
                          const std::string& downgradeFileName, int32_t reconfigureDrive);
    // The oldest queued status pair, or the current one when fewer than two
    // are queued; ends the busy state once the last status is taken.
    std::pair<int32_t, std::string> GetNextStatus();
    // The progress figure while no update runs.
    int32_t GetIdleProgress() const { return 0; }
    // 1 while an update runs.
    int32_t IsUpdateInProgress() const;
    // The progress figure, read under the engine's lock.
    int32_t GetProgress() const;

    // A new connection: the engine takes the drive's firmware version text
    // afresh from the next drive.
    void ForgetDriveFirmwareTexts();

private:
    void PostStatus(int32_t code, std::string text);

    CDriveParameterStore* store_ = nullptr;
    mutable std::mutex lock_;  // guards everything below
    int32_t busy_ = 0;
    int32_t progress_ = 0;
    std::pair<int32_t, std::string> current_{ERRORS_NO_ERROR, {}};
    std::deque<std::pair<int32_t, std::string>> statuses_;
    // The drive's firmware version text as the control-board firmware block
    // gave it, and the engine's working copy.
    std::string driveFirmwareText_;
    std::string workingFirmwareText_;
};

// The module's newest engine (null when none lives).
CFirmwareBurn* GetNewestFirmwareBurn();
