// The checks a firmware file passes before anything is sent to the drive.

#include <algorithm>
#include <limits>

#include "server/firmware/FirmwareBurn.h"

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The line that must follow a segment's image bytes exactly. ValidateReleaseFile also uses it as a
// sort bound, where an empty read compares below it.
constexpr const char* kEndLine = "[FILE END]";

// A release file's segments must add up to one of these kind masks.
bool IsCompleteKindMask(int16_t kinds)
{
    // UpdateKindsToUpdate sets the bits. 0x07 is boot loader (or downgrade), main and driver; 0x0F
    // adds the FPGA and 0x1F also the co-processor. A CORE segment counts as main and driver
    // (0x06), so BOOTLOADER plus CORE gives 0x07. The APPLICATION bit 0x20 is in none of the
    // masks, so a pass that sets it is not complete.
    return kinds == 0x07 || kinds == 0x0F || kinds == 0x1F;
}

// A validation runs at most the main pass, the downgrade pass and the main
// pass after it.
constexpr int kMaxValidationPasses = 3;

}  // namespace

// Expects the stream just behind the segment's begin line and leaves it on the first image byte
// when it succeeds. Every line is consumed in order, so an added or dropped read here shifts all
// that follows.
bool CFirmwareBurn::ReadSegmentHeader()
{
    // Set before the first read, so it holds even when the header turns out to be altered.
    headerValuesListed_ = true;
    for (std::size_t i = IMAGE_TYPE; i <= IMAGE_BYTE_COUNT; ++i)
        versionTexts_[i] = GetLineValue(ReadFirmwareLine(firmwareFile_));
    const std::string& imageType = versionTexts_[IMAGE_TYPE];

    std::string line = ReadFirmwareLine(firmwareFile_);
    if (Contains(line, "IDENTIFIER ")) {
        requiredLevel_ = static_cast<int32_t>(ParseHexIdentifier(GetLineValue(line)));
        // This line is consumed whether or not it is a second identifier. With one identifier it
        // takes the place of the line skipped below, and the next read must then be "[FILE
        // BEGIN]".
        line = ReadFirmwareLine(firmwareFile_);
        if (Contains(line, "IDENTIFIER ")) {
            ReplaceFirst(line, "FFFF", "");
            const uint32_t provided = ParseHexIdentifier(GetLineValue(line));
            // One number carries both provided levels. For example 0x80010001 gives 0x0001 for the
            // boot loader and 0x8001 for the FPGA boot loader, the same pair as the defaults
            // below.
            providedBootLoaderId_ = static_cast<uint16_t>(provided & 0xFFFF);
            providedFpgaBootLoaderId_ = static_cast<uint16_t>(provided >> 16);
            ReadFirmwareLine(firmwareFile_);
        }
    } else {
        // A header without identifiers gets default levels: 0x8001 for FPGA and COPROC images, 1
        // for the others. The line tested for the identifier has been used up by then.
        requiredLevel_ = (Contains(imageType, "FPGA") || Contains(imageType, "COPROC")) ? 0x8001 : 1;
        if (imageType == "BOOTLOADER" || imageType == "DOWNGRADE") {
            providedBootLoaderId_ = 0x0001;
            providedFpgaBootLoaderId_ = 0x8001;
        }
    }
    if (!Contains(ReadFirmwareLine(firmwareFile_), "[FILE BEGIN]"))
        return false;
    // The count is skipped over and read as image bytes: only a plain
    // decimal number is one.
    return ParseImageByteCount(versionTexts_[IMAGE_BYTE_COUNT], imageByteCount_);
}

