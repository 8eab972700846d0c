/*
 * Prepares a firmware update on the caller's thread, runs its steps on a worker thread and queues
 * statuses for the caller to collect. BurnFirmwareFile reads the drive's data and the file's first
 * line under the step lock, then sets state_ and an interval; WorkerLoop sleeps that interval,
 * takes the same lock and calls Step with the state. An interval of 0 parks the worker and a state
 * of 0 makes it skip the step. lock_ guards the statuses and the progress. Code that changes what
 * a clock wait reads must call Notify afterwards.
 */
#include "server/firmware/FirmwareBurn.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "server/firmware/ManagerBurnLink.h"
#include "server/store/DriveParameterStore.h"

namespace {

// Removes the first occurrence of `option` from one of the names, the
// downgrade name first; true when it was found.
bool TakeOption(std::string& downgradeName, std::string& upgradeName, const std::string& option)
{
    for (std::string* name : {&downgradeName, &upgradeName}) {
        const std::size_t at = name->find(option);
        if (at != std::string::npos) {
            // The option's leading blank goes with it: "a.bin /Qmx" becomes "a.bin", a name that
            // can be opened.
            name->erase(at, option.size());
            return true;
        }
    }
    return false;
}

std::string CutAtNul(std::string text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

// The leading decimal number of a text (after blanks), 0 without digits.
int32_t LeadingNumber(const std::string& text)
{
    // A text that is empty or all blanks gives npos here, which skips the loop and returns 0.
    std::size_t at = text.find_first_not_of(" \t");
    int64_t value = 0;
    for (; at != std::string::npos && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is:
        // "9999999999" returns 2147483647, and "115200 baud" returns 115200.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

}  // namespace

CFirmwareBurn::CFirmwareBurn()
{
    // Ends in a clock Notify through Stop, so clock_ has to be set before this body runs.
    ResetBurnState();
    ClearStatus();
}

CFirmwareBurn::~CFirmwareBurn()
{
    // Cleared before the notifications, so that a parked or sleeping worker finds it false when it
    // wakes and leaves its loop.
    keepRunning_ = false;
    Stop();
    clock_->Notify();
    if (worker_.joinable()) {
        // A step may be inside a wait of the link that the shutdown does not
        // end (a wind-down): this thread waits for it on the clock, so that
        // a clock that moves only while everyone waits lets that wait run out.
        clock_->WaitUntil(IBurnClock::TimePoint::max(), [this] { return workerEnded_.load(); });
        worker_.join();
    }
    CloseFirmwareFile();
}

void CFirmwareBurn::UseManager(CCommunicationManager& manager, CInterfaceSelector* selector)
{
    // link_ only points at what ownLink_ owns. The two are replaced together, or link_ would be
    // left pointing at a destroyed link.
    ownLink_ = std::make_unique<CManagerBurnLink>(manager, selector);
    link_ = ownLink_.get();
}

bool CFirmwareBurn::SleepFor(int32_t milliseconds)
{
    if (!keepRunning_)
        return false;
    // Only a shutdown ends the pause early, and then the result is false. Stop and ScheduleStep
    // wake the wait too, but the condition still fails and the rest of the time is slept.
    clock_->WaitUntil(clock_->After(std::chrono::milliseconds(milliseconds)), [this] { return !keepRunning_; });
    return keepRunning_;
}

bool CFirmwareBurn::AcquireStepLock(bool worker)
{
    // A worker that is being shut down gives up; a caller never does.
    bool taken = false;
    // Takes the lock with try_lock inside a clock wait instead of blocking on it, so the clock
    // knows this thread is waiting. A worker that gives up ends the wait with taken still false
    // and must not release the lock.
    clock_->WaitUntil(IBurnClock::TimePoint::max(), [&] {
        if (worker && !keepRunning_)
            return true;
        taken = stepLock_.try_lock();
        return taken;
    });
    return taken;
}

void CFirmwareBurn::ReleaseStepLock()
{
    // Unlocks before it notifies: the other way round, a waiter could try the lock while it is
    // still held and go back to sleep with no further wake-up.
    stepLock_.unlock();
    clock_->Notify();
}

int32_t CFirmwareBurn::WorkerPriority(int32_t* nice) const
{
    if (nice != nullptr)
        *nice = workerNice_;
    return workerPriorityError_;
}

void CFirmwareBurn::LowerWorkerPriority()
{
    // Below normal: a burn's steps give way to the caller's threads and the
    // communication thread. On Linux a thread's nice value is its own, and
    // raising it needs no privilege; a refusal leaves the worker as it is
    // and is kept for WorkerPriority.
    constexpr int kBelowNormal = 5;
    constexpr int kLowest = 19;
    const pid_t self = ::gettid();
    // A nice value of -1 is valid, so the return value alone does not show a failure; errno is
    // cleared first and tells the two apart.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (current == -1 && errno != 0) {
        workerPriorityError_ = errno;
        return;
    }
    // Adds 5 and stops at 19: a worker at 0 goes to 5, one at 17 goes to 19.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(self), std::min(current + kBelowNormal, kLowest)) != 0) {
        workerPriorityError_ = errno;
        return;
    }
    // Reads the value back, so that WorkerPriority reports what the system has in force and not
    // what was asked for.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    workerNice_ = now;
    workerPriorityError_ = now == -1 && errno != 0 ? errno : 0;
}

void CFirmwareBurn::WorkerLoop()
{
    LowerWorkerPriority();
    while (keepRunning_) {
        // Read once, so the test for 0 and the sleep below use the same value even when another
        // thread changes the interval in between.
        const int32_t interval = stepInterval_;
        if (interval == 0) {
            // Parked: every wake reads the interval again, so a schedule
            // that comes while the worker is about to park is not lost.
            clock_->WaitUntil(IBurnClock::TimePoint::max(), [this] { return !keepRunning_ || stepInterval_ != 0; });
            continue;
        }
        if (!SleepFor(interval))
            break;
        if (!AcquireStepLock(true))
            break;
        // Read only after the sleep and under the step lock, so a Stop during the sleep shows as 0
        // here and no step runs. The loop leaves the interval set: a step that changes nothing
        // runs again after the same pause.
        const int32_t state = state_;
        stepRunning_ = true;
        if (state != 0) {
            // An exception that left the thread's function would end the process. It becomes an
            // error status instead, posted after Stop, so whoever reads it finds no further step
            // scheduled.
            try {
                Step(state);
            } catch (const std::exception& fault) {
                Stop();
                PostFormatted(ERRORS_UNABLE_TO_PROCESS_FILE, "Error: The update stopped: %s", fault.what());
            } catch (...) {
                Stop();
                PostStatus(ERRORS_UNABLE_TO_PROCESS_FILE, "Error: The update stopped.");
            }
        }
        stepRunning_ = false;
        ReleaseStepLock();
    }
    // Set before the last Notify, because the destructor waits for this flag on the clock before
    // it joins the thread.
    workerEnded_ = true;
    clock_->Leave();
    clock_->Notify();
}

void CFirmwareBurn::Stop()
{
    // Makes no further step due, but neither waits for a step that is running nor ends the thread.
    // busy_ stays as it is until the ending status is collected.
    stepInterval_ = 0;
    state_ = 0;
    tryCounter_ = 0;
    progressBase_ = 0;
    clock_->Notify();
}

void CFirmwareBurn::PauseSteps()
{
    // Keeps state_, unlike Stop, so a later ScheduleStep goes on from the same state.
    stepInterval_ = 0;
    clock_->Notify();
}

void CFirmwareBurn::ScheduleStep(int32_t interval)
{
    // A parked worker takes the new interval up at once; one that is already sleeping finishes its
    // old interval first.
    stepInterval_ = interval;
    clock_->Notify();
}

void CFirmwareBurn::BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string& upgradeFileName,
                                     const std::string& downgradeFileName, int32_t reconfigureDrive)
{
    *result = ERRORS_NO_ERROR;
    if (store_ == nullptr || link_ == nullptr) {
        ClearStatus();
        // Raised although nothing will run; it falls again when GetNextStatus hands out the error
        // posted next.
        busy_ = 1;
        PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE, "Error: Must be connected to a drive to update firmware.");
        *result = ERRORS_NOT_CONNECTED_TO_DRIVE;
        return;
    }
    // The worker may still be inside the step that posted the end of the
    // previous update: nothing changes before that step has returned. The
    // step lock also makes the test for a running update and the start of
    // a new one a single step for callers on several threads.
    AcquireStepLock(false);
    // Releases the step lock on every way out of this function, early returns and exceptions
    // included.
    struct StepLockRelease {
        CFirmwareBurn* burn;
        ~StepLockRelease() { burn->ReleaseStepLock(); }
    } release{this};
    // Both have to be set. PauseSteps clears the interval alone, so a paused update does not count
    // as running and a new call takes its place.
    if (state_ != 0 && stepInterval_ != 0) {
        // An update runs (a step of it is due): it is left alone, its
        // statuses untouched.
        *result = ERRORS_INVALID_FILE;
        return;
    }
    // The thread is created by the first update and kept for later ones. Join comes before it
    // starts, so a clock that counts its threads includes the worker from the beginning.
    if (!worker_.joinable()) {
        clock_->Join();
        worker_ = std::thread([this] { WorkerLoop(); });
    }

    // A prepared update keeps its fields, among them the power-up value saved further down. The
    // reset also clears busy_ and the statuses, so it has to precede the lines that set them.
    if (prepared_ == 0)
        ResetBurnState();
    linkType_ = link_->GetLinkInterfaceType();
    ClearStatus();
    busy_ = 1;
    // Every exit from here on reports the code of the latest status, so a failing helper only has
    // to post its error.
    auto finish = [&] { *result = static_cast<BURN_FIRMWARE_CODES>(CurrentStatus().code); };

    if (!IsLinkConnected()) {
        PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE, "Error: Must be connected to a drive to update firmware.");
        return finish();
    }
    link_->QueueRead(kBootLoaderIdId);
    link_->QueueRead(kControlBoardBlock);
    SleepFor(500);

    const int32_t mode = ReadOperationalMode();
    // A -1 that comes with this status has already been reported, so no second error is posted. A
    // -1 without it falls through to the range test, which accepts 0 to 63.
    if (mode == -1 && CurrentStatus().code == ERRORS_NOT_CONNECTED_TO_DRIVE) {
        Stop();
        return finish();
    }
    if (mode < 0 || mode > 63) {
        Stop();
        PostFormatted(ERRORS_INVALID_OPERATION_MODE, "Error: Invalid operational mode %d returned.", mode);
        return finish();
    }

    {
        std::lock_guard storeGuard(store_->StoreLock());
        // A boot loader text that is already known is kept, and only an empty one is read from the
        // store; ForgetDriveFirmwareTexts empties both entries to force a new read.
        if (versionTexts_[DRIVE_BOOT_LOADER].empty()) {
            versionTexts_[DRIVE_BOOT_LOADER] = CutAtNul(store_->controlBoardFirmwareValues.GetBootLoaderVersion());
            versionTexts_[BOOT_LOADER_AT_START] = versionTexts_[DRIVE_BOOT_LOADER];
        } else if (versionTexts_[BOOT_LOADER_AT_START].empty()) {
            versionTexts_[BOOT_LOADER_AT_START] = versionTexts_[DRIVE_BOOT_LOADER];
        }
    }
    if (HasReadDescriptor(kStoredFirmwareNameId))
        driveFirmwareName_ = GetText(kStoredFirmwareNameId);
    else
        driveFirmwareName_ = "7,3,2,0";

    baudRate_ = LeadingNumber(link_->GetBaudRate());
    rateText_.clear();
    FormatText(rateText_, "Drive communication rate is %d bits/s.", baudRate_);
    {
        std::lock_guard storeGuard(store_->StoreLock());
        versionTexts_[BOARD_NAME] = store_->controlBoardValues.GetName();
        serialNumber_ = store_->controlBoardValues.GetSerialNumber();
        boardHardwareNumber_ = static_cast<int32_t>(store_->controlBoardValues.hardwareId);
    }
    ReadHardwareLevels();
    wideBoard_ = bootLoaderId_ > 32 ? 1 : 0;
    {
        std::lock_guard storeGuard(store_->StoreLock());
        versionTexts_[MAIN_VERSION] = store_->controlBoardFirmwareValues.GetFirmwareVersion();
        versionTexts_[FPGA_VERSION] = store_->controlBoardFirmwareValues.GetFpgaVersion();
        versionTexts_[COPROC_VERSION] = store_->controlBoardFirmwareValues.GetMicroBlazeVersion();
    }
    if (prepared_ == 0)
        savedPowerUpValue_ = GetInt(kPowerUpId);

    upgradeName_ = upgradeFileName;
    downgradeName_ = downgradeFileName;
    // Two flags in one argument: bit 0 asks for the reconfiguration, bit 1 sets
    // expectApplication_. A value of 3 sets both, 2 only the second.
    reconfigure_ = reconfigureDrive & 1;
    expectApplication_ = (reconfigureDrive >> 1) & 1;
    // The options are taken out before the names are tested for emptiness, so a name that held
    // nothing but an option counts as missing.
    engineeringOption_ = TakeOption(downgradeName_, upgradeName_, " /Qmx") ? 1 : 0;
    safeBurnOption_ = TakeOption(downgradeName_, upgradeName_, " /QuiltHarbors") ? 1 : 0;
    // The file is always opened through downgradeName_, so a lone upgrade name moves there. With
    // no name at all nameMode_ becomes 2, which lets a reconfiguration run without a file.
    if (upgradeName_.empty()) {
        nameMode_ = downgradeName_.empty() ? 2 : 0;
    } else if (downgradeName_.empty()) {
        downgradeName_ = std::move(upgradeName_);
        upgradeName_.clear();
        nameMode_ = 0;
    }
    // The names stay as given: a path on this system is case-sensitive.
    {
        // Copies for GetNextStatus, which runs on callers' threads under lock_ and does not take
        // the step lock.
        std::lock_guard guard(lock_);
        noDowngradeName_ = downgradeName_.empty();
        endingRateText_ = rateText_;
    }

    if (reconfigure_ != 0 && nameMode_ == 2) {
        SetProgress(10);
        PostStatus(ERRORS_NO_ERROR, kReconfiguringText);
        state_ = 1035;
        PostText(kRebootingText);
        ScheduleStep(500);
        return finish();
    }

    if (OpenFirmwareFile(0, 0) == 0)
        return finish();
    const std::string firstLine = ReadFirmwareLine(firmwareFile_);
    // A failed stream tells -1, which is stored as position 0.
    const std::streamoff after = firmwareFile_.tellg();
    nextSegmentPosition_ = after >= 0 ? after : 0;
    CloseFirmwareFile();
    ClassifyFirstLine(firstLine);
    // ClassifyFirstLine posts an error for a layout it does not know; then no step is scheduled
    // and finish returns that error.
    if (CurrentStatus().code == ERRORS_NO_ERROR) {
        SetProgress(0);
        state_ = 1033;
        ScheduleStep(50);
    }
    finish();
}

