// The drive's side of an update: its mode and hardware levels, keeping its
// project, the switch to the boot loader, the erase check, the reboots, and
// writing and storing the project again afterwards.

#include "server/firmware/FirmwareBurn.h"
#include "server/guard/GuardValues.h"
#include "server/store/DriveParameterStore.h"

namespace {

// Memory-area words by image kind, with the safe-burn option's words for
// FPGA and COPROC.
constexpr int32_t kAreaWords[8] = {0x1111, 0x2222, 0x3333, 0x4444, 0x3333, 0x5555, 0x1111, 0x6666};

// Link types for which WriteProjectBack opens access to the drive before it writes the project;
// types 3 and 5 are among those left out.
bool IsSerialTypeLink(int32_t type)
{
    return type == 0 || type == 1 || type == 2 || type == 4 || type == 6 || type == 7;
}

}  // namespace

// Returns the mode as the store holds it after a verified read, or -1 once the update has been
// stopped and the error posted. Callers need only return on a negative value and must not post a
// second message.
int32_t CFirmwareBurn::ReadOperationalMode()
{
    modeTicket_ = link_->QueueVerifiedRead(kOperationalModeId);
    bool answered = false;
    int32_t status = 0;
    for (int poll = 0; poll < 120 && !answered; ++poll) {
        if (!SleepFor(50))
            break;
        // Ticket 0 means that nothing was queued, so it can never count as an answer and the polls
        // simply run out.
        answered = modeTicket_ != 0 && TakeTicket(modeTicket_, &status);
        if (!IsLinkConnected())
            break;
    }
    // Tested before the answer, so that a link lost during the wait is reported as a broken
    // connection and not as an unresponsive read.
    if (!IsLinkConnected()) {
        Stop();
        PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE, "Error: Connection to drive was broken.");
        return -1;
    }
    // An unanswered read and one the drive did not accept alike: the store
    // holds no new mode.
    if (!answered || status != 1) {
        Stop();
        PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE, "Error: Unresponsive read command.");
        return -1;
    }
    return GetInt(kOperationalModeId);
}

// Fills the two ids that GetHardwareMatchLevel compares with a segment's required level. Drives
// without the boot loader parameter get the defaults 1 and 0x8001.
void CFirmwareBurn::ReadHardwareLevels()
{
    int32_t bootLoaderWord = 0;
    if (HasReadDescriptor(kBootLoaderIdId)) {
        link_->QueueRead(kBootLoaderIdId);
        link_->QueueRead(kFpgaBootLoaderIdId);
        SleepFor(500);
        bootLoaderWord = GetInt(kBootLoaderIdId);
        // Only the low 16 bits carry the id: a word of 0x00050021 gives 0x21, which is 33. A low
        // half of 0xFFFF is replaced by the default, as it is for the FPGA id below.
        const int32_t low = bootLoaderWord & 0xFFFF;
        bootLoaderId_ = low == 0xFFFF ? 1 : low;
        const int32_t fpga = GetInt(kFpgaBootLoaderIdId) & 0xFFFF;
        fpgaBootLoaderId_ = fpga == 0xFFFF ? 0x8001 : fpga;
    }
    // The word is still 0 when the parameter does not exist or the store holds 0 for it. Both ids
    // then take their defaults, replacing an FPGA id read just above.
    if (bootLoaderWord == 0) {
        bootLoaderId_ = 1;
        fpgaBootLoaderId_ = 0x8001;
    }
}

// Refuses without a link or a validated file. A release file is then walked segment by segment
// through ReadNextSegment; any other layout is prepared and transferred here as one image.
BurnStatus CFirmwareBurn::StartBurn()
{
    if (!IsLinkConnected()) {
        PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE, "Error: Must be connected to a drive to update firmware.");
    } else if (validated_ == 0) {
        if (!downgradeName_.empty())
            PostStatus(ERRORS_INVALID_FILE, "Error: Invalid File.");
        else
            PostStatus(ERRORS_FILE_NAME_NOT_SET, "Error: No file has been validated yet.");
    } else if (fileLayout_ == FIRMWARE_LAYOUT_RELEASE) {
        ReadNextSegment(pass_);
    } else if (PrepareDriveForBurn() && !TransferSegmentData(nextSegmentPosition_)) {
        // Reached only when the drive was prepared but the image could not be read. A false result
        // from PrepareDriveForBurn ends the call without this message, because the data was never
        // tried.
        PostStatus(ERRORS_READING_SEGMENT_DATA,
                   "Error: Problem reading in data.  The operation can not continue.\r\nDue to error in the update "
                   "firmware file, partial update of firmware was possible.");
        Stop();
    }
    return CurrentStatus();
}