// Adds the segment's bit to the mask and never clears one, so the caller must reset it between
// passes. The tests look for a part of the type text and the first match wins; a type that matches
// none leaves the mask alone.
void CFirmwareBurn::UpdateKindsToUpdate(std::string* currentBootLoader, std::string* downgradeBootLoader)
{
    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    // The take-over needs both texts. ReadSegmentFileHeader passes null for both and so changes
    // nothing but the mask.
    const bool takeOver = currentBootLoader != nullptr && downgradeBootLoader != nullptr;
    auto takeOverLevels = [this] {
        bootLoaderId_ = providedBootLoaderId_;
        fpgaBootLoaderId_ = providedFpgaBootLoaderId_;
    };
    if (Contains(imageType, "BOOTLOADER")) {
        kindsToUpdate_ |= 0x01;
        if (takeOver) {
            // From here on the following segments are tested as if this boot loader were already
            // in the drive. That makes the order of the segments in the file matter.
            takeOverLevels();
            *currentBootLoader = versionTexts_[IMAGE_VERSION];
        }
    } else if (Contains(imageType, "DOWNGRADE")) {
        kindsToUpdate_ |= 0x01;
        if (takeOver) {
            takeOverLevels();
            *downgradeBootLoader = versionTexts_[IMAGE_VERSION];
            // Lets the main pass that follows the downgrade pass go ahead; without it
            // ValidateReleaseFile ends with the missing-segment message.
            downgradeSegmentFound_ = 1;
        }
    } else if (Contains(imageType, "MAIN")) {
        kindsToUpdate_ |= 0x02;
    } else if (Contains(imageType, "DRIVER")) {
        kindsToUpdate_ |= 0x04;
    } else if (Contains(imageType, "FPGA")) {
        kindsToUpdate_ |= 0x08;
    } else if (Contains(imageType, "CORE")) {
        kindsToUpdate_ |= 0x06;
    } else if (Contains(imageType, "COPROC")) {
        kindsToUpdate_ |= 0x10;
    } else if (Contains(imageType, "APPLICATION")) {
        kindsToUpdate_ |= 0x20;
    }
}

// Without a release name on either side the two names are compared as text. The version test runs
// for two different release names, or for a release name when the drive's name holds "Undefined"
// or "Unavailable". Every other mix counts as not newer.
bool CFirmwareBurn::IsReleaseNewer()
{
    const std::string& name = headerNameLine_;
    const bool nameIsRelease = Contains(name, ".kff");
    const bool driveIsRelease = Contains(driveFirmwareName_, ".kff");
    bool programTest = false;
    if (!nameIsRelease && !driveIsRelease)
        return name > driveFirmwareName_;
    if (nameIsRelease && driveIsRelease && name != driveFirmwareName_)
        programTest = true;
    else if (nameIsRelease)
        programTest = Contains(driveFirmwareName_, "Undefined") || Contains(driveFirmwareName_, "Unavailable");
    if (!programTest)
        return false;

    static constexpr std::string_view kProgramVersion = "7.3.2.0";
    // The drive's name is replaced as a side effect. When the main pass runs again, this name has
    // no ".kff" and is neither undefined nor unavailable, so the version test is not repeated and
    // the answer is false.
    driveFirmwareName_ = kProgramVersion;
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos)
        return false;
    // The five characters after the first dash are compared as text with "7.3.2": a name with
    // "-7.3.3" is newer, one with "-7.3.2" is not. A dash at the very end gives an empty text,
    // which is not newer.
    return std::string_view(name).substr(dash + 1, 5) > kProgramVersion.substr(0, 5);
}

