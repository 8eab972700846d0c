// Projects through the store: the format a save or an open chooses, and
// the fixed-width format written and read back by whole stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "server/store/DriveParameterStore.h"
#include "tests/server/projectfiles/TempFolder.h"
#include "tests/server/store/FakeStoreLink.h"

namespace {
namespace store_project_files_test {

// Feature level 53: the images of most blocks have a layout.
const std::string kVersion = "X 2048.0";

ProjectSaveResult Save(CDriveParameterStore& store, const std::string& path, int32_t checkForUpdate = 0)
{
    CProjectIniFile file;
    file.Open(path);
    return store.SaveProject(file, checkForUpdate);
}

ProjectResult Open(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    return store.OpenProject(file);
}

// A store with values of its own in the header fields and in some blocks.
std::unique_ptr<CDriveParameterStore> ProjectStore()
{
    auto s = std::make_unique<CDriveParameterStore>();
    EXPECT_EQ(s->ApplyFirmwareVersion(kVersion, false), 1);
    CPowerBoardValues& power = s->powerBoardValues;
    power.ratedPeakCurrent = 250;
    power.ratedContinuousCurrent = 120;
    power.busOverVoltage = 3850;
    power.busUnderVoltage = 650;
    power.maximumSwitchingFrequency = 20;
    power.shuntRegulatorRatedPower = 0;
    power.internalShuntResistance = 7;
    power.internalShuntInductance = 99;
    power.internalShuntRegulatorMaximumFrequency = 12;
    power.internalShuntMaximumContinuousCurrent = 40;
    power.shuntConfiguration = 3;
    power.name = "PB-250";
    power.OnValuesUpdated();
    s->controlBoardValues.boardName = "CB-9";
    s->nextGearRatio.signedOutputCount = -12;
    s->encoderData.encoderResF = 4096.0f;
    s->projectAutoCommutation.word200 = 0x01020304;
    s->controlBoardFirmwareValues.SetBootLoaderVersion("BootLoader 2.0.1");
    s->controlBoardFirmwareValues.SetFpgaVersion("Config 9.9.9");
    return s;
}

TEST(StoreProjectFiles, FixedWidthRoundTrip)
{
    TempFolder folder;
    const auto original = ProjectStore();
    original->projectFormat = 1;
    const ProjectSaveResult saved = Save(*original, folder.Path("first.kdf"));
    EXPECT_EQ(saved.format, ProjectSaveFormat::FixedWidth);
    ASSERT_TRUE(saved.result.ok) << saved.result.messages;
    EXPECT_EQ(saved.result.messages, "");
    const std::string first = folder.Read("first.kdf");
    ASSERT_GT(first.size(), 368u + 96u);
    EXPECT_EQ(first.substr(32, 10), "  250  120");
    EXPECT_EQ(ClassifyProjectFile(folder.Path("first.kdf")), ProjectFileContent::FixedWidth);

    // A store with other layouts and values takes the file's.
    const auto opened = std::make_unique<CDriveParameterStore>();
    ASSERT_EQ(opened->ApplyFirmwareVersion("X 43.0", false), 1);
    const ProjectResult read = Open(*opened, folder.Path("first.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    EXPECT_EQ(opened->projectFormat, 1u);
    EXPECT_EQ(opened->GetProjectVersionText(), kVersion);
    EXPECT_EQ(opened->powerBoardValues.ratedPeakCurrent, 250u);
    EXPECT_EQ(opened->powerBoardValues.internalShuntInductance, 99);
    EXPECT_EQ(opened->powerBoardValues.shuntConfiguration, 3u);
    EXPECT_EQ(opened->powerBoardValues.name, "PB-250");
    EXPECT_EQ(opened->projectConfiguration.ratedContinuousCurrent, 120u);
    EXPECT_EQ(opened->projectConfiguration.externalShunt, 1u);
    EXPECT_EQ(opened->projectConfiguration.controlBoardName, "CB-9");
    EXPECT_EQ(opened->projectConfiguration.powerBoardName, "PB-250");
    EXPECT_EQ(opened->nextGearRatio.signedOutputCount, -12);
    EXPECT_EQ(opened->encoderData.encoderResF, 4096.0f);  // a set with a block checksum
    EXPECT_EQ(opened->controlBoardValues.boardName, "CB-9");
    EXPECT_EQ(opened->projectAutoCommutation.word200, 0x01020304);
    EXPECT_EQ(opened->controlBoardFirmwareValues.GetBootLoaderVersion(), "BootLoader 2.0.1");
    EXPECT_DOUBLE_EQ(opened->unitScaling.Cell(7), 0.5 / 25.0);
    // The node id follows the project's drive address.
    EXPECT_EQ(opened->canOpenParameters.nodeId, opened->commTwoParameters.driveAddress);

    // Saved again under another name, the project is the same file.
    const ProjectSaveResult again = Save(*opened, folder.Path("second.dcf"));
    EXPECT_EQ(again.format, ProjectSaveFormat::FixedWidth);
    ASSERT_TRUE(again.result.ok) << again.result.messages;
    EXPECT_EQ(folder.Read("second.dcf"), first);
}

TEST(StoreProjectFiles, FormatByNameAndContent)
{
    TempFolder folder;
    const auto store = ProjectStore();
    FakeStoreLink link(*store);
    store->AttachLink(&link);

    // Text projects go into the container; the caller saves it.
    {
        CProjectIniFile file;
        file.Open(folder.Path("text.KDF"));
        const ProjectSaveResult saved = store->SaveProject(file, 0);
        EXPECT_EQ(saved.format, ProjectSaveFormat::Text);
        ASSERT_TRUE(saved.result.ok) << saved.result.messages;
        EXPECT_FALSE(folder.Exists("text.KDF"));
        std::vector<std::string> lines;
        EXPECT_TRUE(file.HasSection("Drive Configuration Parameters", lines));
        ASSERT_TRUE(file.Save().ok);
    }
    EXPECT_EQ(Save(*store, folder.Path("a.dcf.old")).format, ProjectSaveFormat::Text);

    // ".dcf" in any case is the device configuration export.
    for (const char* name : {"export.dcf", "export.DCF"}) {
        const ProjectSaveResult exported = Save(*store, folder.Path(name));
        EXPECT_EQ(exported.format, ProjectSaveFormat::DeviceConfiguration) << name;
        EXPECT_TRUE(exported.result.ok) << name << exported.result.messages;
        EXPECT_EQ(folder.Read(name).rfind("[FileInfo]\r\n", 0), 0u) << name;
    }

    // A text project opens as one and keeps later saves in the text format.
    const auto reader = std::make_unique<CDriveParameterStore>();
    reader->commTwoParameters.driveAddress = 5;
    const ProjectResult text = Open(*reader, folder.Path("text.KDF"));
    ASSERT_TRUE(text.ok) << text.messages;
    EXPECT_EQ(reader->projectFormat, 0u);
    EXPECT_EQ(reader->nextGearRatio.signedOutputCount, -12);
    EXPECT_EQ(reader->canOpenParameters.nodeId, reader->commTwoParameters.driveAddress);

    // A fixed-width file that fails to open leaves the format as it was.
    store->projectFormat = 1;
    ASSERT_TRUE(Save(*store, folder.Path("fixed.kdf")).result.ok);
    std::string damaged = folder.Read("fixed.kdf");
    damaged.resize(400);
    folder.Write("damaged.kdf", damaged);
    reader->commTwoParameters.driveAddress = 9;
    EXPECT_FALSE(Open(*reader, folder.Path("damaged.kdf")).ok);
    EXPECT_EQ(reader->projectFormat, 0u);
    EXPECT_EQ(reader->canOpenParameters.nodeId, 9u);
    EXPECT_EQ(Save(*reader, folder.Path("after-damaged.kdf")).format, ProjectSaveFormat::Text);
    ASSERT_TRUE(Open(*reader, folder.Path("fixed.kdf")).ok);
    EXPECT_EQ(Save(*reader, folder.Path("after-fixed.kdf")).format, ProjectSaveFormat::FixedWidth);
    EXPECT_EQ(ClassifyProjectFile(folder.Path("after-fixed.kdf")), ProjectFileContent::FixedWidth);

    // A missing file is refused; the node id still follows the address.
    reader->commTwoParameters.driveAddress = 11;
    const ProjectResult missing = Open(*reader, folder.Path("missing.kdf"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.messages.find("could not be opened"), std::string::npos);
    EXPECT_EQ(reader->canOpenParameters.nodeId, 11u);

    // The save first asks the drive for its parameter-set signatures, when
    // its firmware has them.
    // Release 15 (level 20) comes before the signature block.
    for (const auto& [version, signatures] : {std::pair{"X 1536.0", true}, std::pair{"X 15.0", false}}) {
        ASSERT_EQ(store->ApplyFirmwareVersion(version, false), 1);
        ASSERT_EQ(store->GetRequestDescriptor(1, 0x660000).address != 0, signatures) << version;
        link.queuedReads.clear();
        Save(*store, folder.Path("signed.kdf"));
        const std::vector<uint32_t> expected =
            signatures ? std::vector<uint32_t>{0x660001, 0x660002, 0x660003, 0x660004} : std::vector<uint32_t>{};
        EXPECT_EQ(link.queuedReads, expected) << version;
    }
    EXPECT_FALSE(link.calledUnderStoreLock);
    store->AttachLink(nullptr);
}

// What goes wrong with a fixed-width file is reported, and a file that
// cannot be read whole changes nothing.
TEST(StoreProjectFiles, FixedWidthErrors)
{
    TempFolder folder;
    const auto source = ProjectStore();
    source->projectFormat = 1;
    ASSERT_TRUE(Save(*source, folder.Path("good.kdf")).result.ok);
    const std::string good = folder.Read("good.kdf");

    struct Case {
        const char* what;
        std::function<std::string()> file;  // the bytes to open
        bool opens;
        const char* reported;  // part of the messages
    };
    const auto changed = [&](std::size_t offset, const std::string& bytes) {
        std::string file = good;
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    // Every damage names the field it struck; the codec's offsets are
    // LegacyProjectFile's own test.
    const Case cases[] = {
        {"whole file", [&] { return good; }, true, ""},
        {"cut to 10 bytes", [&] { return good.substr(0, 10); }, false, "ends inside its version text"},
        {"cut inside the header", [&] { return good.substr(0, 100); }, false, "control-board name"},
        {"cut inside the record", [&] { return good.substr(0, 300); }, false, "auto-commutation record"},
        {"cut before the closing mark", [&] { return good.substr(0, 365); }, false, "[End]"},
        {"cut inside the images", [&] { return good.substr(0, 380); }, false, "block images"},
        {"cut inside the trailing texts", [&] { return good.substr(0, good.size() - 40); }, false, "FPGA version"},
        {"no number in a rating", [&] { return changed(37, "12x45"); }, false, "Rated_Continuous_Current"},
        {"blank rating", [&] { return changed(42, "     "); }, false, "Bus_Over_Voltage holds no number"},
        {"sign in a rating", [&] { return changed(47, "  -65"); }, false, "Bus_Under_Voltage holds no number"},
        {"shunt not a digit", [&] { return changed(82, "x"); }, false, "Shunt_Configuration holds no number"},
        {"unknown version", [&] { return changed(0, std::string("UNKNOWN 1.1") + std::string(21, '\0')); }, false,
         "names no known firmware"},
        {"without trailing texts", [&] { return good.substr(0, good.size() - 96); }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("case.kdf", c.file());
        const auto store = std::make_unique<CDriveParameterStore>();
        ASSERT_EQ(store->ApplyFirmwareVersion("X 43.0", false), 1);
        const std::string driveVersion = store->GetDriveVersionText();
        const double peakCell = store->unitScaling.Cell(7);
        store->nextGearRatio.signedOutputCount = 77;
        const ProjectResult read = Open(*store, folder.Path("case.kdf"));
        EXPECT_EQ(read.ok, c.opens) << read.messages;
        EXPECT_NE(read.messages.find(c.reported), std::string::npos) << read.messages;
        if (c.opens) {
            EXPECT_EQ(store->projectFormat, 1u);
            EXPECT_EQ(store->nextGearRatio.signedOutputCount, -12);
            continue;
        }
        // Nothing changed, and the drive's layouts are back.
        EXPECT_EQ(store->projectFormat, 0u);
        EXPECT_EQ(store->GetProjectVersionText(), driveVersion);
        EXPECT_EQ(store->GetDriveVersionText(), driveVersion);
        EXPECT_EQ(store->nextGearRatio.signedOutputCount, 77);
        EXPECT_EQ(store->powerBoardValues.ratedPeakCurrent, 300u);
        EXPECT_EQ(store->unitScaling.Cell(7), peakCell);
    }

    // A peak current of 0 (in the header and in the power board's image)
    // keeps the current scaling, and says so.
    source->powerBoardValues.ratedPeakCurrent = 0;
    ASSERT_TRUE(Save(*source, folder.Path("zero.kdf")).result.ok);
    const auto zero = std::make_unique<CDriveParameterStore>();
    const double peakCell = zero->unitScaling.Cell(7);
    const ProjectResult zeroRead = Open(*zero, folder.Path("zero.kdf"));
    ASSERT_TRUE(zeroRead.ok) << zeroRead.messages;
    EXPECT_EQ(zeroRead.messages, "Rated_Peak_Current is 0: the current scaling stays as it was.\n");
    EXPECT_EQ(zero->powerBoardValues.ratedPeakCurrent, 0u);
    EXPECT_EQ(zero->unitScaling.Cell(7), peakCell);

    // A stored set whose image fails its checksum keeps its values, and the
    // read says so.
    const std::string resolution("\x00\x00\x80\x45", 4);  // 4096.0f
    const std::size_t at = good.find(resolution, 368);
    ASSERT_NE(at, std::string::npos);
    folder.Write("checksum.kdf", changed(at + 2, "\x81"));
    const auto checked = std::make_unique<CDriveParameterStore>();
    const ProjectResult checksum = Open(*checked, folder.Path("checksum.kdf"));
    ASSERT_TRUE(checksum.ok) << checksum.messages;
    EXPECT_EQ(checksum.messages, "The values of block 0x40180000 fail their checksum and were not taken.\n");
    EXPECT_EQ(checked->encoderData.encoderResF, 5000.0f);
    EXPECT_EQ(checked->nextGearRatio.signedOutputCount, -12);

    // A value wider than its field is cut and reported, and reads back cut.
    source->powerBoardValues.ratedPeakCurrent = 123456;
    source->powerBoardValues.name = std::string(40, 'P');
    const ProjectSaveResult wide = Save(*source, folder.Path("wide.kdf"));
    ASSERT_TRUE(wide.result.ok);
    EXPECT_EQ(wide.result.messages, "Rated_Peak_Current: 123456 does not fit in 5 digits; 12345 is saved.\n"
                                    "power-board name: 40 bytes do not fit in 32; the first 32 are saved.\n");
    const auto cut = std::make_unique<CDriveParameterStore>();
    ASSERT_TRUE(Open(*cut, folder.Path("wide.kdf")).ok);
    EXPECT_EQ(cut->projectConfiguration.ratedPeakCurrent, 12345u);
    EXPECT_EQ(cut->projectConfiguration.powerBoardName, std::string(32, 'P'));

    // A save that cannot write its file says so and leaves no file behind.
    const ProjectSaveResult failed = Save(*source, folder.Path("missing-folder/project.kdf"));
    EXPECT_FALSE(failed.result.ok);
    EXPECT_NE(failed.result.messages.find("could not be created"), std::string::npos) << failed.result.messages;
    folder.Write("kept.kdf", "old");
    ASSERT_TRUE(Save(*source, folder.Path("kept.kdf")).result.ok);
    EXPECT_EQ(folder.Read("kept.kdf").substr(0, kVersion.size()), kVersion);
    const std::vector<std::string> names = folder.Names();
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.find(".tmp") != std::string::npos; }));
}

TEST(StoreProjectFiles, OlderFixedWidthFilesAndTheDefaultProject)
{
    TempFolder folder;
    const auto source = ProjectStore();
    source->projectFormat = 1;
    source->controlBoardValues.boardName = "QVX-SLW-10";
    ASSERT_TRUE(Save(*source, folder.Path("QVX_DefaultProject.xxx")).result.ok);
    std::string older = folder.Read("QVX_DefaultProject.xxx");
    older.erase(147, 216);  // no auto-commutation record
    folder.Write("older.kdf", older);

    const auto store = std::make_unique<CDriveParameterStore>();
    store->projectAutoCommutation.word200 = 42;
    ASSERT_TRUE(Open(*store, folder.Path("older.kdf")).ok);
    EXPECT_EQ(store->projectAutoCommutation.word200, 42);
    EXPECT_EQ(store->nextGearRatio.signedOutputCount, -12);
    EXPECT_EQ(store->controlBoardFirmwareValues.GetFirmwareVersion(),
              source->controlBoardFirmwareValues.GetFirmwareVersion());

    // The default project of a drive that chooses its firmware at the first
    // connection forgets the main firmware text.
    const auto drive = std::make_unique<CDriveParameterStore>();
    ASSERT_TRUE(Open(*drive, folder.Path("QVX_DefaultProject.xxx")).ok);
    EXPECT_EQ(drive->controlBoardFirmwareValues.GetFirmwareVersion(), "");
}

}  // namespace store_project_files_test
}  // namespace

namespace {
namespace store_project_files_test {

// A project whose power board rating is 0 leaves a scale factor underived:
// once the store has taken the project over, it reports the factor through
// the link as a drive reply's would be, outside the store lock, in either
// format. A project with good ratings reports nothing.
// Writes the project in the store's format, the text one to its file too.
bool Write(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    const ProjectSaveResult saved = store.SaveProject(file, 0);
    return saved.result.ok && (saved.format != ProjectSaveFormat::Text || file.Save().ok);
}

TEST(StoreProjectFiles, AnOpenedProjectReportsItsUnderivedFactors)
{
    struct Case {
        const char* name;
        uint32_t format;  // 0 text, 1 fixed width
    };
    const Case cases[] = {{"text.kdf", 0}, {"fixed.kdf", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto source = ProjectStore();
        source->projectFormat = c.format;
        ASSERT_TRUE(Write(*source, folder.Path("good.kdf")));
        source->powerBoardValues.ratedPeakCurrent = 0;
        // The current limits travel with the project: none, so that a board
        // without a peak rating passes the project rules.
        source->currentLoopControlData.peakCurrentLimit = 0.0;
        source->currentLoopControlData.continuousCurrentLimit = 0.0;
        ASSERT_TRUE(Write(*source, folder.Path(c.name)));

        const auto store = std::make_unique<CDriveParameterStore>();
        ASSERT_EQ(store->ApplyFirmwareVersion(kVersion, false), 1);
        // No current limits, so that a board without a peak rating passes
        // the project rules.
        store->currentLoopControlData.peakCurrentLimit = 0.0;
        store->currentLoopControlData.continuousCurrentLimit = 0.0;
        FakeStoreLink link(*store);
        store->AttachLink(&link);
        const ProjectResult good = Open(*store, folder.Path("good.kdf"));
        ASSERT_TRUE(good.ok) << good.messages;
        EXPECT_TRUE(link.faults.empty());

        const ProjectResult read = Open(*store, folder.Path(c.name));
        ASSERT_TRUE(read.ok) << read.messages;
        EXPECT_EQ(store->powerBoardValues.ratedPeakCurrent, 0u);
        ASSERT_EQ(link.faults.size(), 1u);
        EXPECT_EQ(link.faults[0].event, PARAMETER_DATA_CRC_FAILED_EVENT);
        EXPECT_EQ(link.faults[0].value, 1 << 7);
        EXPECT_NE(link.faults[0].line.find("Power board values"), std::string::npos);
        EXPECT_NE(link.faults[0].line.find(": 7"), std::string::npos);
        EXPECT_FALSE(link.calledUnderStoreLock);
        store->AttachLink(nullptr);
    }
}

}  // namespace store_project_files_test
}  // namespace