// Splits on the drive's mode: 4 to 63 means the application runs and its project is read into the
// store first, 0 to 3 goes straight to the boot loader command. Either way the work is only begun
// here; the scheduled step continues it from state 1026 or 1027. Returns false when the mode was
// refused or a wait was cut short.
bool CFirmwareBurn::PrepareDriveForBurn()
{
    const int32_t mode = ReadOperationalMode();
    if (mode < 0)
        return false;
    if (mode > 63) {
        Stop();
        PostFormatted(ERRORS_INVALID_OPERATION_MODE, "Error: Invalid operational mode %u returned.",
                      static_cast<uint32_t>(mode));
        return false;
    }
    // Drives that can write the countdown parameter get the value 4; the others get the word at
    // index 3 of the store sequence through the command queue. The request is forced because it is
    // sent twice below, and an equal one still waiting would otherwise swallow the second.
    auto sendCountdownOrFourthWord = [this] {
        if (HasWriteDescriptor(kCountdownId)) {
            SetInt(kCountdownId, 4);
            link_->QueueWrite(kCountdownId | IFirmwareBurnLink::kForce);
        } else {
            store_->storeDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[3]);
            link_->QueueWrite(kCommandQueueId | IFirmwareBurnLink::kForce);
        }
    };
    if (mode >= 4) {
        // The application runs: keep the drive's project first.
        if (HasReadDescriptor(kStoredFirmwareNameId)) {
            SetText(kStoredFirmwareNameId, "Undefined");
            link_->QueueWrite(kStoredFirmwareNameId);
        }
        // Changes the power-up value in the store as well as in the drive. WriteProjectBack puts
        // savedPowerUpValue_ back in the store before the project is written.
        SetInt(kPowerUpId, 1);
        link_->QueueWrite(kPowerUpId);
        // Also refreshes linkType_ from the link, which the CAN test further down relies on, so it
        // has to stay ahead of that test.
        SendStoreCommand();
        PostText("Reading the project from the drive.");
        if (!SleepFor(300))
            return false;
        sendCountdownOrFourthWord();
        if (!SleepFor(300))
            return false;
        link_->ReadAllBlocksFromDrive();
        {
            // One hold of the store lock covers both values, so that no other holder of the lock
            // sees the new project version with the old configuration word. It comes after the
            // block read, which brings the drive's values into the store.
            std::lock_guard storeGuard(store_->StoreLock());
            store_->SetProjectVersionText(store_->GetDriveVersionText());
            store_->projectConfigurationWord = static_cast<uint32_t>(GetInt(kBoardModeId));
        }
        link_->RestoreLinkRxTimeOut();
        // The bridge is switched off before the boot loader is entered. CAN does it with a control
        // word of 0, other links through the amplifier enable data, and each keeps its own ticket.
        if (linkType_ == kLinkCan) {
            SetInt(kCanControlWordId, 0);
            canDisableTicket_ = link_->QueueVerifiedWrite(kCanControlWordId);
        } else {
            disableTicket_ = store_->amplifierEnableData.QueueBridgeDisable(true, true);
        }
        sendCountdownOrFourthWord();
        state_ = 1026;
        // Kept for WriteProjectBack, which compares it with the board mode found after the update
        // to see whether the setup has to be adapted.
        savedBoardMode_ = GetInt(kBoardModeId);
        tryCounter_ = 0;
        ScheduleStep(50);
    } else {
        if (mode != 1)
            PostText("Switching to Bootloader mode.");
        else if (imageKind_ != IMAGE_KIND_BOOTLOADER)
            PostText("Verifying Bootloader mode.");
        else
            PostText(kCurrentText);
        link_->RestoreLinkRxTimeOut();
        // Only the store's copy of the mode is set here; what is sent to the drive is the mode
        // command, as a verified write whose ticket is kept in modeTicket_.
        SetInt(kOperationalModeId, 1);
        SetInt(kModeCommandId, static_cast<int32_t>(qvx::guard::kBootloaderModeCommand));
        modeTicket_ = link_->QueueVerifiedWrite(kModeCommandId);
        state_ = 1027;
        tryCounter_ = 0;
        ScheduleStep(50);
    }
    // The range test guards the index into kAreaWords, which has eight entries, so a new image
    // kind needs a word there too. For a kind outside the range the earlier area word and chunk
    // size stay in force. With the safe-burn option, FPGA changes from its table word to 0x6666
    // and COPROC to 0x7777.
    if (imageKind_ >= 0 && imageKind_ < IMAGE_KIND_NONE) {
        areaWord_ = kAreaWords[imageKind_];
        if (safeBurnOption_ != 0 && imageKind_ == IMAGE_KIND_FPGA)
            areaWord_ = 0x6666;
        if (safeBurnOption_ != 0 && imageKind_ == IMAGE_KIND_COPROC)
            areaWord_ = 0x7777;
        chunkSize_ = FirmwareImageChunkSize(imageKind_);
    }
    prepared_ = 1;
    // Both callers run TransferSegmentData as soon as this returns, so the old blocks have to be
    // cleared here; clearing later would discard the new image.
    store_->firmwareBurnData.ClearQueuedBlocks();
    store_->fpgaFirmwareBurnData.ClearQueuedBlocks();
    store_->SyncDerivedMotorValues();
    return true;
}

