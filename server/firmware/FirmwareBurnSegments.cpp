// Segment reading during the burn: the walk over a release file's segments
// (skip, refuse or take each one, end a pass and the update) and the
// transfer of one segment's image bytes to the programming block.

#include <array>

#include "server/firmware/FirmwareBurn.h"
#include "server/store/DriveParameterStore.h"

// Handles one segment per call. It reads the begin line and the header, then skips the segment,
// stops the update or hands the image to the drive. nextSegmentPosition_ carries the place in the
// file from call to call, and after a skip or a change of pass state 1031 is scheduled to continue
// the walk.
void CFirmwareBurn::ReadNextSegment(int32_t pass)
{
    std::streamoff start = nextSegmentPosition_;
    // A restart goes back to a remembered start for the pass: the main segments for pass 3, the
    // downgrade segments for any other. The flag is cleared so that the next call goes on from
    // nextSegmentPosition_.
    if (restartFlag_ != 0) {
        start = pass == 3 ? mainStartPosition_ : downgradeStartPosition_;
        restartFlag_ = 0;
    }
    if (OpenFirmwareFile(start, 0) == 0 || !firmwareFile_.is_open()) {
        Stop();
        PostFormatted(ERRORS_UNABLE_TO_OPEN_FILE, "Error: Could not open %s file.", downgradeName_);
        return;
    }
    // Closes the file on each return below. The path that takes a segment also closes it itself,
    // so CloseFirmwareFile must tolerate being called twice.
    struct Closer {
        CFirmwareBurn* burn;
        ~Closer() { burn->CloseFirmwareFile(); }
    } closer{this};

    const std::string beginLine = ReadFirmwareLine(firmwareFile_);
    if (beginLine.find("BEGIN]") == std::string::npos) {
        // The end of a pass.
        if (beginLine < "[FILE END]") {
            // This is plain string order, not a test for equality: an empty line, as left by a
            // file that ran out, sorts before "[FILE END]" and lands here.
            Stop();
            PostFormatted(ERRORS_UNEXPECTED_END_OF_SEGMENT,
                          "Error: Unexpected end of segment found.\r\nThe last segment completed was %s.  %s",
                          versionTexts_[IMAGE_VERSION], kPartialUpdateText);
            return;
        }
        if (!downgradeName_.empty() && downgradeSegmentFound_ != 0) {
            // Only a named file with a downgrade segment goes through several passes, 1 to 2 to 3.
            // After pass 3 the value 4 falls through to the normal finish.
            pass_ = pass == 1 ? 2 : pass == 2 ? 3 : 4;
            if (pass_ != 4) {
                ScheduleStep(500);
                state_ = 1031;
                return;
            }
        }
        PauseSteps();
        completed_ = 1;
        FinishUpdate(true);
        return;
    }

    if (!ReadSegmentHeader()) {
        Stop();
        PostFormatted(ERRORS_ALTERED_FILE_FORMAT,
                      "Error: %s file can not be updated.\r\nThe header format is altered.  %s", downgradeName_,
                      kPartialUpdateText);
        return;
    }
    // Right after the header the stream stands on the first image byte, which is where
    // TransferSegmentData opens the file again. A failed tellg gives -1 and must not replace the
    // position.
    const std::streamoff imageStart = firmwareFile_.tellg();
    if (imageStart >= 0)
        nextSegmentPosition_ = imageStart;

    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    const std::string& imageVersion = versionTexts_[IMAGE_VERSION];
    imageKind_ = FindImageKindAnywhere(imageType);
    if (imageKind_ == IMAGE_KIND_NONE) {
        Stop();
        PostFormatted(ERRORS_UNKNOWN_SEGMENT_TYPE,
                      "Error: The segment type for <%s> segment is altered.\r\nThe operation can not continue.  %s",
                      imageVersion, kPartialUpdateText);
        return;
    }
    if (imageKind_ != IMAGE_KIND_DOWNGRADE || pass == 2)
        PostFormatted(CurrentStatus().code, "Processing %s segment", imageType);

    // A segment for another control board is passed over, except MAIN, which goes on to the
    // hardware test and can stop the update there. DOWNGRADE segments take part only in pass 2.
    bool skip = false;
    if (imageKind_ != IMAGE_KIND_MAIN)
        skip = (imageType == "DOWNGRADE" && pass != 2) || !IsControlBoardListed();
    if (!skip) {
        bool refused = !IsSegmentForThisHardware(requiredLevel_, versionTexts_[BOOT_LOADER_LIST],
                                                 versionTexts_[DRIVE_BOOT_LOADER]);
        // Keep MatchesDriveFirmware first in this condition: it also marks kindsCurrent_ for a
        // boot loader segment, and the later tests would cut that off.
        if (!refused && imageType != "DOWNGRADE")
            refused = MatchesDriveFirmware(imageVersion) && engineeringOption_ == 0 && !downgradeName_.empty();
        if (refused) {
            // A boot loader that does not fit is no reason to stop, since the segments after it
            // may still suit the drive.
            if (imageKind_ == IMAGE_KIND_BOOTLOADER || (imageKind_ == IMAGE_KIND_DOWNGRADE && pass != 2)) {
                skip = true;
            } else if (imageKind_ == IMAGE_KIND_DOWNGRADE) {
                Stop();
                PostFormatted(ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                              "Error: %s segment was not updated.\r\nA mismatch between the segment's BootLoader "
                              "requirements and %s version.  %s",
                              imageType, versionTexts_[DRIVE_BOOT_LOADER], kPartialUpdateText);
                return;
            } else {
                Stop();
                // Bit 0 of kindsToUpdate_ only selects the message: when it is set the file's
                // update was already under way, otherwise the text says that no boot loader was
                // updated.
                if ((kindsToUpdate_ & 0x01) != 0)
                    PostFormatted(ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                                  "Error: %s segment was not updated.\r\nA mismatch between the segment's BootLoader "
                                  "requirements and %s version.  %s",
                                  imageVersion, versionTexts_[DRIVE_BOOT_LOADER], kPartialUpdateText);
                else
                    PostFormatted(ERRORS_INCOMPATIBLE_BOOTLOADERS,
                                  "Error: No Bootloader was updated.  %s version is not compatible with %s version.",
                                  imageVersion, versionTexts_[DRIVE_BOOT_LOADER]);
                return;
            }
        }
    }

    if (skip) {
        // The end line must follow the image exactly. With the image at 500 and a byte count of
        // 1440 the stream lands on 1940, and anything but "[FILE END]" there means the count or
        // the file is wrong.
        firmwareFile_.seekg(imageByteCount_, std::ios::cur);
        const std::string endLine = ReadFirmwareLine(firmwareFile_);
        const std::streamoff after = firmwareFile_.tellg();
        if (after >= 0)
            nextSegmentPosition_ = after;
        if (endLine == "[FILE END]") {
            state_ = 1031;
            ScheduleStep(500);
        } else {
            Stop();
            PostFormatted(ERRORS_UNEXPECTED_END_OF_SEGMENT,
                          "Error: Unexpected end of segment found for %s.\r\nThe update process was stopped.  %s",
                          imageVersion, kPartialUpdateText);
        }
        return;
    }

    CloseFirmwareFile();
    // Kind bits add up over the segments. The completion messages in the reboot and project steps
    // rely on them being non-zero.
    kindsToUpdate_ |= FirmwareImageKindBits(imageKind_);
    if (PrepareDriveForBurn() && !TransferSegmentData(nextSegmentPosition_)) {
        Stop();
        PostFormatted(ERRORS_READING_SEGMENT_DATA,
                      "Error: Problem reading in data from <%s> segment.  The operation can not continue.\r\n%s",
                      imageVersion, kPartialUpdateText);
    }
}

