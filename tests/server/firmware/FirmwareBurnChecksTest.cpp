// The checks before a burn: the release validation with its passes, the
// single-segment and hardware-requirements readers, the version test, and
// one fixture for every code and message they post.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/server/firmware/FirmwareBurnProbe.h"
#include "tests/server/firmware/FirmwareFileTest.h"
#include "tests/server/firmware/KffWriter.h"

namespace {

// Builds small release, single-segment and hardware-requirements files on disk, runs a probe's
// readers over them and checks the state they leave: status, queue, file positions, block counts
// and kind flags. Release tests set the drive facts, write the file, put its path in
// downgradeName_ and then call ValidateReleaseFile. The boot loader texts form a chain, because a
// segment lists the versions it accepts and a boot loader or downgrade segment supplies the
// version that later segments are matched against. Failures with a plain code and message sit in
// one table that a single test walks with a fresh probe per row, while cases that also need counts
// or positions have their own tests.
KffSegment Segment(const std::string& type, const std::string& version, const std::string& bootLoaders,
                   const std::string& boards = "QB-200")
{
    KffSegment segment;
    segment.imageType = type;
    segment.imageVersion = version;
    segment.bootLoaders = bootLoaders;
    segment.boards = boards;
    return segment;
}

// The drive runs "BL 1.0"; the release brings boot loader "BL 2.0" and the
// firmware that needs it.
KffSegment BootLoader()
{
    return Segment("BOOTLOADER", "BL 2.0", "BL 1.0");
}
// Accepts only "BL 2.0", while the drive runs "BL 1.0". It therefore fits only after a boot loader
// segment earlier in the same release has brought "BL 2.0", so the order of segments in a fixture
// matters.
KffSegment Main()
{
    return Segment("MAIN", "MAIN 7.3.2", "BL 2.0");
}
KffSegment Driver()
{
    return Segment("DRIVER", "DRIVER 7.3.2", "BL 2.0");
}
// A downgrade to "BL 1.5", and a boot loader that only "BL 1.5" accepts.
KffSegment Downgrade()
{
    return Segment("DOWNGRADE", "BL 1.5", "BL 1.0");
}
// Does not accept the drive's own "BL 1.0", so it fits only behind Downgrade(): "BL 1.0" goes to
// "BL 1.5", this segment takes that to "BL 2.0", and Main() and Driver() follow.
KffSegment BootLoaderAfterDowngrade()
{
    return Segment("BOOTLOADER", "BL 2.0", "BL 1.5");
}

// Sets only the segments and leaves the writer's default header and closing line. A failure
// fixture can then damage one line of an otherwise valid release, so the status it gets comes from
// that one change.
CKffWriter Release(std::vector<KffSegment> segments)
{
    CKffWriter file;
    file.segments = std::move(segments);
    return file;
}

// Gives the offset of the first segment, which is where validation should record its start
// positions. The sum follows the writer's current header lines, so a changed header text needs no
// new number in the tests.
std::streamoff HeaderLength(const CKffWriter& file)
{
    std::streamoff length = 0;
    // The extra 1 is the newline that ends each header line in the file.
    for (const std::string& line : file.header)
        length += static_cast<std::streamoff>(line.size() + 1);
    return length;
}

}  // namespace

class ReleaseValidationTest : public FirmwareFileTest {
protected:
    void SetUp() override
    {
        FirmwareFileTest::SetUp();
        burn.SetNarrowDrive();
    }
    // Stores the path in downgradeName_ whether or not the release holds a downgrade segment,
    // because that is the field the validation reads its file name from. Drive facts a test wants
    // to change must be set before this call.
    void Validate(const CKffWriter& file)
    {
        burn.downgradeName_ = CKffWriter::Write(PathOf("release.kff"), file.Release());
        burn.ValidateReleaseFile();
    }

    CFirmwareBurnProbe burn;
};