// The link type picks the request: types 0, 4 and 7 send a count of 2, others 3. Without the
// countdown parameter the word at index 0 or 1 of the store sequence takes its place. Type 4, for
// example, sends 2 or the word at index 0.
void CFirmwareBurn::SendStoreCommand()
{
    linkType_ = link_->GetLinkInterfaceType();
    const bool shortCount = linkType_ == 0 || linkType_ == 4 || linkType_ == 7;
    if (HasReadDescriptor(kCountdownId)) {
        SetInt(kCountdownId, shortCount ? 2 : 3);
        link_->QueueWrite(kCountdownId | IFirmwareBurnLink::kForce);
    } else {
        store_->storeDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[shortCount ? 0 : 1]);
        link_->QueueWrite(kCommandQueueId | IFirmwareBurnLink::kForce);
    }
    SleepFor(300);
}

// Judges the erase from values already in the store; no read is queued here, so the caller must
// have fetched the word for the current image kind beforehand. Kinds without a case pass
// unchecked.
bool CFirmwareBurn::IsEraseVerified()
{
    switch (imageKind_) {
    case IMAGE_KIND_BOOTLOADER:
    case IMAGE_KIND_DOWNGRADE: {
        const int32_t value = GetInt(0x210000) & 0xFFFF;
        return value == 1006 || value == 53007;
    }
    case IMAGE_KIND_MAIN:
    case IMAGE_KIND_CORE: {
        // Only the low half counts: 0x0001EB6C is reduced to 0xEB6C, which is 60268 and passes.
        const int32_t value = GetInt(0x210001) & 0xFFFF;
        return value == 60268 || value == 12974;
    }
    case IMAGE_KIND_DRIVER:
    case IMAGE_KIND_FPGA:
        return (GetInt(0x210002) & 0xFFFF) == 0;
    default:
        return true;
    }
}

