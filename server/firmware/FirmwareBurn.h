#pragma once
// The firmware update engine of a drive session. The session creates it with
// its own store and link (its communication manager), the connection probe
// empties the engine's copies of the drive's boot-loader version texts, and
// the progress queries answer. An update runs on the engine's worker thread
// one step at a time (the burn state machine): the file is validated, the
// drive is switched to its boot loader, erased and programmed segment by
// segment, rebooted, and its project is written back and stored.
//
// Everything the engine waits for goes through its clock (BurnClock.h), so a
// destruction ends every pause at once and tests run a whole update in
// virtual time.
//
// Threads: the caller's thread starts an update (BurnFirmwareFile) and polls
// (GetNextStatus); the worker runs the steps; the link's own thread answers
// the queued requests. The step lock keeps a new BurnFirmwareFile out while
// a step runs; the state, the step interval, the busy, prepared and
// completed flags are atomic; the statuses and the progress figure are kept
// under the engine's lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <ios>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/firmware/BurnClock.h"
#include "server/firmware/FirmwareBurnLink.h"
#include "server/firmware/FirmwareReleaseFile.h"
#include "server/params/TextUtilities.h"

class CCommunicationManager;
class CDriveParameterStore;
class CInterfaceSelector;

// A status of the engine: a BURN_FIRMWARE_CODES value (0 for information)
// and its message.
struct BurnStatus {
    int32_t code = ERRORS_NO_ERROR;
    std::string text;
};

class CFirmwareBurn {
public:
    static constexpr const char* kCompletionText = "Updating firmware completed.";
    static constexpr const char* kCurrentText = "Firmware files are current.";
    static constexpr const char* kValidatingText = "Validating firmware file";
    static constexpr const char* kReconfiguringText = "Reconfiguring drive:";
    static constexpr const char* kRebootingText = "  Rebooting the drive.";
    static constexpr const char* kPartialUpdateText =
        "Due to error in the update firmware file, partial update of firmware was possible.";

    // Parameter ids the engine uses.
    static constexpr uint32_t kOperationalModeId = 0x200000;
    static constexpr uint32_t kModeCommandId = 0x200001;
    static constexpr uint32_t kOperationalModeBlock = 0x40200000;
    static constexpr uint32_t kRebootRequestId = 0x80030000;
    static constexpr uint32_t kProgrammingModeId = 0x220000;
    static constexpr uint32_t kChecksumBlock = 0x40210000;
    static constexpr uint32_t kFirmwareImageId = 0x100000;
    static constexpr uint32_t kFpgaImageId = 0x550000;
    static constexpr uint32_t kBootLoaderIdId = 0x2C0007;
    static constexpr uint32_t kFpgaBootLoaderIdId = 0x2C0008;
    static constexpr uint32_t kFirmwareVersionId = 0x2C0001;
    static constexpr uint32_t kSecondVersionId = 0x2C0002;
    static constexpr uint32_t kBoardFirmwareWordId = 0x2C0005;
    static constexpr uint32_t kBoardModeId = 0x2C000C;
    static constexpr uint32_t kControlBoardBlock = 0x40230000;
    static constexpr uint32_t kPowerBoardBlock = 0x40190000;
    static constexpr uint32_t kFunctionalityBlock = 0x404E0000;
    static constexpr uint32_t kStoredFirmwareNameId = 0x250018;
    static constexpr uint32_t kPowerUpId = 0x2A0000;
    static constexpr uint32_t kCountdownId = 0x0E0001;
    static constexpr uint32_t kCommandQueueId = 0x0E0002;
    static constexpr uint32_t kControlWordId = 0x130000;
    static constexpr uint32_t kCanControlWordId = 0x470003;
    static constexpr uint32_t kStatusWordId = 0xD0003;
    static constexpr uint32_t kAccessControlId = 0x450000;
    static constexpr uint32_t kHallMaskId = 0x3001E;
    static constexpr uint32_t kMotorCommutationId = 0x2D0003;
    static constexpr uint32_t kSetupSoftwareId = 0x240005;

    // Link types (PELLIX_COMMUNICATION_INTERFACES).
    static constexpr int32_t kLinkSynqNet = 1;
    static constexpr int32_t kLinkCan = 3;
    static constexpr int32_t kLinkUdp = 4;

    // Steps state 1026 waits for the disable ticket before it gives up.
    static constexpr int32_t kDisableStepLimit = 600;