TEST_F(ReleaseValidationTest, ACompleteReleaseValidatesInOnePass)
{
    // The second release has one CORE segment in place of MAIN and DRIVER and must count as
    // complete too.
    for (const auto& segments : {std::vector<KffSegment>{BootLoader(), Main(), Driver()},
                                 std::vector<KffSegment>{BootLoader(), Segment("CORE", "CORE 7.3.2", "BL 2.0")}}) {
        // Both releases run on the same probe, so the state of the first must go before the second
        // is validated. The drive facts are set again after the reset.
        burn.ResetBurnState();
        burn.SetNarrowDrive();
        const CKffWriter file = Release(segments);
        Validate(file);
        EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR) << burn.CurrentStatus().text;
        EXPECT_TRUE(burn.QueuedStatuses().empty());
        EXPECT_EQ(burn.nameMode_, 0);
        EXPECT_EQ(burn.pass_, 3);
        EXPECT_EQ(burn.mainStartPosition_, HeaderLength(file));
        // With no downgrade to burn first, the next segment to read is the first one after the
        // header.
        EXPECT_EQ(burn.nextSegmentPosition_, burn.mainStartPosition_);
        EXPECT_EQ(burn.downgradeStartPosition_, 0);  // no downgrade pass ran
        // Each fixture segment adds two blocks, so the three-segment release gives 6 and the CORE
        // release gives 4. A segment counted twice, or skipped, would show here.
        EXPECT_EQ(burn.totalBlocks_, static_cast<int32_t>(2 * segments.size()));
        // Validation must leave no kind marked for update, unlike the single-segment reader, which
        // leaves the flag of the kind it read.
        EXPECT_EQ(burn.kindsToUpdate_, 0);
    }
}

TEST_F(ReleaseValidationTest, ADowngradeReleaseValidatesInThreePassesAndStartsWithTheDowngrade)
{
    const CKffWriter file = Release({Downgrade(), BootLoaderAfterDowngrade(), Main(), Driver()});
    Validate(file);
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR) << burn.CurrentStatus().text;
    EXPECT_TRUE(burn.QueuedStatuses().empty());
    // With a downgrade, validation ends with nameMode_ 1 and pass_ 2, against 0 and 3 for a
    // release that needs none. Together with nextSegmentPosition_ this makes the downgrade segment
    // the first one to be read afterwards.
    EXPECT_EQ(burn.nameMode_, 1);
    EXPECT_EQ(burn.pass_, 2);
    EXPECT_EQ(burn.downgradeSegmentFound_, 1);
    EXPECT_EQ(burn.downgradeStartPosition_, HeaderLength(file));
    EXPECT_EQ(burn.nextSegmentPosition_, burn.downgradeStartPosition_);
    // The downgrade pass counted the downgrade, the last pass the other three.
    EXPECT_EQ(burn.totalBlocks_, 8);
}

TEST_F(ReleaseValidationTest, ASegmentForAnotherBoardIsSkippedSilently)
{
    Validate(Release({BootLoader(), Segment("FPGA", "FPGA 9", "BL 2.0", "QB-900, 13"), Main(), Driver()}));
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR) << burn.CurrentStatus().text;
    EXPECT_TRUE(burn.QueuedStatuses().empty());
    // Three segments of two blocks each are counted. The FPGA segment accepts "BL 2.0", so only
    // its board list keeps it out, and taking it by mistake would give 8.
    EXPECT_EQ(burn.totalBlocks_, 6);
}

TEST_F(ReleaseValidationTest, ReleaseVersions)
{
    struct Case {
        std::string nameLine;
        std::string driveName;
        bool newer;
        std::string driveNameAfter;
    };
    const Case cases[] = {
        {"Release-7.4.0 qb200.kff", "Release-7.3.1 qb200.kff", true, "7.3.2.0"},
        {"Release-7.3.10 qb200.kff", "Release-7.3.1 qb200.kff", false, "7.3.2.0"},
        {"Release-7.3.1 qb200.kff", "Release-7.3.1 qb200.kff", false, "Release-7.3.1 qb200.kff"},
        {"Release-7.4.0 qb200.kff", "Undefined", true, "7.3.2.0"},
        {"Release-7.3.1 qb200.kff", "Unavailable firmware", false, "7.3.2.0"},
        {"Release-7.4.0 qb200.kff", "7,3,2,0", false, "7,3,2,0"},
        {"Release 7.4.0 qb200.kff", "Undefined", false, "7.3.2.0"},  // no "-": passes
        {"QB 7.4", "QB 7.3", true, "QB 7.3"},                        // neither a release name: whole texts
        {"QB 7.2", "QB 7.3", false, "QB 7.3"},
        {"QB 9.9", "Release-7.3.1 qb200.kff", false, "Release-7.3.1 qb200.kff"},
    };
    for (const Case& c : cases) {
        // Both inputs are set again for each row, because the previous call may have overwritten
        // the drive's name.
        burn.headerNameLine_ = c.nameLine;
        burn.driveFirmwareName_ = c.driveName;
        EXPECT_EQ(burn.IsReleaseNewer(), c.newer) << c.nameLine << " / " << c.driveName;
        EXPECT_EQ(burn.driveFirmwareName_, c.driveNameAfter) << c.nameLine << " / " << c.driveName;
    }
}