// Returns 1 when the update may go on and 0 when it was stopped or a wait was cut short. The
// divisor sets the share of the remaining progress to take, and 0 leaves the progress alone.
int32_t CFirmwareBurn::RebootDrive(int32_t divisor)
{
    if (!IsLinkConnected()) {
        Stop();
        // Once images have been burned and completed, a lost link costs only the reconfiguration,
        // so the status code stays ERRORS_NO_ERROR and the progress goes to 100.
        if (kindsToUpdate_ != 0 && completed_ != 0) {
            SetProgress(100);
            PostFormatted(ERRORS_NO_ERROR,
                          "Error: %s\r\nConnection to drive was broken.  Unable to reconfigure the drive.",
                          kCompletionText);
        } else {
            PostStatus(ERRORS_NOT_CONNECTED_TO_DRIVE,
                       "Error: Connection to drive was broken.  Unable to reconfigure the drive.");
        }
        link_->PurgeLinkRxQueue();
        return 0;
    }
    // Takes one share before the reboot and one after it. From 40 with a divisor of 3, 60 / 3
    // gives 60 here, and 40 / 2 gives 80 at the end.
    if (divisor != 0) {
        std::lock_guard guard(lock_);
        progress_ += (100 - progress_) / divisor;
    }
    SetInt(kRebootRequestId, 0);
    rebootTicket_ = link_->QueueVerifiedWrite(kOperationalModeBlock);
    bool answered = false;
    int32_t status = 0;
    for (int poll = 0; poll < 300; ++poll) {
        // An ended ticket counts as an answer whatever its status; only silence through all 300
        // polls is reported as no response.
        if (rebootTicket_ != 0 && TakeTicket(rebootTicket_, &status)) {
            answered = true;
            break;
        }
        if (!SleepFor(50))
            return 0;
    }
    if (!answered) {
        Stop();
        PostStatus(ERRORS_NO_RESPONSE_ON_REBOOT_REQUEST, "No response to reboot command.");
        link_->PurgeLinkRxQueue();
        return 0;
    }
    int32_t result = 1;
    // SynqNet needs its port opened again and a fresh connection probe after the reboot. The other
    // links only wait, and UDP is given three times as long.
    if (linkType_ == kLinkSynqNet) {
        if (!SleepFor(5500))
            return 0;
        link_->DrainQueue();
        link_->OpenLinkPort();
        if (!SleepFor(3500))
            return 0;
        link_->AttemptToConnect();
        // The probe reads only the mode and the firmware text: the control
        // board is read again, and its answer awaited, so that the check
        // below compares the drive now at the address, not the one read
        // before the reboot (an unanswered read counts as another drive).
        bool boardRead = false;
        if (IsLinkConnected()) {
            const uint32_t boardTicket = link_->QueueVerifiedRead(kControlBoardBlock);
            for (int poll = 0; boardTicket != 0 && poll < 100; ++poll) {
                int32_t boardStatus = 0;
                if (TakeTicket(boardTicket, &boardStatus)) {
                    boardRead = boardStatus == 1;
                    break;
                }
                if (!SleepFor(50))
                    return 0;
            }
        }
        std::string serial;
        {
            // The serial number is copied out under the store lock, so that the comparison and the
            // messages below run without holding it.
            std::lock_guard storeGuard(store_->StoreLock());
            serial = store_->controlBoardValues.GetSerialNumber();
        }
        // Matters only when the application is expected to run again. Otherwise the result stays 1
        // and ReconnectAfterReboot ends the update with its boot mode message.
        if (expectApplication_ != 0 && (!IsLinkConnected() || !boardRead || serial != serialNumber_)) {
            Stop();
            PostStatus(ERRORS_UNABLE_TO_RECONNECT, "Unable to re-connect to amplifier.");
            link_->PurgeLinkRxQueue();
            link_->DrainQueue();
            result = 0;
        }
    } else if (!SleepFor(linkType_ == kLinkUdp ? 18000 : 6000)) {
        return 0;
    }
    // A divisor of 1 has already taken the whole remainder before the reboot, and here it would
    // divide by zero.
    if (divisor > 1) {
        std::lock_guard guard(lock_);
        progress_ += (100 - progress_) / (divisor - 1);
    }
    return result;
}

// Returns 1 to let the project be written back when the application is expected. Otherwise the
// drive is in boot mode and the update ends here with a 0; the queue is drained last, which also
// closes the port.
int32_t CFirmwareBurn::ReconnectAfterReboot()
{
    if (expectApplication_ != 0)
        return 1;
    Stop();
    if (kindsToUpdate_ != 0 && completed_ != 0) {
        SetProgress(100);
        PostFormatted(ERRORS_NO_ERROR, "%s\r\nConnected to drive in boot mode.\r\nDisconnecting from drive.",
                      kCompletionText);
    } else {
        PostStatus(WARNING_CONNECTED_IN_BOOT_MODE, "Connected to drive in boot mode.\r\nDisconnecting from drive.");
    }
    link_->DrainQueue();
    return 0;
}