// Pass 3 is the main pass, pass 2 the downgrade pass; decision 1 means the update goes through the
// downgrade segment. Starting from decision 0, the main pass runs with the drive's own boot
// loader. If its kinds are incomplete, the downgrade pass looks for a DOWNGRADE segment, and the
// main pass runs again with the boot loader that segment provides.
void CFirmwareBurn::ValidateReleaseFile()
{
    // These are references into the header values, so each ReadSegmentHeader changes them. After
    // the loop they describe the segment read last.
    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    const std::string& imageVersion = versionTexts_[IMAGE_VERSION];
    int32_t pass = 3;
    int32_t decision = nameMode_;
    // Both are copies, because the passes replace them with the texts of segments while the
    // drive's own text must stay for the comparison and the reset below.
    std::string currentBootLoader = versionTexts_[DRIVE_BOOT_LOADER];
    std::string downgradeBootLoader = versionTexts_[DRIVE_BOOT_LOADER];
    bool success = false;
    bool lastBoardListed = false;

    for (int iteration = 0;; ++iteration) {
        if (decision == 1 && pass == 3 && downgradeSegmentFound_ == 0) {
            PostFormatted(ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT, "Error: %s file is missing the down grade segment.",
                          downgradeName_);
            return;
        }
        if (OpenFirmwareFile(0, 0) == 0)
            return;
        if (!Contains(ReadFirmwareLine(firmwareFile_), "[HEADER BEGIN]")) {
            PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: %s file format is altered.", downgradeName_);
            CloseFirmwareFile();
            return;
        }
        headerNameLine_ = ReadFirmwareLine(firmwareFile_);
        if (pass == 3 && IsReleaseNewer()) {
            PostFormatted(ERRORS_INVALID_FILE, "Error: %s file is newer than Kavelin.", downgradeName_);
            CloseFirmwareFile();
            return;
        }

        bool error = false;
        if (ReadFirmwareLine(firmwareFile_) != "[HEADER END]") {
            PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: %s file format is altered.", downgradeName_);
            error = true;
        } else if (!Contains(ReadFirmwareLine(firmwareFile_), "[FILE BEGIN]")) {
            PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: %s file format is altered.", downgradeName_);
            CloseFirmwareFile();
            return;
        }

        if (!error) {
            const std::streamoff start = firmwareFile_.tellg();
            // The position of the first segment's begin line, behind the file's own header. The
            // finish below picks one of the two recorded starts from the decision.
            nextSegmentPosition_ = start;
            (pass == 3 ? mainStartPosition_ : downgradeStartPosition_) = start;

            int segmentsRead = 0;
            std::string line = ReadFirmwareLine(firmwareFile_);
            while (Contains(line, "BEGIN]")) {
                ++segmentsRead;
                if (!ReadSegmentHeader()) {
                    PostFormatted(ERRORS_ALTERED_FILE_FORMAT,
                                  "Error: %s file can not update the firmware.  The header format for %s segment "
                                  "is altered.",
                                  downgradeName_, imageVersion);
                    error = true;
                    break;
                }
                lastBoardListed = IsControlBoardListed();
                if (lastBoardListed) {
                    // The main pass refuses a DOWNGRADE segment even when it fits the hardware, so
                    // the boot-loader bit must come from a BOOTLOADER segment there.
                    const bool refused =
                        (pass == 3 && imageType.starts_with("DOWNGRADE")) ||
                        !IsSegmentForThisHardware(requiredLevel_, versionTexts_[BOOT_LOADER_LIST], currentBootLoader);
                    if (!refused) {
                        imageKind_ = FindImageKindAtStart(imageType);
                        if (imageKind_ == IMAGE_KIND_NONE) {
                            PostFormatted(ERRORS_INVALID_FILE_TYPE, "Error: Invalid File Type (%s)", imageType);
                            error = true;
                            break;
                        }
                        // Runs after the hardware test, so a boot-loader segment is judged against
                        // the boot loader before it and not against itself.
                        UpdateKindsToUpdate(&currentBootLoader, &downgradeBootLoader);
                        // A segment whose version equals the drive's boot-loader text adds no
                        // blocks, but its kind bit is already set and still counts towards a
                        // complete mask.
                        if (imageVersion != versionTexts_[DRIVE_BOOT_LOADER]) {
                            const bool wide = imageKind_ == IMAGE_KIND_FPGA || imageKind_ == IMAGE_KIND_COPROC;
                            // An FPGA or co-processor block takes 136 bytes of the file, any other
                            // 72, and a remainder is dropped: 7200 bytes give 100 blocks, or 52 as
                            // a wide image.
                            const std::streamoff blocks = imageByteCount_ / (wide ? 136 : 72);
                            const std::streamoff room = std::numeric_limits<int32_t>::max() - totalBlocks_;
                            // The sum stops at the largest 32-bit value instead of overflowing on
                            // a huge byte count.
                            totalBlocks_ += static_cast<int32_t>(std::min(blocks, room));
                        }
                    } else if (!Contains(imageType, "BOOTLOADER") &&
                               !Contains(versionTexts_[BOOT_LOADER_LIST], currentBootLoader) &&
                               !Contains(imageType, "DOWNGRADE") && decision == 1 && pass == 3) {
                        // Only the main pass after the downgrade decision reports a refused
                        // segment. Earlier passes skip it silently, since its missing kind bit
                        // leads on to the next pass.
                        PostFormatted(ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                                      "Error: %s file can not update the firmware.\r\nThe %s segment is not "
                                      "compatible with %s.",
                                      downgradeName_, imageType, currentBootLoader);
                        error = true;
                        break;
                    }
                }

                // Skip the image bytes; the count is a checked non-negative
                // number, and a seek past the end leaves the end line unread.
                const std::streamoff here = firmwareFile_.tellg();
                // A failed tellg gives -1. The limit is tested by subtraction because the sum
                // itself could overflow.
                if (here < 0 || imageByteCount_ > std::numeric_limits<std::streamoff>::max() - here)
                    firmwareFile_.setstate(std::ios::failbit);
                else
                    firmwareFile_.seekg(here + imageByteCount_, std::ios::beg);
                if (ReadFirmwareLine(firmwareFile_) != kEndLine) {
                    PostFormatted(ERRORS_ALTERED_FILE_FORMAT,
                                  "Error: %s file can not update the firmware.  The end of segment line for %s is "
                                  "altered.",
                                  downgradeName_, imageVersion);
                    error = true;
                    break;
                }
                // The downgrade pass needs no more than the first DOWNGRADE segment; what follows
                // it is read by the next main pass.
                if (pass == 2 && Contains(imageType, "DOWNGRADE"))
                    break;
                line = ReadFirmwareLine(firmwareFile_);
                // The BEGIN] test is needed because "[FILE BEGIN]" also sorts below "[FILE END]".
                // An empty read sorts below it too and is the unexpected end, while a closing
                // "[FILE END]" is equal and ends the loop without an error.
                if (!Contains(line, "BEGIN]") && line < kEndLine) {
                    PostStatus(ERRORS_UNEXPECTED_END_OF_FILE, "Error: Unexpected end of file found.");
                    error = true;
                    break;
                }
            }
            // A file without segments: its closing line must not be the
            // empty read at the end of the file either.
            if (!error && segmentsRead == 0 && line < kEndLine) {
                PostStatus(ERRORS_UNEXPECTED_END_OF_FILE, "Error: Unexpected end of file found.");
                error = true;
            }
        }

        // End of the pass.
        CloseFirmwareFile();
        const auto kinds = static_cast<int16_t>(kindsToUpdate_);
        const std::string& board = versionTexts_[BOARD_NAME];
        if (!error && IsCompleteKindMask(kinds)) {
            success = true;
        } else if (!error && pass == 3 && decision == 1) {
            error = true;
            if (kinds == 0x01) {
                PostFormatted(ERRORS_MISSING_BOOTLOADER_SEGMENT,
                              "Error: %s file can not update the firmware. There is a missing segment in the update "
                              "file.",
                              downgradeName_);
            } else if ((kinds & 0x01) != 0 && (kinds & 0x02) == 0) {
                // The chain names the first missing kind: 0x05 lacks the main and stops here, 0x03
                // lacks the driver and goes to the next test.
                PostFormatted(ERRORS_NO_COMPATIBLE_MAIN_TO_CONTROLBOARD,
                              "Error: %s file does not have a compatible Main for %s or the file is corrupt.",
                              downgradeName_, board);
            } else if ((kinds & 0x01) != 0 && (kinds & 0x04) == 0) {
                PostFormatted(ERRORS_NO_COMPATIBLE_DRIVER_TO_CONTROLBOARD,
                              "Error: %s file does not have a compatible Driver for %s or the file is corrupt.",
                              downgradeName_, board);
            } else if ((kinds & 0x01) != 0 && (kinds & 0x08) == 0 && !versionTexts_[FPGA_VERSION].empty()) {
                // Asked only when the drive reports an FPGA version. 0x07 is already complete, so
                // this needs a further bit, as in 0x17, where the co-processor is present without
                // the FPGA.
                PostFormatted(ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD,
                              "Error: %s file does not have a compatible Configurator for %s or the file is corrupt.",
                              downgradeName_, board);
            } else if ((kinds & 0x01) != 0 && (kinds & 0x20) == 0 && !versionTexts_[COPROC_VERSION].empty()) {
                PostFormatted(ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD,
                              "Error: %s file does not have a compatible Co-Processor for %s or the file is corrupt.",
                              downgradeName_, board);
            } else if (kinds == 0 && !lastBoardListed) {
                PostFormatted(ERRORS_FILE_NOT_COMPATIBLE_TO_CONTROLBOARD,
                              "Error: %s file is not compatible with <%s> control board.", downgradeName_, board);
            } else {
                // The main pass after the downgrade pass found nothing
                // missing, yet its kinds are no complete update (an extra
                // APPLICATION segment, say): running it again would change
                // nothing, so the file is refused.
                PostFormatted(ERRORS_INVALID_FILE,
                              "Error: %s file can not update the firmware.  Its segments are not a complete update "
                              "for %s.",
                              downgradeName_, board);
            }
        }

        // Each pass counts its own segments. A bit left from the first main pass could otherwise
        // make a later pass look complete.
        kindsToUpdate_ = 0;
        if (success)
            break;
        if (decision != 1) {
            if (pass == 3) {
                // Drops the boot loader that a BOOTLOADER segment of the main pass may have put
                // here, so the downgrade pass tests against what the drive really has.
                currentBootLoader = versionTexts_[DRIVE_BOOT_LOADER];
                pass = 2;
            }
            decision = 1;
        } else if (pass == 2) {
            // The second main pass tests its segments against the boot loader the downgrade
            // segment will have put in the drive.
            currentBootLoader = downgradeBootLoader;
            pass = 3;
        }
        if (error)
            break;
        if (iteration + 1 >= kMaxValidationPasses) {
            // Not reached: the third pass always decides. Kept so that no
            // file can make the validation run without end.
            PostFormatted(ERRORS_INVALID_FILE,
                          "Error: %s file can not update the firmware.  Its segments are not a complete update for "
                          "%s.",
                          downgradeName_, board);
            break;
        }
    }

    // Finish: the burn starts where the decision says.
    nameMode_ = decision;
    // The burn starts at the recorded position with the matching pass number: 3 for a direct
    // update, 2 when the downgrade segment goes first.
    if (decision == 0) {
        nextSegmentPosition_ = mainStartPosition_;
        pass_ = 3;
    } else if (decision == 1) {
        nextSegmentPosition_ = downgradeStartPosition_;
        pass_ = 2;
    }
}