// One fixture per code and message of the checks. `Prepare` writes the file
// (or sets the name) and the drive facts; the validating reader runs; the
// last posted status must be exactly the row's.
struct FailureRow {
    const char* what;
    std::function<void(CFirmwareBurnProbe&, const std::string& folder)> prepare;
    std::function<void(CFirmwareBurnProbe&)> read;
    int32_t code;
    // Built only after the reader has run, from the same probe, because most messages contain the
    // path that `prepare` stored in downgradeName_.
    std::function<std::string(const CFirmwareBurnProbe&)> text;
};

namespace {

void WriteRelease(CFirmwareBurnProbe& burn, const std::string& folder, const CKffWriter& file)
{
    burn.downgradeName_ = CKffWriter::Write(folder + "/fixture.kff", file.Release());
}

// Writes the bytes as given, without the release header and closing line that WriteRelease adds.
// The single-segment and hardware-requirements readers take such bare files.
void WriteBytes(CFirmwareBurnProbe& burn, const std::string& folder, const std::string& bytes)
{
    burn.downgradeName_ = CKffWriter::Write(folder + "/fixture.kff", bytes);
}

const auto validate = [](CFirmwareBurnProbe& burn) { burn.ValidateReleaseFile(); };
const auto readSingle = [](CFirmwareBurnProbe& burn) { burn.ReadSegmentFileHeader(); };
const auto readRequirements = [](CFirmwareBurnProbe& burn) { burn.ReadImageFileType(); };

std::string Name(const CFirmwareBurnProbe& burn, const char* before, const char* after)
{
    return before + burn.downgradeName_ + after;
}

// Its length fixes where the hardware-requirements reader starts: 24 characters plus the newline
// put the next line at offset 25.
const std::string kFirstLine = "HARDWARE REQUIREMENTS V2";
const std::string kSkipped(91, '.');

// The rows are returned and run later, so their lambdas capture nothing and take the probe and
// folder as arguments. What they use besides those lives at namespace scope, and no row can hold a
// reference to a local of this function.
std::vector<FailureRow> FailureRows()
{
    std::vector<FailureRow> rows;
    rows.push_back({"newer release",
                    [](auto& burn, const auto& folder) {
                        CKffWriter file = Release({BootLoader(), Main(), Driver()});
                        file.header[1] = "Release-7.4.0 qb200.kff";
                        burn.driveFirmwareName_ = "Release-7.3.1 qb200.kff";
                        WriteRelease(burn, folder, file);
                    },
                    validate, ERRORS_INVALID_FILE,
                    [](const auto& burn) { return Name(burn, "Error: ", " file is newer than Kavelin."); }});
    // Only the name is set and nothing is written, so the open itself has to fail.
    rows.push_back(
        {"file missing", [](auto& burn, const auto& folder) { burn.downgradeName_ = folder + "/absent.kff"; }, validate,
         ERRORS_UNABLE_TO_OPEN_FILE, [](const auto& burn) { return Name(burn, "Error: Could not open ", " file."); }});
    // The segment accepts the drive's "BL 1.0" and its default board, so its type is the only
    // thing left to refuse. The message quotes the type text as it stands in the file.
    rows.push_back({"unknown segment kind",
                    [](auto& burn, const auto& folder) {
                        WriteRelease(burn, folder, Release({Segment("BOOTSTRAP 1", "BS 1", "BL 1.0"), Main()}));
                    },
                    validate, ERRORS_INVALID_FILE_TYPE,
                    [](const auto&) { return std::string("Error: Invalid File Type (BOOTSTRAP 1)"); }});
    // One stray carriage return is enough to refuse the file, so marker lines are compared whole
    // and a file converted to CRLF line ends does not pass.
    rows.push_back({"header end with CR",
                    [](auto& burn, const auto& folder) {
                        CKffWriter file = Release({BootLoader(), Main(), Driver()});
                        file.header[2] = "[HEADER END]\r";
                        WriteRelease(burn, folder, file);
                    },
                    validate, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) { return Name(burn, "Error: ", " file format is altered."); }});
    rows.push_back({"no header begin",
                    [](auto& burn, const auto& folder) {
                        CKffWriter file = Release({BootLoader(), Main(), Driver()});
                        file.header[0] = "[HEADER BEGIN";
                        WriteRelease(burn, folder, file);
                    },
                    validate, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) { return Name(burn, "Error: ", " file format is altered."); }});
    rows.push_back({"no file begin after the header",
                    [](auto& burn, const auto& folder) {
                        CKffWriter file = Release({BootLoader(), Main(), Driver()});
                        file.header[3] = "[FILE START]";
                        WriteRelease(burn, folder, file);
                    },
                    validate, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) { return Name(burn, "Error: ", " file format is altered."); }});
    // The boot loader in front is intact, so the walk must reach the second segment before it
    // fails. The message identifies the segment by its version text, "MAIN 7.3.2", and not by its
    // type.
    rows.push_back({"segment without file begin",
                    [](auto& burn, const auto& folder) {
                        KffSegment main = Main();
                        main.fileBeginLine = "[DATA BEGINS HERE";
                        WriteRelease(burn, folder, Release({BootLoader(), main, Driver()}));
                    },
                    validate, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file can not update the firmware.  The header format for MAIN 7.3.2 segment is "
                                    "altered.");
                    }});
    rows.push_back({"segment end line with CR",
                    [](auto& burn, const auto& folder) {
                        KffSegment main = Main();
                        main.endLine = "[FILE END]\r";
                        WriteRelease(burn, folder, Release({BootLoader(), main, Driver()}));
                    },
                    validate, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file can not update the firmware.  The end of segment line for MAIN 7.3.2 is "
                                    "altered.");
                    }});
    // All three segments are complete and fit the drive. Reaching the end of the file without the
    // closing line is still an error, so a file cut off between segments is not taken for a short
    // release.
    rows.push_back({"no closing line",
                    [](auto& burn, const auto& folder) {
                        CKffWriter file = Release({BootLoader(), Main(), Driver()});
                        file.closingLine.reset();
                        WriteRelease(burn, folder, file);
                    },
                    validate, ERRORS_UNEXPECTED_END_OF_FILE,
                    [](const auto&) { return std::string("Error: Unexpected end of file found."); }});
    // The message names "BL 1.5" although the drive runs "BL 1.0". After a downgrade segment, the
    // following segments are matched against the version the downgrade brings, not the one the
    // drive has now.
    rows.push_back({"main refused after the downgrade",
                    [](auto& burn, const auto& folder) {
                        WriteRelease(burn, folder, Release({Downgrade(), Segment("MAIN", "MAIN 7.3.2", "BL 9.9")}));
                    },
                    validate, ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file can not update the firmware.\r\nThe MAIN segment is not compatible with BL "
                                    "1.5.");
                    }});
    // Neither MAIN nor DRIVER is present, which has its own code. The next two rows add one of the
    // two each and get the code for the other.
    rows.push_back({"only a boot loader",
                    [](auto& burn, const auto& folder) {
                        WriteRelease(burn, folder, Release({Downgrade(), BootLoaderAfterDowngrade()}));
                    },
                    validate, ERRORS_MISSING_BOOTLOADER_SEGMENT,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file can not update the firmware. There is a missing segment in the update "
                                    "file.");
                    }});
    rows.push_back(
        {"no main",
         [](auto& burn, const auto& folder) {
             WriteRelease(burn, folder, Release({Downgrade(), BootLoaderAfterDowngrade(), Driver()}));
         },
         validate, ERRORS_NO_COMPATIBLE_MAIN_TO_CONTROLBOARD,
         [](const auto& burn) {
             return Name(burn, "Error: ", " file does not have a compatible Main for QB-200 or the file is corrupt.");
         }});
    rows.push_back(
        {"no driver",
         [](auto& burn, const auto& folder) {
             WriteRelease(burn, folder, Release({Downgrade(), BootLoaderAfterDowngrade(), Main()}));
         },
         validate, ERRORS_NO_COMPATIBLE_DRIVER_TO_CONTROLBOARD,
         [](const auto& burn) {
             return Name(burn, "Error: ", " file does not have a compatible Driver for QB-200 or the file is corrupt.");
         }});
    // Giving the drive an FPGA version text makes a matching segment compulsory. Without that
    // text, a downgrade release of boot loader, MAIN and DRIVER validates without error.
    rows.push_back({"no configurator",
                    [](auto& burn, const auto& folder) {
                        burn.versionTexts_[CFirmwareBurnProbe::FPGA_VERSION] = "FPGA 1.0";
                        WriteRelease(burn, folder,
                                     Release({Downgrade(), BootLoaderAfterDowngrade(), Main(), Driver(),
                                              Segment("COPROC", "CP 2.0", "BL 2.0")}));
                    },
                    validate, ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file does not have a compatible Configurator for QB-200 or the file is corrupt.");
                    }});
    // Shares its code with the configurator row above, so only the message text tells the two
    // apart.
    rows.push_back({"no co-processor",
                    [](auto& burn, const auto& folder) {
                        burn.versionTexts_[CFirmwareBurnProbe::COPROC_VERSION] = "CP 1.0";
                        WriteRelease(burn, folder,
                                     Release({Downgrade(), BootLoaderAfterDowngrade(), Main(), Driver(),
                                              Segment("COPROC", "CP 2.0", "BL 2.0")}));
                    },
                    validate, ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file does not have a compatible Co-Processor for QB-200 or the file is "
                                    "corrupt.");
                    }});
    // The segment accepts "BL 1.5", which the downgrade brings, so the boot loader check passes
    // and the board list "QB-900, 7" alone causes the refusal.
    rows.push_back(
        {"not for this board",
         [](auto& burn, const auto& folder) {
             WriteRelease(burn, folder, Release({Downgrade(), Segment("MAIN", "MAIN 7.3.2", "BL 1.5", "QB-900, 7")}));
         },
         validate, ERRORS_FILE_NOT_COMPATIBLE_TO_CONTROLBOARD,
         [](const auto& burn) {
             return Name(burn, "Error: ", " file is not compatible with <QB-200> control board.");
         }});
    // MAIN is what the release lacks, yet the status speaks of the downgrade segment. An
    // incomplete release sends the validation into a downgrade pass, and that pass finds no
    // downgrade segment to start from.
    rows.push_back(
        {"missing main, no downgrade",
         [](auto& burn, const auto& folder) {
             WriteRelease(burn, folder, Release({BootLoader(), Driver()}));
         },
         validate, ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT,
         [](const auto& burn) { return Name(burn, "Error: ", " file is missing the down grade segment."); }});
    rows.push_back(
        {"extra application, no downgrade",
         [](auto& burn, const auto& folder) {
             WriteRelease(burn, folder,
                          Release({BootLoader(), Main(), Driver(), Segment("APPLICATION", "APP 1", "BL 2.0")}));
         },
         validate, ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT,
         [](const auto& burn) { return Name(burn, "Error: ", " file is missing the down grade segment."); }});
    rows.push_back({"no file name", [](auto& burn, const auto&) { burn.downgradeName_.clear(); }, validate,
                    ERRORS_UNABLE_TO_PROCESS_FILE,
                    [](const auto&) {
                        return std::string("Error: Unable to burn.  Missing the Firmware to burn on the drive.");
                    }});

    // The single-segment reader.
    rows.push_back({"single segment missing",
                    [](auto& burn, const auto& folder) { burn.downgradeName_ = folder + "/absent.kff"; }, readSingle,
                    ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto& burn) { return Name(burn, "Error: Could not open ", " file."); }});
    rows.push_back({"single segment without file begin",
                    [](auto& burn, const auto& folder) {
                        KffSegment main = Main();
                        main.fileBeginLine = "[FILE BEGUN]";
                        WriteBytes(burn, folder, CKffWriter::Segment(main));
                    },
                    readSingle, ERRORS_ALTERED_FILE_FORMAT,
                    [](const auto&) {
                        return std::string("Error: The firmware can not be updated.  The header format is altered.");
                    }});
    // The drive has id 40 and runs "BL 1.0", while the segment carries identifier 0050 and lists
    // "BL 2.0", so it fits by neither. The message quotes the drive's boot loader text and not the
    // id.
    rows.push_back({"single segment for another level",
                    [](auto& burn, const auto& folder) {
                        burn.bootLoaderId_ = 40;
                        burn.wideBoard_ = 1;
                        KffSegment main = Main();
                        main.identifierLines = {"IDENTIFIER 1 = 0050"};
                        WriteBytes(burn, folder, CKffWriter::Segment(main));
                    },
                    readSingle, ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                    [](const auto& burn) {
                        return Name(burn, "Error: ",
                                    " file can not update the firmware.\r\nThis file is not compatible with BL 1.0.");
                    }});
    rows.push_back({"single segment of no kind",
                    [](auto& burn, const auto& folder) {
                        WriteBytes(burn, folder, CKffWriter::Segment(Segment("GADGET", "G 1", "BL 1.0")));
                    },
                    readSingle, ERRORS_INVALID_FILE_TYPE,
                    [](const auto&) { return std::string("Error: Invalid File Type (GADGET)"); }});

    // The hardware-requirements reader.
    rows.push_back({"requirements without a file type",
                    [](auto& burn, const auto& folder) {
                        burn.versionTexts_[CFirmwareBurnProbe::IMAGE_TYPE] = "MAIN OLD";
                        burn.nextSegmentPosition_ = static_cast<std::streamoff>(kFirstLine.size() + 1);
                        WriteBytes(burn, folder,
                                   CKffWriter::HardwareRequirements(kFirstLine, kSkipped, "KIND = FPGA", "image"));
                    },
                    readRequirements, ERRORS_INVALID_FILE_TYPE,
                    [](const auto&) { return std::string("Error: Invalid File Type (MAIN OLD)"); }});
    rows.push_back({"requirements of no kind",
                    [](auto& burn, const auto& folder) {
                        burn.nextSegmentPosition_ = static_cast<std::streamoff>(kFirstLine.size() + 1);
                        WriteBytes(burn, folder,
                                   CKffWriter::HardwareRequirements(kFirstLine, kSkipped, "FILE TYPE = GADGET", "i"));
                    },
                    readRequirements, ERRORS_INVALID_FILE_TYPE,
                    [](const auto&) { return std::string("Error: Invalid File Type (GADGET)"); }});
    return rows;
}

}  // namespace