void CFirmwareBurn::PostStatus(int32_t code, std::string text)
{
    std::lock_guard guard(lock_);
    current_ = {code, std::move(text)};
    statuses_.push_back(current_);
}

void CFirmwareBurn::PostText(std::string text)
{
    std::lock_guard guard(lock_);
    // Replaces the text and keeps the current code, so a progress message does not hide an earlier
    // error code.
    current_.text = std::move(text);
    statuses_.push_back(current_);
}

void CFirmwareBurn::PostEnd(const std::vector<BurnStatus>& statuses, int32_t progress)
{
    // Statuses and progress change under one lock, so a reader cannot see the last status together
    // with the old progress.
    std::lock_guard guard(lock_);
    for (const BurnStatus& status : statuses) {
        current_ = status;
        statuses_.push_back(current_);
    }
    progress_ = progress;
}

void CFirmwareBurn::SetProgress(int32_t progress)
{
    std::lock_guard guard(lock_);
    progress_ = progress;
}

void CFirmwareBurn::SetScaledProgress(double p)
{
    // Leaves the top 7 percent for the reconfiguration: 100 becomes 93, and 50 becomes 46.5,
    // stored as 46.
    if (reconfigure_ != 0)
        p *= 0.93;
    if (!(p >= 0.0))  // NaN as well
        p = 0.0;
    SetProgress(static_cast<int32_t>(std::min(p, 100.0)));
}