// Returns 1 only when WriteProjectBlocks reports success. A failure after a completed burn is
// still shown with the completion text and full progress, because the firmware itself is in the
// drive.
int32_t CFirmwareBurn::WriteProjectBack()
{
    link_->QueueRead(kOperationalModeId);
    if (!SleepFor(linkType_ == kLinkUdp ? 2000 : 200))
        return 0;
    const int32_t mode = GetInt(kOperationalModeId);
    const bool reportCompleted = kindsToUpdate_ != 0 && completed_ != 0;
    // The same border as in PrepareDriveForBurn: modes up to 3 mean the application does not run,
    // so there is nothing that could take the project.
    if (mode <= 3) {
        Stop();
        if (reportCompleted) {
            SetProgress(100);
            PostFormatted(WARNING_UNABLE_TO_SAVE_PROJECT,
                          "%s\r\nUnexpected operational mode after rebooting drive.\r\nCould not save current project "
                          "to drive.",
                          kCompletionText);
        } else {
            PostStatus(WARNING_UNABLE_TO_SAVE_PROJECT,
                       "Unexpected operational mode after rebooting drive.\r\nCould not save current project to "
                       "drive.");
        }
        return 0;
    }
    if (IsSerialTypeLink(linkType_)) {
        SetInt(kAccessControlId, static_cast<int32_t>(qvx::guard::kOpenAccessValue));
        link_->QueueWrite(kAccessControlId);
    }
    // Undoes the 1 that PrepareDriveForBurn put in the store, which would otherwise go out with
    // the project. The saved value is then set to -1, as it has been used up.
    if (prepared_ != 0) {
        SetInt(kPowerUpId, savedPowerUpValue_);
        savedPowerUpValue_ = -1;
    }
    PostText("  Writing the project to the drive.");
    {
        std::lock_guard guard(lock_);
        progress_ += (100 - progress_) / 5;
    }
    // Has to be read before the bridge is disabled below. A bridge that was already inhibited is
    // left off after the project has been written.
    const bool bridgeWasInhibited = (GetInt(kStatusWordId) & 0x2) != 0;
    link_->QueueRead(kFirmwareVersionId);
    if (!SleepFor(200))
        return 0;
    std::string firmwareText;
    {
        std::lock_guard storeGuard(store_->StoreLock());
        firmwareText = store_->controlBoardFirmwareValues.GetFirmwareVersion();
    }
    // The store takes on the version just read before the project goes out, and the same text is
    // handed to WriteProjectBlocks.
    store_->ApplyFirmwareVersion(firmwareText, false);
    link_->QueueRead(kFunctionalityBlock);
    link_->QueueRead(kPowerBoardBlock);
    link_->QueueRead(kControlBoardBlock);
    if (linkType_ == kLinkCan) {
        SetInt(kCanControlWordId, 0);
        link_->QueueWrite(kCanControlWordId);
    } else {
        store_->amplifierEnableData.QueueBridgeDisable();
    }
    const int32_t boardMode = GetInt(kBoardModeId);
    // A saved mode of 0xFFFF means there is nothing to compare with. On a change the hall mask
    // becomes 255, and board mode 6 also gets its commutation and software setup. These calls
    // change only the store, so they must come before WriteProjectBlocks.
    if (savedBoardMode_ != 0xFFFF && boardMode != savedBoardMode_) {
        SetInt(kHallMaskId, 255);
        if (boardMode == 6) {
            SetInt(kMotorCommutationId, 1);
            SetInt(kSetupSoftwareId, 2);
        }
    }
    const bool written = link_->WriteProjectBlocks(firmwareText);
    // Runs even when the project could not be written, so a failed write does not leave a
    // previously active bridge off. CAN is left out because its bridge was switched off by the
    // control word.
    if (!bridgeWasInhibited && linkType_ != kLinkCan)
        store_->amplifierEnableData.QueueBridgeEnable();
    if (HasReadDescriptor(kStoredFirmwareNameId)) {
        // A release file leaves its header's name line in the drive; other layouts leave
        // "Undefined", the text PrepareDriveForBurn stored. This comes before the failure return,
        // so the name is queued even when the project write failed.
        SetText(kStoredFirmwareNameId, fileLayout_ == FIRMWARE_LAYOUT_RELEASE ? headerNameLine_ : "Undefined");
        link_->QueueWrite(kStoredFirmwareNameId);
    }
    if (!written) {
        if (reportCompleted) {
            SetProgress(100);
            PostFormatted(WARNING_COULD_NOT_WRITE_PROJECT, "%s Could not write project to drive.", kCompletionText);
        } else {
            PostStatus(WARNING_COULD_NOT_WRITE_PROJECT, "  Could not write project to drive.");
        }
        return 0;
    }
    return 1;
}

// Asks the drive to keep its parameters, either by repeated countdown writes or by the four words
// of the store sequence. Returns 1 on each path, also when a wait is cut short, so the result says
// nothing about success.
int32_t CFirmwareBurn::StoreParametersInDrive()
{
    {
        std::lock_guard guard(lock_);
        progress_ += (100 - progress_) / 4;
    }
    link_->QueueRead(kSecondVersionId);
    link_->QueueRead(kPowerBoardBlock);
    store_->storeDriveParametersData.StartCountdown();
    const int32_t repeats = static_cast<int32_t>(store_->storeDriveParametersData.repeatCount);
    PostText("  Storing the drive parameters.");
    if (HasReadDescriptor(kCountdownId)) {
        for (int32_t i = 0; i < repeats; ++i) {
            link_->QueueWrite(kCountdownId | IFirmwareBurnLink::kForce);
            // The pause separates two writes, so none follows the last: three repeats make two
            // pauses here.
            if (i + 1 < repeats && !SleepFor(200))
                return 1;
        }
    } else {
        // The words go out in index order, one per write and with a pause between them. Each write
        // is forced, since all four use the same request code.
        for (int i = 0; i < 4; ++i) {
            store_->storeDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[i]);
            link_->QueueWrite(kCommandQueueId | IFirmwareBurnLink::kForce);
            if (i < 3 && !SleepFor(200))
                return 1;
        }
    }
    SleepFor(2500);
    return 1;
}