TEST_F(FirmwareFileTest, EveryFailureHasItsCodeAndMessage)
{
    for (const FailureRow& row : FailureRows()) {
        // A fresh probe for each row keeps a status, queue entry or drive fact of one failure from
        // reaching the next.
        CFirmwareBurnProbe burn;
        burn.SetNarrowDrive();
        // Must come after SetNarrowDrive, because some rows replace drive facts such as version
        // texts, the boot loader id or the board width.
        row.prepare(burn, folder_.string());
        row.read(burn);
        const BurnStatus status = burn.CurrentStatus();
        EXPECT_EQ(status.code, row.code) << row.what << ": " << status.text;
        EXPECT_EQ(status.text, row.text(burn)) << row.what;
        // Posted, not only set.
        const auto queued = burn.QueuedStatuses();
        // Guards the back() calls below, which are undefined on an empty container. Being an
        // ASSERT, it ends the whole test, so the rows after a failing one are not run.
        ASSERT_FALSE(queued.empty()) << row.what;
        EXPECT_EQ(queued.back().code, status.code) << row.what;
        EXPECT_EQ(queued.back().text, status.text) << row.what;
        // Every failure path has to close the file, including those that stop in the middle of a
        // segment. The rows also reuse one file name, so a stream left open would still hold the
        // file the next row rewrites.
        EXPECT_FALSE(burn.firmwareFile_.is_open()) << row.what;
    }
}