// Reads a file that holds a single segment and has no release header, so its first line is the
// segment's begin line.
void CFirmwareBurn::ReadSegmentFileHeader()
{
    if (!ReopenFirmwareFile()) {
        PostFormatted(ERRORS_ALTERED_FILE_FORMAT, "Error: Could not open %s file.", downgradeName_);
        return;
    }
    firmwareFile_.seekg(0, std::ios::beg);

    ReadFirmwareLine(firmwareFile_);
    if (!ReadSegmentHeader()) {
        PostStatus(ERRORS_ALTERED_FILE_FORMAT,
                   "Error: The firmware can not be updated.  The header format is altered.");
        CloseFirmwareFile();
        return;
    }
    // The first image byte. It must be taken before the file is closed.
    nextSegmentPosition_ = firmwareFile_.tellg();
    CloseFirmwareFile();

    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    imageKind_ = FindImageKindAtStart(imageType);
    if (imageKind_ != IMAGE_KIND_NONE)
        PostFormatted(CurrentStatus().code, "Processing %s segment", FirmwareImageKindNames[imageKind_]);
    // Tested only for a wide board and a nonzero level, and before the unknown type is reported,
    // so an incompatible file gets this message alone.
    if (wideBoard_ != 0 && requiredLevel_ != 0 && GetHardwareMatchLevel(requiredLevel_) == 0) {
        PostFormatted(ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                      "Error: %s file can not update the firmware.\r\nThis file is not compatible with %s.",
                      downgradeName_, versionTexts_[DRIVE_BOOT_LOADER]);
        return;
    }
    if (imageKind_ == IMAGE_KIND_NONE) {
        PostFormatted(ERRORS_INVALID_FILE_TYPE, "Error: Invalid File Type (%s)", imageType);
        return;
    }
    // Reached only with a known kind and passed tests, so a refused file leaves the mask
    // unchanged.
    UpdateKindsToUpdate(nullptr, nullptr);
}