BurnStatus CFirmwareBurn::ClearStatus()
{
    std::lock_guard guard(lock_);
    current_ = {};
    statuses_.clear();
    return current_;
}

BurnStatus CFirmwareBurn::CurrentStatus() const
{
    std::lock_guard guard(lock_);
    return current_;
}

std::deque<BurnStatus> CFirmwareBurn::QueuedStatuses() const
{
    std::lock_guard guard(lock_);
    return statuses_;
}

BurnStatus CFirmwareBurn::GetNextStatus()
{
    BurnStatus result;
    bool rateEnds = false;
    {
        std::lock_guard guard(lock_);
        // The newest status is never taken out of the queue. With A and B queued, the first call
        // returns A and every later one B, so a caller may poll at any rate and still see the
        // final status.
        if (statuses_.size() >= 2) {
            result = std::move(statuses_.front());
            statuses_.pop_front();
        } else {
            result = current_;
        }
        rateEnds =
            noDowngradeName_ && !endingRateText_.empty() && result.text.find(endingRateText_) != std::string::npos;
    }
    // An update counts as ended when its ending status is collected, not when it is posted: an
    // error code, the completion text or, without a file name, the rate text.
    const bool ended =
        result.code != ERRORS_NO_ERROR || result.text.find(kCompletionText) != std::string::npos || rateEnds;
    if (ended)
        busy_ = 0;
    return result;
}