TEST_F(FirmwareFileTest, ASingleSegmentFileValidates)
{
    CFirmwareBurnProbe burn;
    burn.SetNarrowDrive();
    // Accepts "BL 1.0", the version the drive runs now, because a lone segment has no boot loader
    // in front of it to bring another.
    const KffSegment fpga = Segment("FPGA", "FPGA 2", "BL 1.0");
    const std::string bytes = CKffWriter::Segment(fpga);
    burn.downgradeName_ = CKffWriter::Write(PathOf("fpga.kff"), bytes);
    burn.ReadSegmentFileHeader();
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR);
    EXPECT_EQ(burn.CurrentStatus().text, "Processing FPGA segment");
    // The reader must stop on the first byte of the image, just behind the segment's header lines.
    // find returns the first match, so this expectation holds only while the image bytes do not
    // also occur in the header.
    EXPECT_EQ(burn.nextSegmentPosition_, static_cast<std::streamoff>(bytes.find(fpga.image)));
    EXPECT_EQ(burn.kindsToUpdate_, 0x08);
    EXPECT_EQ(burn.imageKind_, IMAGE_KIND_FPGA);
}

TEST_F(FirmwareFileTest, AHardwareRequirementsFileIsReopenedAfterItsFirstLine)
{
    CFirmwareBurnProbe burn;
    burn.SetNarrowDrive();
    const std::string bytes = CKffWriter::HardwareRequirements(kFirstLine, kSkipped, "FILE TYPE = COPROC", "image");
    burn.downgradeName_ = CKffWriter::Write(PathOf("coproc.kff"), bytes);
    // Where the engine stood after the first line; the file is closed.
    burn.nextSegmentPosition_ = static_cast<std::streamoff>(kFirstLine.size() + 1);
    burn.ReadImageFileType();
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_ERROR) << burn.CurrentStatus().text;
    EXPECT_EQ(burn.CurrentStatus().text, "Processing COPROC segment");
    EXPECT_EQ(burn.versionTexts_[CFirmwareBurnProbe::IMAGE_TYPE], "COPROC");
    // The position moves from behind the first line to the start of the payload. The lines passed
    // in contain no lower-case "image", so the first match is the payload itself.
    EXPECT_EQ(burn.nextSegmentPosition_, static_cast<std::streamoff>(bytes.find("image")));
    EXPECT_FALSE(burn.firmwareFile_.is_open());
}

