#include "server/firmware/FirmwareBurn.h"

#include <atomic>
#include <limits>

namespace {

std::atomic<CFirmwareBurn*> newestBurn{nullptr};

}  // namespace

CFirmwareBurn* GetNewestFirmwareBurn()
{
    return newestBurn;
}

CFirmwareBurn::CFirmwareBurn()
{
    ResetBurnState();
    ClearStatus();
    newestBurn = this;
}

CFirmwareBurn::~CFirmwareBurn()
{
    CFirmwareBurn* self = this;
    newestBurn.compare_exchange_strong(self, nullptr);
}

void CFirmwareBurn::BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string&, const std::string&, int32_t)
{
    {
        std::lock_guard guard(lock_);
        busy_ = 1;
    }
    PostStatus(ERRORS_UNABLE_TO_PROCESS_FILE, kNotAvailableText);
    *result = ERRORS_UNABLE_TO_PROCESS_FILE;
}

void CFirmwareBurn::PostStatus(int32_t code, std::string text)
{
    std::lock_guard guard(lock_);
    current_ = {code, std::move(text)};
    statuses_.push_back(current_);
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
    std::lock_guard guard(lock_);
    if (statuses_.size() < 2) {
        // The last status stays current; the refused update is over.
        statuses_.clear();
        busy_ = 0;
        return current_;
    }
    BurnStatus oldest = std::move(statuses_.front());
    statuses_.pop_front();
    return oldest;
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

void CFirmwareBurn::Stop()
{
    state_ = 0;
    tryCounter_ = 0;
    progressBase_ = 0;
}

void CFirmwareBurn::ResetBurnState()
{
    Stop();
    headerValuesListed_ = false;
    pass_ = 3;
    headerNameLine_.clear();
    downgradeSegmentFound_ = 0;
    validated_ = 0;
    fileLayout_ = FIRMWARE_LAYOUT_NONE;
    prepared_ = 0;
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
    reconfigure_ = 0;
    completed_ = 0;
    nameMode_ = 0;
    requiredLevel_ = 0;
    providedBootLoaderId_ = 0;
    providedFpgaBootLoaderId_ = 0;
    wideBoard_ = 0;
    std::lock_guard guard(lock_);
    progress_ = 0;
    busy_ = 0;
    statuses_.clear();
}

// Closes whatever the engine had open and opens the file being burnt again,
// from its start, with the stream's state cleared.
bool CFirmwareBurn::ReopenFirmwareFile()
{
    firmwareFile_.clear();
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
        if (position < 0 || offset < 0 || position > limit - offset)
            firmwareFile_.setstate(std::ios::failbit);
        else
            firmwareFile_.seekg(position + offset, std::ios::beg);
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
    if (fileLayout_ == FIRMWARE_LAYOUT_NONE)
        PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: %s file format is altered.", downgradeName_);
    return fileLayout_;
}