    CFirmwareBurn();
    CFirmwareBurn(const CFirmwareBurn&) = delete;
    CFirmwareBurn& operator=(const CFirmwareBurn&) = delete;
    // Stops the update, ends every pause of the running step and joins the
    // worker.
    virtual ~CFirmwareBurn();

    void SetStore(CDriveParameterStore* store) { store_ = store; }
    CDriveParameterStore* Store() const { return store_; }
    // The session's link; the engine reaches the drive through nothing else.
    void SetLink(IFirmwareBurnLink* link) { link_ = link; }
    // The link over the session's own manager and selector, owned by the
    // engine (both outlive it).
    void UseManager(CCommunicationManager& manager, CInterfaceSelector* selector);
    // The clock of every wait (the system clock when none is given). Set
    // before the first update; the clock outlives the engine.
    void SetClock(IBurnClock* clock) { clock_ = clock != nullptr ? clock : &systemClock_; }
    IBurnClock& Clock() const { return *clock_; }

    // Starts an update from the downgrade (or upgrade) file; the first
    // result code goes to `result` and is also queued as a status. Waits
    // until a step the worker is running has returned.
    void BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string& upgradeFileName,
                          const std::string& downgradeFileName, int32_t reconfigureDrive);
    // The oldest queued status when two or more are queued, else the
    // current one; ends the busy state on an error, on the completion text
    // and (without a downgrade name) on the rate text.
    BurnStatus GetNextStatus();
    // The number of image blocks still queued in the programming block the
    // chunk size selects.
    int32_t GetIdleProgress() const;
    // 1 while an update runs.
    int32_t IsUpdateInProgress() const;
    // The progress figure, read under the engine's lock.
    int32_t GetProgress() const;
    // The state the worker steps (0 idle).
    int32_t GetState() const { return state_; }
    // No step runs and none is scheduled: the update has ended or waits
    // for a new call.
    bool IsParked() const { return stepInterval_ == 0 && !stepRunning_; }
    // The worker runs below normal priority (a nice value above the
    // process's). Once it has started: 0 and its nice value in `nice` when
    // it was lowered, else the errno of the refusal (the worker then runs
    // at the priority it was given); -1 before the worker has started.
    int32_t WorkerPriority(int32_t* nice) const;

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
    // Posts a text with the current code.
    void PostText(std::string text);
    // Posts the statuses that end an update, in order, and sets the
    // progress figure in one hold of the engine's lock: a caller's poll
    // never finds the end without its progress.
    void PostEnd(const std::vector<BurnStatus>& statuses, int32_t progress);
    // Current status := (0, empty); the queue is emptied. Returns the status.
    BurnStatus ClearStatus();
    BurnStatus CurrentStatus() const;
    // The queued statuses, oldest first.
    std::deque<BurnStatus> QueuedStatuses() const;
    void SetProgress(int32_t progress);

    // Per-update reset of the members below.
    void ResetBurnState();
    // Ends stepping: interval 0, state 0, try counter and progress base 0.
    void Stop();
    // Interval 0; the state stays.
    void PauseSteps();
    // The worker steps the state every `interval` ms from now on.
    void ScheduleStep(int32_t interval);
    // One step of the state machine (FirmwareBurnSteps.cpp).
    void Step(int32_t state);
    // Sleeps on the engine's clock; false (at once) when the engine is
    // being destroyed.
    bool SleepFor(int32_t milliseconds);
    bool ShuttingDown() const { return !keepRunning_; }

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

    // Reads of the drive (FirmwareBurnDrive.cpp).
    // The operational mode, or -1 after stopping and posting code 2.
    int32_t ReadOperationalMode();
    void ReadHardwareLevels();
    // Drive operations during an update.
    BurnStatus StartBurn();
    bool PrepareDriveForBurn();
    void SendStoreCommand();
    bool IsEraseVerified();
    int32_t RebootDrive(int32_t divisor);
    int32_t ReconnectAfterReboot();
    int32_t WriteProjectBack();
    int32_t StoreParametersInDrive();
    // Segment reading during the burn (FirmwareBurnSegments.cpp).
    void ReadNextSegment(int32_t pass);
    bool TransferSegmentData(std::streamoff position);
    // The end of an update after its last image: the reboot state with
    // reconfiguration, else the final statuses and progress 100.
    void FinishUpdate(bool addCurrentText);

    // Store access by id (a failed read gives 0 or empty).
    int32_t GetInt(uint32_t id);
    void SetInt(uint32_t id, int32_t value);
    std::string GetText(uint32_t id);
    void SetText(uint32_t id, const std::string& text);
    // Whether the store has a read (write) descriptor with an address for
    // the id.
    bool HasReadDescriptor(uint32_t id);
    bool HasWriteDescriptor(uint32_t id);
    // Image blocks still queued in the programming block of `parameter`.
    uint32_t QueuedImageBlocks(uint32_t parameter) const;
    // Waits for a ticket's status: true with the status when it has ended.
    bool TakeTicket(uint32_t ticket, int32_t* status);
    bool IsLinkConnected() { return link_ != nullptr && link_->IsConnected(); }
    // The segment version: header value 2.
    const std::string& SegmentVersion() const { return versionTexts_[IMAGE_VERSION]; }
    // The name of the current image kind (empty for none).
    const char* KindName() const;
    // progress := p with the reconfigure factor, truncated, within 0..100.
    void SetScaledProgress(double p);

    // Formats a message of any length and posts it.
    template <class... Values>
    void PostFormatted(int32_t code, const char* format, const Values&... values);

    std::atomic<int32_t> state_{0};
    int32_t validated_ = 0;
    uint32_t programmingParameter_ = kFirmwareImageId;
    // The tickets of the pending verified requests.
    uint32_t canDisableTicket_ = 0;
    uint32_t disableTicket_ = 0;
    uint32_t modeTicket_ = 0;
    uint32_t programmingTicket_ = 0;
    uint32_t checksumTicket_ = 0;
    uint32_t firstBlockTicket_ = 0;
    uint32_t rebootTicket_ = 0;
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
    std::atomic<int32_t> chunkSize_{0};
    int32_t blockCount_ = 0;
    bool headerValuesListed_ = false;  // a segment header was read since the reset
    uint16_t kindsToUpdate_ = 0;
    uint16_t kindsCurrent_ = 0;
    uint8_t restartFlag_ = 0;
    int32_t totalBlocks_ = 0;
    int32_t imageKind_ = 0;
    int32_t boardHardwareNumber_ = 0;
    std::atomic<int32_t> prepared_{0};
    int32_t areaWord_ = 0;
    int32_t engineeringOption_ = 0;
    int32_t expectApplication_ = 0;
    std::string serialNumber_;
    int32_t savedPowerUpValue_ = -1;
    int32_t reconfigure_ = 0;
    std::atomic<int32_t> completed_{0};
    std::string headerNameLine_;
    int32_t downgradeSegmentFound_ = 0;
    std::string driveFirmwareName_;
    int32_t safeBurnOption_ = 0;
    int32_t pass_ = 3;
    std::string rateText_;
    int32_t baudRate_ = 0;
    int32_t linkType_ = 0;
    int32_t nameMode_ = 0;
    uint8_t wideBoard_ = 0;
    uint8_t rebootedAfterBootLoader_ = 0;
    int32_t tryCounter_ = 0;
    int32_t progressBase_ = 0;
    std::string lastSegmentVersion_;
    int32_t savedBoardMode_ = 0xFFFF;
    int32_t firstBlockLimit_ = 650;