// The same extra segment without a downgrade in front gives
// ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT. Here the downgrade pass has already succeeded, so no
// further pass is left to try and the release is refused as a whole.
TEST_F(ReleaseValidationTest, AnApplicationAfterTheDowngradePassEndsWithAnError)
{
    // The main pass after the downgrade pass finds every kind it checks for
    // plus an APPLICATION segment: the validation must end.
    Validate(Release(
        {Downgrade(), BootLoaderAfterDowngrade(), Main(), Driver(), Segment("APPLICATION", "APP 1", "BL 2.0")}));
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_INVALID_FILE);
    EXPECT_EQ(burn.CurrentStatus().text,
              "Error: " + burn.downgradeName_ +
                  " file can not update the firmware.  Its segments are not a complete update for QB-200.");
    // Exactly one status is posted, so the error is not repeated by another round of the passes.
    EXPECT_EQ(burn.QueuedStatuses().size(), 1u);
}

TEST_F(ReleaseValidationTest, ByteCountsOtherThanPlainDecimalsAreRefused)
{
    // A negative count used to seek back onto an earlier end line and walk
    // the same segments again without end.
    for (const char* count : {"-300", "-1", "abc", "144abc", "1e3"}) {
        burn.ResetBurnState();
        burn.SetNarrowDrive();
        KffSegment driver = Driver();
        driver.byteCount = count;
        // The bad count sits in the last segment, so the boot loader and MAIN are walked first and
        // there are earlier end lines behind it. The message must name the DRIVER segment.
        Validate(Release({BootLoader(), Main(), driver}));
        EXPECT_EQ(burn.CurrentStatus().code, ERRORS_ALTERED_FILE_FORMAT) << count;
        EXPECT_EQ(burn.CurrentStatus().text,
                  "Error: " + burn.downgradeName_ +
                      " file can not update the firmware.  The header format for DRIVER 7.3.2 segment is altered.")
            << count;
    }
}