void CFirmwareBurn::ReadImageFileType()
{
    // The engine closed the file after reading its first line: reopen it
    // there and skip the 91 bytes that precede the file-type line.
    constexpr std::streamoff kSkippedBytes = 91;
    if (OpenFirmwareFile(nextSegmentPosition_, kSkippedBytes) == 0)
        return;
    const std::streamoff recorded = firmwareFile_.tellg();
    // A failed position query keeps the old value, so a negative offset is not stored.
    if (recorded >= 0)
        nextSegmentPosition_ = recorded;
    const std::string line = ReadFirmwareLine(firmwareFile_);
    if (!Contains(line, "FILE TYPE")) {
        CloseFirmwareFile();
        // The type shown is the one held before this read, because the line found here gave none.
        PostFormatted(ERRORS_INVALID_FILE_TYPE, "Error: Invalid File Type (%s)", versionTexts_[IMAGE_TYPE]);
        return;
    }
    // The position behind the file-type line, where later reading goes on.
    nextSegmentPosition_ = firmwareFile_.tellg();
    CloseFirmwareFile();
    versionTexts_[IMAGE_TYPE] = GetLineValue(line);
    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    imageKind_ = FindImageKindAtStart(imageType);
    // Posted with the current code, so this progress text does not reset a code that is already
    // set.
    if (imageKind_ != IMAGE_KIND_NONE)
        PostFormatted(CurrentStatus().code, "Processing %s segment", FirmwareImageKindNames[imageKind_]);
    else
        PostFormatted(ERRORS_INVALID_FILE_TYPE, "Error: Invalid File Type (%s)", imageType);
}