private:
    void LowerWorkerPriority();
    // The worker: steps the state every interval, parks on a zero interval.
    void WorkerLoop();
    // Takes (releases) the step lock through a clock wait, so that a thread
    // waiting for it still counts as waiting on the clock.
    bool AcquireStepLock(bool worker);
    void ReleaseStepLock();

    CDriveParameterStore* store_ = nullptr;
    IFirmwareBurnLink* link_ = nullptr;
    std::unique_ptr<IFirmwareBurnLink> ownLink_;
    CSystemBurnClock systemClock_;
    IBurnClock* clock_ = &systemClock_;

    std::atomic<int32_t> stepInterval_{0};
    std::atomic<bool> keepRunning_{true};
    std::atomic<bool> stepRunning_{false};
    // Set by the worker as it leaves its loop.
    std::atomic<bool> workerEnded_{false};
    // What lowering the worker's priority gave (WorkerPriority).
    std::atomic<int32_t> workerPriorityError_{-1};
    std::atomic<int32_t> workerNice_{0};
    std::mutex stepLock_;
    std::thread worker_;

    mutable std::mutex lock_;  // guards everything below
    std::atomic<int32_t> busy_{0};
    int32_t progress_ = 0;
    BurnStatus current_;
    std::deque<BurnStatus> statuses_;
    // What ends the busy state besides an error and the completion text.
    bool noDowngradeName_ = false;
    std::string endingRateText_;
};

template <class... Values>
void CFirmwareBurn::PostFormatted(int32_t code, const char* format, const Values&... values)
{
    std::string text;
    FormatText(text, format, values...);
    PostStatus(code, std::move(text));
}