TEST_F(ReleaseValidationTest, EmptyListEntriesMatchNothing)
{
    // A board without a name and a drive without a boot-loader text: the
    // empty entries of the lists must not take the segments.
    burn.versionTexts_[CFirmwareBurnProbe::BOARD_NAME].clear();
    // The number 99 stands in none of the lists, and the board name is empty. Only an empty entry,
    // as in "QB-100, , ", could equal that name, so a segment that gets through can only have come
    // from such an entry.
    burn.boardHardwareNumber_ = 99;
    Validate(Release({Segment("BOOTLOADER", "BL 2.0", "BL 1.0, , ", "QB-100, , "),
                      Segment("MAIN", "MAIN 7.3.2", "BL 2.0,", "QB-100,"), Segment("DRIVER", "D 1", ",", ",")}));
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT) << burn.CurrentStatus().text;
    // Zero blocks shows that no segment was taken in either pass. The status alone would not,
    // since a release with only some of its segments taken ends with the same code.
    EXPECT_EQ(burn.totalBlocks_, 0);
}

TEST_F(FirmwareFileTest, MessagesWithLongFileNamesAreWhole)
{
    // A path of more than 1000 characters in folders the test makes.
    std::filesystem::path folder = folder_;
    // Four folders of 240 characters add 964 with their separators, and "/release.kff" adds 12, so
    // the base folder supplies the rest of the 1000. Each name stays below the 255 limit that
    // common file systems set for one path component.
    for (char c : {'a', 'b', 'c', 'd'})
        folder /= std::string(240, c);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "release.kff").string();
    // Stops the test if the base folder is too short, because a shorter path would pass without
    // checking the long message.
    ASSERT_GT(path.size(), 1000u);

    CFirmwareBurnProbe burn;
    burn.SetNarrowDrive();
    burn.downgradeName_ = CKffWriter::Write(path, Release({BootLoader(), Driver()}).Release());
    burn.ValidateReleaseFile();
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT);
    EXPECT_EQ(burn.CurrentStatus().text, "Error: " + path + " file is missing the down grade segment.");

    CFirmwareBurnProbe missing;
    // Needs no file and no drive facts: the open fails, and the message holds only the
    // 1004-character name.
    missing.downgradeName_ = std::string(1000, 'n') + ".kff";
    missing.ValidateReleaseFile();
    EXPECT_EQ(missing.CurrentStatus().text, "Error: Could not open " + missing.downgradeName_ + " file.");
}

// Without the APPLICATION segment, these same three segments validate in one pass. The extra one
// makes the first pass incomplete, so the validation tries a downgrade pass and ends there, with a
// single status and no third pass.
TEST_F(ReleaseValidationTest, AnIncompleteReleaseWithoutDowngradeEndsAfterTheDowngradePass)
{
    const CKffWriter file = Release({BootLoader(), Main(), Driver(), Segment("APPLICATION", "APP 1", "BL 2.0")});
    Validate(file);
    EXPECT_EQ(burn.CurrentStatus().code, ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT);
    EXPECT_EQ(burn.QueuedStatuses().size(), 1u);
    // The second pass ran in downgrade mode and recorded its start.
    EXPECT_EQ(burn.downgradeStartPosition_, HeaderLength(file));
    // The start position is recorded although no downgrade segment was found, so that position
    // alone does not show that a downgrade exists. This flag does.
    EXPECT_EQ(burn.downgradeSegmentFound_, 0);
    // Without a downgrade segment to stop at, the downgrade pass walked the
    // whole file too: both passes counted the four segments.
    EXPECT_EQ(burn.totalBlocks_, 2 * 4 * 2);
}
