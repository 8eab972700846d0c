#pragma once
// The firmware update engine of a drive session. The session creates it with
// its store, the connection probe empties the engine's copies of the drive's
// boot-loader version texts, and the progress queries answer. The engine
// reads firmware release files and checks them against the drive before a
// burn (the validating readers and the compatibility tests below). Burning
// itself (the burn steps on the engine's worker thread) is not built yet:
// every burn is refused with ERRORS_UNABLE_TO_PROCESS_FILE and a status text
// that says so.

#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <ios>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/firmware/FirmwareReleaseFile.h"
#include "server/params/TextUtilities.h"

class CDriveParameterStore;

// A status of the engine: a BURN_FIRMWARE_CODES value (0 for information)
// and its message.
struct BurnStatus {
    int32_t code = ERRORS_NO_ERROR;
    std::string text;
};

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
    // The oldest queued status, or the current one when fewer than two are
    // queued; ends the busy state once the last status is taken.
    BurnStatus GetNextStatus();
    // The progress figure while no update runs.
    int32_t GetIdleProgress() const { return 0; }
    // 1 while an update runs.
    int32_t IsUpdateInProgress() const;
    // The progress figure, read under the engine's lock.
    int32_t GetProgress() const;

    // A new connection: the engine takes the drive's boot-loader version
    // text afresh from the next drive.
    void ForgetDriveFirmwareTexts();

protected:
    // Indexes of the version texts.
    enum VersionText : std::size_t {
        BOOT_LOADER_AT_START = 0,  // the boot loader in the drive as seen by this update
        BOARD_NAME = 1,            // the control board's name
        DRIVE_BOOT_LOADER = 2,     // the drive's boot-loader version text
        MAIN_VERSION = 3,
        DRIVER_VERSION = 4,
        FPGA_VERSION = 5,
        COPROC_VERSION = 6,
        // The six values of the segment header read last.
        IMAGE_TYPE = 7,
        IMAGE_VERSION = 8,
        THIRD_VALUE = 9,
        BOARD_LIST = 10,
        BOOT_LOADER_LIST = 11,
        IMAGE_BYTE_COUNT = 12,
        VERSION_TEXT_COUNT = 13
    };

    // Posting: the current status becomes (code, text) and a copy is queued.
    void PostStatus(int32_t code, std::string text);
    // Current status := (0, empty); the queue is emptied. Returns the status.
    BurnStatus ClearStatus();
    BurnStatus CurrentStatus() const;
    // The queued statuses, oldest first.
    std::deque<BurnStatus> QueuedStatuses() const;

    // Per-update reset of the members below.
    void ResetBurnState();
    // Ends stepping: state 0, try counter and progress base 0.
    void Stop();

    // Opens the downgrade name at position + offset: 1, or 0 after stopping
    // and posting code 4 (cannot open) or 36 (no name).
    int32_t OpenFirmwareFile(std::streamoff position, std::streamoff offset);
    bool ReopenFirmwareFile();
    void CloseFirmwareFile();
    // The layout of a file from its first line; a line of no layout posts
    // code 7 and gives FIRMWARE_LAYOUT_NONE.
    int32_t ClassifyFirstLine(const std::string& line);

    // Reads the six header values, the identifier lines and the
    // "[FILE BEGIN]" line of a segment whose begin line has been read.
    // False when "[FILE BEGIN]" is missing or the byte count is no
    // non-negative decimal number; the caller posts its own message.
    bool ReadSegmentHeader();
    // The kind mask update; with `currentBootLoader` and `downgradeBootLoader`
    // (the release validation) also the take-over of the provided hardware
    // levels and boot-loader texts.
    void UpdateKindsToUpdate(std::string* currentBootLoader, std::string* downgradeBootLoader);

    // The three validating readers.
    void ValidateReleaseFile();
    void ReadSegmentFileHeader();
    void ReadImageFileType();
    // The release version test: true when the header name line is newer
    // than this program.
    bool IsReleaseNewer();

    // The compatibility tests.
    bool IsControlBoardListed() const;
    int32_t GetHardwareMatchLevel(int32_t requiredLevel) const;
    bool IsSegmentForThisHardware(int32_t requiredLevel, const std::string& list, const std::string& name) const;
    bool MatchesDriveFirmware(const std::string& text);
    bool IsBootloaderRestartNeeded() const;

    // Formats a message of any length and posts it.
    template <class... Values>
    void PostFormatted(int32_t code, const char* format, const Values&... values);

    int32_t state_ = 0;
    int32_t validated_ = 0;
    std::string upgradeName_;
    std::string downgradeName_;  // the file that is opened, validated and burned
    int32_t fileLayout_ = FIRMWARE_LAYOUT_NONE;
    std::array<std::string, VERSION_TEXT_COUNT> versionTexts_;
    int32_t bootLoaderId_ = 0;
    int32_t fpgaBootLoaderId_ = 0;
    int32_t requiredLevel_ = 0;              // segment identifier 1
    uint16_t providedBootLoaderId_ = 0;      // segment identifier 2, low half
    uint16_t providedFpgaBootLoaderId_ = 0;  // segment identifier 2, high half
    std::streamoff imageByteCount_ = 0;      // value 6 of the segment read last
    std::ifstream firmwareFile_;
    std::streamoff nextSegmentPosition_ = 0;
    std::streamoff mainStartPosition_ = 0;
    std::streamoff downgradeStartPosition_ = 0;
    bool headerValuesListed_ = false;  // a segment header was read since the reset
    uint16_t kindsToUpdate_ = 0;
    uint16_t kindsCurrent_ = 0;
    uint8_t restartFlag_ = 0;
    int32_t totalBlocks_ = 0;
    int32_t imageKind_ = 0;
    int32_t boardHardwareNumber_ = 0;
    int32_t prepared_ = 0;
    int32_t engineeringOption_ = 0;
    int32_t reconfigure_ = 0;
    int32_t completed_ = 0;
    std::string headerNameLine_;
    int32_t downgradeSegmentFound_ = 0;
    std::string driveFirmwareName_;
    int32_t pass_ = 3;
    int32_t nameMode_ = 0;
    uint8_t wideBoard_ = 0;
    int32_t tryCounter_ = 0;
    int32_t progressBase_ = 0;

private:
    CDriveParameterStore* store_ = nullptr;
    mutable std::mutex lock_;  // guards everything below
    int32_t busy_ = 0;
    int32_t progress_ = 0;
    BurnStatus current_;
    std::deque<BurnStatus> statuses_;
};

template <class... Values>
void CFirmwareBurn::PostFormatted(int32_t code, const char* format, const Values&... values)
{
    std::string text;
    FormatText(text, format, values...);
    PostStatus(code, std::move(text));
}

// The module's newest engine (null when none lives).
CFirmwareBurn* GetNewestFirmwareBurn();