// Cuts the image into chunks and hands each to the store under the programming parameter, counting
// them in blockCount_. Returns false when the file cannot be opened, the image is cut short or its
// end line is missing.
bool CFirmwareBurn::TransferSegmentData(std::streamoff position)
{
    programmingParameter_ = kFirmwareImageId;
    // The FPGA image parameter is used only when all three hold: a board firmware word of at least
    // 3, chunks of 136 bytes and a CAN link.
    if (GetInt(kBoardFirmwareWordId) >= 3 && chunkSize_ == 136 && linkType_ == kLinkCan)
        programmingParameter_ = kFpgaImageId;
    if (OpenFirmwareFile(position, 0) == 0)
        return false;
    blockCount_ = 0;
    bool result = true;
    const int32_t size = chunkSize_;
    // A chunk size outside 1 to 136 falls back to 72, so a read can never pass the end of the
    // 137-byte buffer.
    const std::streamsize chunk = size > 0 && size <= 136 ? size : 72;
    std::array<char, 137> buffer{};
    if (headerValuesListed_) {
        const std::streamoff total = imageByteCount_;
        std::streamoff read = 0;
        // Reads whole chunks, so the byte count has to be a multiple of the chunk size: 720 bytes
        // at 72 make 10 blocks and leave the stream on the end line, while a remainder would make
        // the last read run into that line.
        while (read < total) {
            buffer.fill(0);
            firmwareFile_.read(buffer.data(), chunk);
            const std::streamsize got = firmwareFile_.gcount();
            if (got < chunk && firmwareFile_.fail()) {
                result = false;
                break;
            }
            store_->SetParameterValueByteArray(programmingParameter_, static_cast<uint32_t>(chunk),
                                               reinterpret_cast<const uint8_t*>(buffer.data()));
            ++blockCount_;
            read += got;
        }
        if (result) {
            buffer.fill(0);
            const std::streamoff here = firmwareFile_.tellg();
            if (here >= 0)
                nextSegmentPosition_ = here;
            // The end line, read as at most chunk - 1 bytes.
            std::string line;
            char c = 0;
            // The bound keeps a file without line breaks from being read to its end. The text is
            // searched for, not compared, so a carriage return before the line break does no harm.
            while (static_cast<std::streamsize>(line.size()) < chunk - 1 && firmwareFile_.get(c) && c != '\n')
                line.push_back(c);
            if (line.find("[FILE END]") == std::string::npos) {
                result = false;
            } else {
                const std::streamoff after = firmwareFile_.tellg();
                if (after >= 0)
                    nextSegmentPosition_ = after;
            }
        }
    } else {
        for (;;) {
            // Without header values there is no byte count, so whole chunks are read until the
            // file runs out. No end line is looked for, and nextSegmentPosition_ stays as it was.
            firmwareFile_.read(buffer.data(), chunk);
            if (firmwareFile_.gcount() < chunk)
                break;
            store_->SetParameterValueByteArray(programmingParameter_, static_cast<uint32_t>(chunk),
                                               reinterpret_cast<const uint8_t*>(buffer.data()));
            ++blockCount_;
        }
    }
    CloseFirmwareFile();
    return result;
}
