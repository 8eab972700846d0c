// The burn state machine: one step of an update per call, run by the
// engine's worker every step interval while the state is not 0.

#include <cmath>

#include "server/firmware/FirmwareBurn.h"
#include "server/guard/GuardValues.h"
#include "server/store/DriveParameterStore.h"

namespace {

// Empty polls allowed in states 1027, 1032 and 1028 before a missing write status counts as a
// timeout. The counter is raised before it is compared, so 19 empty polls keep waiting and the
// 20th gives up.
constexpr int32_t kTryLimit = 20;
// Limit for the erase check, which waits on a read. Empty polls 1 to 27 each queue a new read, and
// the 28th reports the timeout.
constexpr int32_t kChecksumTryLimit = 28;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Runs the branch for the given state and leaves the next one in state_, so waiting for the drive
// means returning and being called again. Waiting states hold the ticket of a queued transfer:
// TakeTicket returns false while no status has come, and a status of 1 means success. After the
// erase the order is 1029, 1030, 1025, then 1031 for a release file or FinishUpdate for other
// layouts. The waiting states share tryCounter_, so it must be 0 when a new wait begins, or that
// wait gets fewer polls.
void CFirmwareBurn::Step(int32_t state)
{
    const std::string& version = SegmentVersion();
    int32_t status = 0;
    switch (state) {
    case 1033: {  // validate
        PauseSteps();
        PostText(kValidatingText);
        // At most one reader runs, chosen by the layout. No return value is used: a reader reports
        // a bad file through the current status, which is tested right after.
        if (fileLayout_ == FIRMWARE_LAYOUT_RELEASE) {
            pass_ = 3;
            ValidateReleaseFile();
        } else if (fileLayout_ == FIRMWARE_LAYOUT_SINGLE_SEGMENT) {
            ReadSegmentFileHeader();
        } else if (fileLayout_ == FIRMWARE_LAYOUT_HARDWARE_REQUIREMENTS) {
            ReadImageFileType();
        }
        // On an error this branch sets neither validated_ nor state 1034, so it does not lead on
        // to the burn.
        if (CurrentStatus().code != ERRORS_NO_ERROR)
            return;
        ReadHardwareLevels();
        validated_ = 1;
        state_ = 1034;
        ScheduleStep(50);
        CloseFirmwareFile();
        return;
    }
    case 1034:  // start burn
        PauseSteps();
        StartBurn();
        return;
    case 1026: {  // drive disable
        // CAN links keep the disable request under a ticket of their own, so the link type decides
        // which one is polled.
        const uint32_t ticket = linkType_ == kLinkCan ? canDisableTicket_ : disableTicket_;
        if (ticket == 0) {
            // Nothing was queued (the link dropped): no status will come.
            Stop();
            PostFormatted(ERRORS_UNABLE_TO_DISABLE_DRIVE,
                          "Error: Unable to disable drive for updating firmware. Status = %u.", 0u);
            return;
        }
        // Without a status the state stays as it is and the next step polls again, until
        // kDisableStepLimit is reached. The timeout text prints status 0 because no real status
        // exists.
        if (!TakeTicket(ticket, &status)) {
            if (++tryCounter_ >= kDisableStepLimit) {
                Stop();
                PostFormatted(ERRORS_UNABLE_TO_DISABLE_DRIVE,
                              "Error: Unable to disable drive for updating firmware. Status = %u.", 0u);
            }
            return;
        }
        PauseSteps();
        // Cleared so that state 1027 starts with its full number of polls, however many the
        // disable took.
        tryCounter_ = 0;
        if (status != 1) {
            Stop();
            PostFormatted(ERRORS_UNABLE_TO_DISABLE_DRIVE,
                          "Error: Unable to disable drive for updating firmware. Status = %u.",
                          static_cast<uint32_t>(status));
            return;
        }
        PostText("Switching to Bootloader mode.");
        if (!SleepFor(1500))
            return;
        // The queued write names only the parameter, so its value has to be stored first. The
        // operational mode is only set in the stored values here; the mode command is what goes to
        // the drive, and state 1027 polls its ticket.
        SetInt(kOperationalModeId, 1);
        SetInt(kModeCommandId, static_cast<int32_t>(qvx::guard::kBootloaderModeCommand));
        modeTicket_ = link_->QueueVerifiedWrite(kModeCommandId);
        state_ = 1027;
        if (!SleepFor(2500))
            return;
        ScheduleStep(50);
        return;
    }
    case 1027: {  // mode change
        if (!TakeTicket(modeTicket_, &status)) {
            if (++tryCounter_ >= kTryLimit) {
                tryCounter_ = 0;
                PauseSteps();
                Stop();
                // An empty version selects a wording that speaks of firmware in general. Later
                // error branches make the same choice.
                if (!version.empty())
                    PostFormatted(ERRORS_UNABLE_TO_SEND_CHANGEDRIVEMODE_MESSAGE,
                                  "Error: Timed-out, unable to send message to change drive mode for updating "
                                  "%s.\r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file again.",
                                  version);
                else
                    PostStatus(ERRORS_UNABLE_TO_SEND_CHANGEDRIVEMODE_MESSAGE,
                               "Error: Timed-out, unable to send message to change drive mode for updating "
                               "firmware.\r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file again.");
            }
            return;
        }
        tryCounter_ = 0;
        PauseSteps();
        if (status != 1) {
            Stop();
            if (!version.empty())
                PostFormatted(ERRORS_UNABLE_TO_CHANGE_DRIVE_MODE,
                              "Error: Unable to change drive mode for updating %s. Status = %u", version,
                              static_cast<uint32_t>(status));
            else
                PostFormatted(ERRORS_UNABLE_TO_CHANGE_DRIVE_MODE,
                              "Error: Unable to change drive mode for updating firmware. Status = %u",
                              static_cast<uint32_t>(status));
            return;
        }
        PostText("Retrieving burn information . . .");
        if (!SleepFor(4000))
            return;
        // Both the boot loader noted at the start and the one now in the drive must pass the test
        // for the flash data step. The programming mode is then written twice: here with a match
        // code, and in state 1032 with areaWord_, which starts the erase. Otherwise areaWord_ is
        // written at once and state 1032 is left out.
        if (IsBootloaderFirmware(versionTexts_[BOOT_LOADER_AT_START]) &&
            IsBootloaderFirmware(versionTexts_[DRIVE_BOOT_LOADER])) {
            // The order of the tests matters: a wide board or a release file uses the match level
            // even for an FPGA image. Only when neither applies does an FPGA or COPROC image give
            // 2, and the remaining kinds keep 1.
            int32_t code = 1;
            if (wideBoard_ != 0 || fileLayout_ == FIRMWARE_LAYOUT_RELEASE)
                code = GetHardwareMatchLevel(requiredLevel_);
            else if (imageKind_ == IMAGE_KIND_FPGA || imageKind_ == IMAGE_KIND_COPROC)
                code = 2;
            SetInt(kProgrammingModeId, code);
            programmingTicket_ = link_->QueueVerifiedWrite(kProgrammingModeId);
            state_ = 1032;
        } else {
            PostText("Erasing non-volatile program memory.");
            tryCounter_ = 0;
            SetInt(kProgrammingModeId, areaWord_);
            programmingTicket_ = link_->QueueVerifiedWrite(kProgrammingModeId);
            state_ = 1028;
        }
        ScheduleStep(50);
        return;
    }
    case 1032: {  // flash data
        if (!TakeTicket(programmingTicket_, &status)) {
            if (++tryCounter_ >= kTryLimit) {
                tryCounter_ = 0;
                PauseSteps();
                Stop();
                // The text names the boot loader in the drive, not the segment; version only
                // chooses between the two wordings.
                if (!version.empty())
                    PostFormatted(ERRORS_UNABLE_TO_SEND_GET_FLASHKEY_MESSAGE,
                                  "Error: Timed-out, unable to send message to get flash data from %s. \r\nDo not "
                                  "cycle power on the drive.\r\nReconnect and burn *.kff file again.",
                                  versionTexts_[DRIVE_BOOT_LOADER]);
                else
                    PostStatus(ERRORS_UNABLE_TO_SEND_GET_FLASHKEY_MESSAGE,
                               "Error: Timed-out, unable to send message to get flash data for firmware. \r\nDo not "
                               "cycle power on the drive.\r\nReconnect and burn *.kff file again.");
            }
            return;
        }
        tryCounter_ = 0;
        PauseSteps();
        if (status != 1) {
            Stop();
            if (!version.empty())
                PostFormatted(ERRORS_UNABLE_TO_GET_FLASHKEY, "Error: Unable to get flash data from %s. Status = %u",
                              versionTexts_[DRIVE_BOOT_LOADER], static_cast<uint32_t>(status));
            else
                PostFormatted(ERRORS_UNABLE_TO_GET_FLASHKEY,
                              "Error: Unable to get flash data for firmware. Status = %u",
                              static_cast<uint32_t>(status));
            return;
        }
        // The status of the first write has been taken, so its ticket member can be reused for the
        // second write to the same parameter. State 1028 polls that member whether the write was
        // queued here or in state 1027.
        SetInt(kProgrammingModeId, areaWord_);
        programmingTicket_ = link_->QueueVerifiedWrite(kProgrammingModeId);
        state_ = 1028;
        PostText("Erasing non-volatile program memory.");
        ScheduleStep(50);
        return;
    }
    case 1028: {  // erase
        if (!TakeTicket(programmingTicket_, &status)) {
            if (++tryCounter_ >= kTryLimit) {
                PauseSteps();
                if (!version.empty())
                    PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                                  "Error %d: Timed-out in attempting to send message to erase non volatile memory for "
                                  "updating %s. \r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file "
                                  "again.",
                                  static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY), version);
                else
                    PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                                  "Error %d: Timed-out in attempting to send message to erase non volatile memory for "
                                  "updating firmware. \r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff "
                                  "file again.",
                                  static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY));
                tryCounter_ = 0;
            }
            return;
        }
        PauseSteps();
        // A status of 1 shows that the request to erase went through, not that the memory is
        // blank. State 1029 has to confirm that before anything is programmed.
        if (status == 1) {
            link_->SetNormalTimeOut();
            state_ = 1029;
            PostText("Validating the erase.");
            // The read is queued at once, but the next step is scheduled after 5000 instead of the
            // usual 50, which leaves the erase time to work before the first poll.
            checksumTicket_ = link_->QueueVerifiedRead(kChecksumBlock);
            ScheduleStep(5000);
        } else {
            PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                          "Error %d: Unable to start erasing non volatile memory for updating firmware. Status = %u",
                          static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY), static_cast<uint32_t>(status));
        }
        tryCounter_ = 0;
        return;
    }
    case 1029: {  // erase check
        if (!TakeTicket(checksumTicket_, &status)) {
            if (++tryCounter_ < kChecksumTryLimit) {
                // The new ticket replaces the old one, so only the latest read can end the wait;
                // an answer to an earlier read is no longer looked for.
                checksumTicket_ = link_->QueueVerifiedRead(kChecksumBlock);
            } else {
                PauseSteps();
                if (!version.empty())
                    PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                                  "Error %d: Timed-out in attempting to send message to check for erasing non volatile "
                                  "memory %s.\r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file "
                                  "again.",
                                  static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY), version);
                else
                    PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                                  "Error %d: Timed-out in attempting to send message to check for erasing non volatile "
                                  "memory.\r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file again.",
                                  static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY));
                tryCounter_ = 0;
            }
            return;
        }
        PauseSteps();
        // The status only tells that the checksum block was read; IsEraseVerified judges the
        // result. A block that was read but does not pass gets its own error text, apart from a
        // read that failed.
        if (status == 1 && IsEraseVerified()) {
            link_->ExtendTimeOut();
            // Only the first block is sent with a ticket. The others are queued in state 1030
            // after it has succeeded, so a refused first block leaves none of them in the queue.
            // The time limit is extended beforehand so that it already applies to this write.
            firstBlockTicket_ = link_->QueueVerifiedWrite(programmingParameter_);
            state_ = 1030;
            ScheduleStep(50);
            tryCounter_ = 0;
        } else if (status == 1) {
            PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY, "Error %d: Erasing non volatile memory failed.",
                          static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY));
        } else {
            PostFormatted(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY,
                          "Error %d: Unable to erase non volatile memory for updating firmware. Status = %u",
                          static_cast<int32_t>(ERRORS_UNABLE_ERASE_NON_VOLATILE_MEMORY), static_cast<uint32_t>(status));
            tryCounter_ = 0;
        }
        return;
    }
    case 1030: {  // first block
        if (!TakeTicket(firstBlockTicket_, &status)) {
            if (++tryCounter_ >= firstBlockLimit_) {
                PauseSteps();
                PostStatus(ERRORS_UNABLE_COMPLETE_FIRMWARE_BURN,
                           "Error:  Timed-out in attempting to send message to burn the first segment of data.  "
                           "Re-select and update the firmware again.");
                tryCounter_ = 0;
            }
            return;
        }
        if (status == 1) {
            PauseSteps();
            // Passing the current code back keeps it unchanged while the text is replaced.
            PostFormatted(CurrentStatus().code, "Transferring %s data.", KindName());
            tryCounter_ = 0;
            // Counting starts at 1 because the first block is already sent: a blockCount_ of 5
            // queues 4 more, and a count of 1 queues none. These writes have no tickets, so state
            // 1025 follows them by counting what is still queued.
            for (int32_t i = 1; i < blockCount_; ++i)
                link_->QueueWrite(programmingParameter_ | IFirmwareBurnLink::kForce);
            state_ = 1025;
            ScheduleStep(500);
        } else {
            // With 0 here the completion text cannot be added later, since states 1036 and 1039
            // and FinishUpdate all require a non-zero value for it.
            kindsToUpdate_ = 0;
            PauseSteps();
            tryCounter_ = 0;
            Stop();
            PostStatus(ERRORS_UNABLE_COMPLETE_FIRMWARE_BURN,
                       "Error: The first burn segment failed.  Re-select and update the firmware again.");
        }
        return;
    }
    case 1025: {  // burning
        PostFormatted(CurrentStatus().code, "Burning %s segment", KindName());
        // In a release file the progress reached so far becomes the base for the next segment. It
        // is taken only when the version text changes: this branch runs many times per segment,
        // and taking it on each run would count the same blocks again.
        if (fileLayout_ == FIRMWARE_LAYOUT_RELEASE && version != lastSegmentVersion_) {
            lastSegmentVersion_ = version;
            progressBase_ = GetProgress();
        }
        // Blocks sent are derived from those still queued. With 200 blocks and 50 queued, 150 are
        // sent. For a release file of 1000 blocks in total that is 15 percent, and a base of 40
        // makes it 55. A file with a single segment divides by its own 200 and gets 75.
        const uint32_t sent = static_cast<uint32_t>(blockCount_) - QueuedImageBlocks(programmingParameter_);
        const int32_t total = fileLayout_ == FIRMWARE_LAYOUT_RELEASE ? totalBlocks_ : blockCount_;
        // A segment or file without blocks is complete as soon as nothing
        // is queued; a quotient by 0 never reaches the progress figure.
        double p = total > 0 ? static_cast<double>(sent) / total * 100.0 : 100.0;
        if (fileLayout_ == FIRMWARE_LAYOUT_RELEASE)
            p += progressBase_;
        const bool queueEmpty = QueuedImageBlocks(programmingParameter_) == 0;
        if (p != 0.0 && queueEmpty) {
            PauseSteps();
            int32_t checksum = 0;
            uint32_t checksumId = 0;
            // FPGA, COPROC and APPLICATION images have no checksum parameter in this table. Their
            // id stays 0, no read is made, and the checksum of 0 passes the test below.
            switch (imageKind_) {
            case IMAGE_KIND_BOOTLOADER:
            case IMAGE_KIND_DOWNGRADE:
                checksumId = 0x210000;
                break;
            case IMAGE_KIND_MAIN:
                checksumId = 0x210001;
                break;
            case IMAGE_KIND_DRIVER:
            case IMAGE_KIND_CORE:
                checksumId = 0x210002;
                break;
            default:
                break;
            }
            if (checksumId != 0) {
                // This read has no ticket to poll, so the step waits a fixed 500 before it takes
                // the stored value.
                link_->QueueRead(checksumId);
                if (!SleepFor(500))
                    return;
                checksum = GetInt(checksumId);
            }
            // Zero means a good image, and another value is printed as the error number. The
            // return comes before the version texts are updated, so a failed segment is not
            // recorded as installed.
            if (checksum != 0) {
                Stop();
                if (!version.empty())
                    PostFormatted(ERRORS_CHECKSUM_FAILED,
                                  "Error(%d): %s checksum failed.\r\nDue to error in the update firmware file, partial "
                                  "update of firmware was possible.",
                                  checksum, version);
                else
                    PostFormatted(ERRORS_CHECKSUM_FAILED,
                                  "Error(%d): Firmware checksum failed.\r\nDue to error in the update firmware file, "
                                  "partial update of firmware was possible.",
                                  checksum);
                kindsToUpdate_ = 0;
                restartFlag_ = 1;
                return;
            }
            // Records the burned version in the entry for its kind. DRIVER and CORE share one
            // entry, and APPLICATION has none.
            switch (imageKind_) {
            case IMAGE_KIND_MAIN:
                versionTexts_[MAIN_VERSION] = version;
                break;
            case IMAGE_KIND_DRIVER:
            case IMAGE_KIND_CORE:
                versionTexts_[DRIVER_VERSION] = version;
                break;
            case IMAGE_KIND_FPGA:
                versionTexts_[FPGA_VERSION] = version;
                break;
            case IMAGE_KIND_COPROC:
                versionTexts_[COPROC_VERSION] = version;
                break;
            case IMAGE_KIND_BOOTLOADER:
            case IMAGE_KIND_DOWNGRADE:
                // One of the three conditions is enough, so a file that is not a release enters
                // whatever the two texts hold.
                if (Contains(versionTexts_[THIRD_VALUE], "YES") || Contains(versionTexts_[IMAGE_TYPE], "DOWNGRADE") ||
                    fileLayout_ != FIRMWARE_LAYOUT_RELEASE) {
                    // The first time through, a needed restart goes to state 1040 and leaves the
                    // segment unfinished. State 1040 sets the flag and returns to 1025, where an
                    // empty queue leads here again after a second checksum read, and the flag lets
                    // the code go on to the ids below. Without the flag the reboot would repeat
                    // for as long as a restart is reported as needed.
                    if (IsBootloaderRestartNeeded() && rebootedAfterBootLoader_ == 0) {
                        versionTexts_[BOOT_LOADER_AT_START] = version;
                        PostText(kRebootingText);
                        state_ = 1040;
                        ScheduleStep(50);
                        return;
                    }
                    // The id is replaced before wideBoard_ is derived from it: 32 gives 0 and 33
                    // gives 1. State 1027 uses that flag when it chooses the match code.
                    bootLoaderId_ = providedBootLoaderId_;
                    fpgaBootLoaderId_ = providedFpgaBootLoaderId_;
                    wideBoard_ = bootLoaderId_ > 32 ? 1 : 0;
                }
                // Cleared so that a later boot loader segment can ask for a reboot of its own.
                rebootedAfterBootLoader_ = 0;
                versionTexts_[DRIVE_BOOT_LOADER] = version;
                // A boot loader burned in pass 2 is followed by pass 3 from the main start
                // position. Both values must be set before state 1031 runs, because it hands pass_
                // to ReadNextSegment.
                if (pass_ == 2) {
                    nextSegmentPosition_ = mainStartPosition_;
                    pass_ = 3;
                }
                break;
            default:
                break;
            }
            SetScaledProgress(p);
            // A release file goes on to look for another segment and leaves completed_ alone. The
            // other layouts are done after this image, and completed_ must be set before
            // FinishUpdate, which tests it for the completion text.
            if (fileLayout_ == FIRMWARE_LAYOUT_RELEASE) {
                state_ = 1031;
                ScheduleStep(500);
                return;
            }
            completed_ = 1;
            FinishUpdate(false);
            return;
        }
        // A figure of 100 is left to the end statuses, because the program takes it as part of the
        // sign that the update is over.
        if (p < 100.0)
            SetScaledProgress(p);
        return;
    }
    case 1031:  // next segment
        if (!SleepFor(500))
            return;
        PauseSteps();
        // The pass may just have moved from 2 to 3 in state 1025. This branch sets no state itself
        // and leaves what follows to the reader.
        ReadNextSegment(pass_);
        return;
    case 1040:  // boot-loader reboot
        // A result of 0 means the reboot failed and ends the machine: the state goes to 0, the
        // queue is drained and the normal time limit is restored. State 1035 handles its reboot
        // the same way.
        if (RebootDrive(0) == 0) {
            state_ = 0;
            link_->DrainQueue();
            link_->SetNormalTimeOut();
            SleepFor(400);
            return;
        }
        link_->QueueRead(kBoardFirmwareWordId);
        if (!SleepFor(100))
            return;
        state_ = 1025;
        ScheduleStep(50);
        rebootedAfterBootLoader_ = 1;
        return;
    case 1035:  // reboot
        if (RebootDrive(7) == 0) {
            state_ = 0;
            link_->DrainQueue();
            link_->SetNormalTimeOut();
            SleepFor(400);
            return;
        }
        state_ = 1036;
        ScheduleStep(500);
        return;
    case 1036: {  // reconnect
        PauseSteps();
        const int32_t result = ReconnectAfterReboot();
        // A result of 0 ends the machine with no text from this branch, while another result with
        // the link down reports lost communication. Only a connected link goes on to state 1037,
        // after a wait of 15000.
        if (result == 0) {
            state_ = 0;
            link_->SetNormalTimeOut();
            SleepFor(400);
            completed_ = 0;
            prepared_ = 0;
            return;
        }
        if (IsLinkConnected()) {
            state_ = 1037;
            ScheduleStep(15000);
            return;
        }
        Stop();
        // The burn itself may have succeeded even though the link is gone, so its completion text
        // is kept in front of the error. The test has to come before completed_ is cleared below.
        if (kindsToUpdate_ != 0 && completed_ != 0) {
            SetProgress(100);
            PostFormatted(ERRORS_LOST_COMMUNICATION,
                          "%s\r\nLost communication after rebooting drive.\r\nCould not save current project to drive.",
                          kCompletionText);
        } else {
            PostStatus(ERRORS_LOST_COMMUNICATION,
                       "Lost communication after rebooting drive.\r\nCould not save current project to drive.");
        }
        link_->SetNormalTimeOut();
        SleepFor(400);
        completed_ = 0;
        prepared_ = 0;
        return;
    }
    case 1037:  // write project
        PauseSteps();
        // A result of 0 ends the machine, which skips both the storing in state 1038 and the final
        // reboot.
        if (WriteProjectBack() == 0) {
            state_ = 0;
            link_->SetNormalTimeOut();
            SleepFor(400);
            return;
        }
        state_ = 1038;
        ScheduleStep(500);
        return;
    case 1038:  // store
        PauseSteps();
        // Storing comes before the reboot of state 1039, as values written but not stored might
        // not outlast it.
        StoreParametersInDrive();
        PostText(kRebootingText);
        state_ = 1039;
        ScheduleStep(500);
        return;
    case 1039: {  // final reboot
        // This is the last state, so stepping ends first and the rest runs to its end within this
        // one call.
        Stop();
        if (RebootDrive(3) == 0) {
            link_->DrainQueue();
        } else {
            // The rate text ends a reconfiguration for a caller without a
            // file name; the program takes it as the end only with the
            // progress at 100, so both change in one step.
            std::vector<BurnStatus> end{{ERRORS_NO_ERROR, rateText_}};
            // The current text is only a fallback: when some kinds were updated and others were
            // already current, the completion text alone is added.
            if (completed_ != 0) {
                if (kindsToUpdate_ != 0)
                    end.push_back({ERRORS_NO_ERROR, kCompletionText});
                else if (kindsCurrent_ != 0)
                    end.push_back({ERRORS_NO_ERROR, kCurrentText});
            }
            PostEnd(end, 100);
        }
        link_->SetNormalTimeOut();
        uint32_t ticket = link_->QueueVerifiedRead(kOperationalModeId);
        // Waits up to 15 times 1000 for the rebooted drive to answer, with a new read and ticket
        // after each empty poll. Running out of polls is not reported as an error; the mode is
        // then whatever value is stored.
        for (int i = 0; i < 15; ++i) {
            if (!SleepFor(1000))
                return;
            int32_t modeStatus = 0;
            if (TakeTicket(ticket, &modeStatus))
                break;
            ticket = link_->QueueVerifiedRead(kOperationalModeId);
        }
        const int32_t mode = GetInt(kOperationalModeId);
        const bool serialType =
            linkType_ == 0 || linkType_ == 1 || linkType_ == 2 || linkType_ == 4 || linkType_ == 6 || linkType_ == 7;
        // Both conditions are needed: on a listed link type a mode of 4 writes the access value,
        // and a mode of 3 does not.
        if (serialType && mode > 3) {
            SetInt(kAccessControlId, static_cast<int32_t>(qvx::guard::kOpenAccessValue));
            link_->QueueWrite(kAccessControlId);
        }
        SleepFor(400);
        completed_ = 0;
        prepared_ = 0;
        return;
    }
    default:
        Stop();
        return;
    }
}

// Ends an update in one of two ways. With a reconfiguration pending it posts no end statuses but
// starts the chain at state 1035, and state 1039 posts them after the final reboot; addCurrentText
// has no effect on that path. Otherwise the end is posted here with the progress at 100, and the
// current text appears only if the caller asks for it and no completion text was added.
void CFirmwareBurn::FinishUpdate(bool addCurrentText)
{
    if (reconfigure_ != 0) {
        PostText(kReconfiguringText);
        PostText(kRebootingText);
        state_ = 1035;
        ScheduleStep(500);
        return;
    }
    std::vector<BurnStatus> end{{ERRORS_NO_ERROR, rateText_}};
    if (kindsToUpdate_ != 0 && completed_ != 0)
        end.push_back({ERRORS_NO_ERROR, kCompletionText});
    else if (addCurrentText && kindsCurrent_ != 0)
        end.push_back({ERRORS_NO_ERROR, kCurrentText});
    PostEnd(end, 100);
}