int32_t CFirmwareBurn::GetIdleProgress() const
{
    if (store_ == nullptr)
        return 0;
    bool fpga = false;
    {
        std::lock_guard storeGuard(store_->StoreLock());
        fpga = store_->controlBoardFirmwareValues.word05 >= 3 && chunkSize_ == 136;
    }
    // Returns a number of queued blocks and not a percentage, taken from the FPGA image's queue
    // when word05 is at least 3 and the chunk size is 136.
    return static_cast<int32_t>(QueuedImageBlocks(fpga ? kFpgaImageId : kFirmwareImageId));
}

int32_t CFirmwareBurn::IsUpdateInProgress() const
{
    std::lock_guard guard(lock_);
    return busy_;
}

int32_t CFirmwareBurn::GetProgress() const
{
    std::lock_guard guard(lock_);
    return progress_;
}

void CFirmwareBurn::ForgetDriveFirmwareTexts()
{
    std::lock_guard guard(lock_);
    versionTexts_[DRIVE_BOOT_LOADER].clear();
    versionTexts_[BOOT_LOADER_AT_START].clear();
}

void CFirmwareBurn::ResetBurnState()
{
    // Stops further steps first but does not wait for a running one, so once the worker exists the
    // caller has to hold the step lock, as BurnFirmwareFile does.
    Stop();
    headerValuesListed_ = false;
    pass_ = 3;
    headerNameLine_.clear();
    downgradeSegmentFound_ = 0;
    validated_ = 0;
    fileLayout_ = FIRMWARE_LAYOUT_NONE;
    prepared_ = 0;
    chunkSize_ = 0;
    blockCount_ = 0;
    // Texts before IMAGE_TYPE survive a reset, apart from BOARD_NAME, which is cleared by name; a
    // new entry's place in the enumeration decides whether it is kept.
    for (std::size_t i = IMAGE_TYPE; i < VERSION_TEXT_COUNT; ++i)
        versionTexts_[i].clear();
    versionTexts_[BOARD_NAME].clear();
    imageByteCount_ = 0;
    nextSegmentPosition_ = 0;
    mainStartPosition_ = 0;
    downgradeStartPosition_ = 0;
    kindsToUpdate_ = 0;
    kindsCurrent_ = 0;
    restartFlag_ = 0;
    totalBlocks_ = 0;
    imageKind_ = IMAGE_KIND_BOOTLOADER;
    boardHardwareNumber_ = 0;
    areaWord_ = 0;
    expectApplication_ = 0;
    serialNumber_.clear();
    savedPowerUpValue_ = -1;
    reconfigure_ = 0;
    completed_ = 0;
    nameMode_ = 0;
    requiredLevel_ = 0;
    providedBootLoaderId_ = 0;
    providedFpgaBootLoaderId_ = 0;
    wideBoard_ = 0;
    rebootedAfterBootLoader_ = 0;
    lastSegmentVersion_.clear();
    std::lock_guard guard(lock_);
    progress_ = 0;
    busy_ = 0;
    statuses_.clear();
}

int32_t CFirmwareBurn::GetInt(uint32_t id)
{
    int32_t value = 0;
    // A missing store or a failed read also gives 0, so a caller cannot tell either from a stored
    // zero.
    if (store_ == nullptr || store_->GetParameterValueInt(id, value) != PARAMETER_OK)
        return 0;
    return value;
}

void CFirmwareBurn::SetInt(uint32_t id, int32_t value)
{
    if (store_ != nullptr)
        store_->SetParameterValueInt(id, value);
}

std::string CFirmwareBurn::GetText(uint32_t id)
{
    std::string text;
    if (store_ == nullptr || store_->GetParameterString(id, text) != PARAMETER_OK)
        return {};
    return text;
}

void CFirmwareBurn::SetText(uint32_t id, const std::string& text)
{
    if (store_ != nullptr)
        store_->SetParameterString(id, text);
}

bool CFirmwareBurn::HasReadDescriptor(uint32_t id)
{
    // The first argument selects the direction, 1 for reading and 0 for writing; an address of 0
    // means the drive's layout offers no such access.
    return store_ != nullptr && store_->GetRequestDescriptor(1, id).address != 0;
}

bool CFirmwareBurn::HasWriteDescriptor(uint32_t id)
{
    return store_ != nullptr && store_->GetRequestDescriptor(0, id).address != 0;
}

uint32_t CFirmwareBurn::QueuedImageBlocks(uint32_t parameter) const
{
    if (store_ == nullptr)
        return 0;
    // Any id other than kFpgaImageId is answered from the main firmware's queue.
    if (parameter == kFpgaImageId)
        return static_cast<uint32_t>(store_->fpgaFirmwareBurnData.QueuedBlockCount());
    return static_cast<uint32_t>(store_->firmwareBurnData.QueuedBlockCount());
}

bool CFirmwareBurn::TakeTicket(uint32_t ticket, int32_t* status)
{
    return link_ != nullptr && link_->TakeTicketStatus(ticket, status);
}

const char* CFirmwareBurn::KindName() const
{
    if (imageKind_ < 0 || imageKind_ >= static_cast<int32_t>(FirmwareImageKindNames.size()))
        return "";
    return FirmwareImageKindNames[imageKind_];
}

// Closes whatever the engine had open and opens the file being burnt again,
// from its start, with the stream's state cleared.
bool CFirmwareBurn::ReopenFirmwareFile()
{
    firmwareFile_.clear();
    // Opening a stream that is already open fails, so it is closed first. An empty name leaves it
    // closed, and the result is false.
    if (firmwareFile_.is_open())
        firmwareFile_.close();
    firmwareFile_.clear();
    if (!downgradeName_.empty())
        firmwareFile_.open(downgradeName_, std::ios::in | std::ios::binary);
    return firmwareFile_.is_open();
}

int32_t CFirmwareBurn::OpenFirmwareFile(std::streamoff position, std::streamoff offset)
{
    if (ReopenFirmwareFile()) {
        // A position that is not one (a failed stream's tell) or a sum past
        // the offset type leaves the stream failed: every line reads empty.
        constexpr std::streamoff limit = std::numeric_limits<std::streamoff>::max();
        // Subtracting from the limit keeps the test itself from overflowing; the sum is formed
        // only once it is known to fit.
        if (position < 0 || offset < 0 || position > limit - offset)
            firmwareFile_.setstate(std::ios::failbit);
        else
            firmwareFile_.seekg(position + offset, std::ios::beg);
        // 1 says that the file is open, not that the position was valid.
        return 1;
    }
    Stop();
    if (downgradeName_.empty())
        PostStatus(ERRORS_UNABLE_TO_PROCESS_FILE, "Error: Unable to burn.  Missing the Firmware to burn on the drive.");
    else
        PostFormatted(ERRORS_UNABLE_TO_OPEN_FILE, "Error: Could not open %s file.", downgradeName_);
    return 0;
}

void CFirmwareBurn::CloseFirmwareFile()
{
    if (firmwareFile_.is_open())
        firmwareFile_.close();
}

int32_t CFirmwareBurn::ClassifyFirstLine(const std::string& line)
{
    fileLayout_ = ClassifyFirmwareFirstLine(line);
    // The layout is returned and also kept in fileLayout_; an unknown one is reported through the
    // status, which BurnFirmwareFile tests instead of the return value.
    if (fileLayout_ == FIRMWARE_LAYOUT_NONE)
        PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: %s file format is altered.", downgradeName_);
    return fileLayout_;
}
