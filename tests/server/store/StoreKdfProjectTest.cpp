// Text projects of the whole store: every block's section round trips byte
// for byte, and a project that fails to open changes nothing in the store.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/KdfProjectWriter.h"
#include "server/store/StoreKdfProject.h"
#include "tests/server/projectfiles/TempFolder.h"
#include "tests/server/store/FakeStoreLink.h"

namespace {
namespace store_kdf_project_test {

ProjectResult SaveProject(CDriveParameterStore& store, const std::string& path)
{
    CStoreKdfProject project(store);
    CProjectIniFile file;
    file.Open(path);
    const ProjectResult written = SaveKdfProject(project, file, 0);
    return written.ok ? file.Save() : written;
}

ProjectResult OpenProject(CDriveParameterStore& store, const std::string& path)
{
    CStoreKdfProject project(store);
    CProjectIniFile file;
    file.Open(path);
    return OpenKdfProject(project, file);
}

TEST(StoreKdfProject, EveryBlockRoundTripsAndAFailedOpenChangesNothing)
{
    TempFolder folder;
    const std::string version = "X 2048.0";  // feature level 53
    CDriveParameterStore original;
    ASSERT_EQ(original.ApplyFirmwareVersion(version, false), 1);
    original.powerBoardValues.ratedPeakCurrent = 250;
    original.powerBoardValues.name = "PB [7];x";
    original.controlBoardValues.boardName = "CB\r\none";
    original.nextGearRatio.signedOutputCount = -12;
    original.projectAutoCommutation.word200 = 0x01020304;
    ASSERT_TRUE(SaveProject(original, folder.Path("first.kdf")).ok);
    const std::string first = folder.Read("first.kdf");

    CDriveParameterStore opened;
    ASSERT_EQ(opened.ApplyFirmwareVersion("X 43.0", false), 1);  // level 36
    const ProjectResult read = OpenProject(opened, folder.Path("first.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    EXPECT_EQ(opened.GetDriveVersionText(), original.GetDriveVersionText());
    EXPECT_EQ(opened.powerBoardValues.name, "PB [7];x");
    EXPECT_EQ(opened.projectConfiguration.powerBoardName, "PB [7];x");
    EXPECT_EQ(opened.controlBoardValues.boardName, "CB\r\none");
    EXPECT_EQ(opened.nextGearRatio.signedOutputCount, -12);
    EXPECT_EQ(opened.projectAutoCommutation.word200, 0x01020304);
    EXPECT_TRUE(opened.projectAutoCommutationPresent);
    EXPECT_DOUBLE_EQ(opened.unitScaling.Cell(7), 0.5 / 25.0);
    ASSERT_TRUE(SaveProject(opened, folder.Path("second.kdf")).ok);
    EXPECT_EQ(folder.Read("second.kdf"), first);

    // A project whose version is unknown: the store keeps everything.
    std::string broken = first;
    broken.replace(broken.find("Config_Version="), 15, "Config_Version=UNKNOWN 1.1");
    folder.Write("broken.kdf", broken);
    opened.nextGearRatio.signedOutputCount = 5;
    opened.projectFormat = 1;
    ASSERT_TRUE(SaveProject(opened, folder.Path("before.kdf")).ok);
    EXPECT_FALSE(OpenProject(opened, folder.Path("broken.kdf")).ok);
    EXPECT_EQ(opened.nextGearRatio.signedOutputCount, 5);
    EXPECT_EQ(opened.projectFormat, 1u);
    ASSERT_TRUE(SaveProject(opened, folder.Path("after.kdf")).ok);
    EXPECT_EQ(folder.Read("after.kdf"), folder.Read("before.kdf"));
    EXPECT_TRUE(folder.Exists("broken.log"));
}

}  // namespace store_kdf_project_test
}  // namespace

namespace {
namespace store_kdf_project_test {

// The newest numeric version text the store knows, with the version words
// that make a drive answer it.
void TakeNewestNumericVersion(CDriveParameterStore& store)
{
    const std::string latest = store.GetLatestVersionText();  // "N N 0 0"
    const uint32_t newest = static_cast<uint32_t>(std::stoul(latest));
    store.controlBoardFirmwareValues.word0A = newest;
    store.controlBoardFirmwareValues.releaseNumber = newest;
    store.controlBoardFirmwareValues.variant = 0;
    store.controlBoardFirmwareValues.word0C = 0;
    ASSERT_EQ(store.ApplyFirmwareVersion(latest, false), 1);
    ASSERT_EQ(store.GetDriveVersionText(), latest);
}

}  // namespace store_kdf_project_test
}  // namespace

// Opens and saves work in one scratch store that the store keeps between
// them: what one project left there never reaches the next open or save,
// whatever the firmware levels of the two.
TEST(StoreKdfProject, AnOpenAfterOthersReadsAndSavesAsTheFirstOpenOfAStoreWould)
{
    TempFolder folder;
    CDriveParameterStore first;
    ASSERT_EQ(first.ApplyFirmwareVersion("X 2048.0", false), 1);  // level 53
    first.powerBoardValues.ratedPeakCurrent = 250;
    first.controlBoardValues.boardName = "First board";
    first.nextGearRatio.signedOutputCount = -12;
    first.projectAutoCommutation.word200 = 0x01020304;
    ASSERT_TRUE(store_kdf_project_test::SaveProject(first, folder.Path("first.kdf")).ok);
    CDriveParameterStore second;
    ASSERT_EQ(second.ApplyFirmwareVersion("X 43.0", false), 1);  // level 36
    second.powerBoardValues.ratedPeakCurrent = 120;
    second.controlBoardValues.boardName = "Second board";
    ASSERT_TRUE(store_kdf_project_test::SaveProject(second, folder.Path("second.kdf")).ok);
    std::string broken = folder.Read("first.kdf");
    broken.replace(broken.find("Config_Version="), 15, "Config_Version=UNKNOWN 1.1");
    folder.Write("broken.kdf", broken);

    CDriveParameterStore used;
    ASSERT_EQ(used.ApplyFirmwareVersion("X 2048.0", false), 1);
    ASSERT_TRUE(store_kdf_project_test::OpenProject(used, folder.Path("first.kdf")).ok);
    ASSERT_TRUE(store_kdf_project_test::SaveProject(used, folder.Path("used-first.kdf")).ok);
    EXPECT_FALSE(store_kdf_project_test::OpenProject(used, folder.Path("broken.kdf")).ok);
    const ProjectResult read = store_kdf_project_test::OpenProject(used, folder.Path("second.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    ASSERT_TRUE(store_kdf_project_test::SaveProject(used, folder.Path("used.kdf")).ok);

    CDriveParameterStore once;
    ASSERT_EQ(once.ApplyFirmwareVersion("X 2048.0", false), 1);
    ASSERT_TRUE(store_kdf_project_test::OpenProject(once, folder.Path("second.kdf")).ok);
    ASSERT_TRUE(store_kdf_project_test::SaveProject(once, folder.Path("once.kdf")).ok);

    EXPECT_EQ(folder.Read("used-first.kdf"), folder.Read("first.kdf"));
    EXPECT_EQ(folder.Read("used.kdf"), folder.Read("once.kdf"));
    EXPECT_EQ(used.controlBoardValues.boardName, "Second board");
    EXPECT_EQ(used.projectAutoCommutation.word200, once.projectAutoCommutation.word200);
}

TEST(StoreKdfProject, AStoreThatNeverAppliedAVersionSavesAProjectThatOpens)
{
    TempFolder folder;
    CDriveParameterStore fresh;
    ASSERT_EQ(fresh.GetDriveVersionText(), "");
    fresh.nextGearRatio.signedOutputCount = -3;
    ASSERT_TRUE(store_kdf_project_test::SaveProject(fresh, folder.Path("fresh.kdf")).ok);
    EXPECT_EQ(folder.Read("fresh.kdf").find("Config_Version=\r\n"), std::string::npos);

    CDriveParameterStore opened;
    const ProjectResult read = store_kdf_project_test::OpenProject(opened, folder.Path("fresh.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    EXPECT_EQ(opened.nextGearRatio.signedOutputCount, -3);

    // A project version that names no firmware would not open again: the
    // save says so.
    fresh.SetProjectVersionText("UNKNOWN 1.1");
    const ProjectResult refused = store_kdf_project_test::SaveProject(fresh, folder.Path("unknown.kdf"));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.messages.find("names no known firmware"), std::string::npos) << refused.messages;
    EXPECT_FALSE(folder.Exists("unknown.kdf"));
}

TEST(StoreKdfProject, HeaderRatingsKeepTheirWholeUnsignedRange)
{
    TempFolder folder;
    CDriveParameterStore original;
    ASSERT_EQ(original.ApplyFirmwareVersion("X 2048.0", false), 1);
    original.powerBoardValues.ratedPeakCurrent = 250;
    original.powerBoardValues.ratedContinuousCurrent = 2147483648u;
    original.powerBoardValues.internalShuntResistance = 4294967295u;
    ASSERT_TRUE(store_kdf_project_test::SaveProject(original, folder.Path("wide.kdf")).ok);
    EXPECT_NE(folder.Read("wide.kdf").find("Rated_Continuous_Current=2147483648\r\n"), std::string::npos);
    EXPECT_NE(folder.Read("wide.kdf").find("Internal_Shunt_Resistance=4294967295\r\n"), std::string::npos);

    // The header keeps the whole ratings; the board's values cannot hold
    // them, so the header check finds the two apart and the open fails. The
    // board's values out of their range are said, as kept as written.
    CDriveParameterStore opened;
    const ProjectResult read = store_kdf_project_test::OpenProject(opened, folder.Path("wide.kdf"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.messages,
              "\n[Drive Configuration Section]\n"
              "Rated Continuous Current does not match the PowerBoard Section's corresponding parameter.\n"
              "Internal Shunt Resistance does not match the PowerBoard Section's corresponding parameter.\n"
              "Powerboard Section: \"R_C_C=2147483648\",Out of range(0 - 2147483647), kept as written.\n"
              "Powerboard Section: \"I_S_R=4294967295\",Out of range(0 - 2147483647), kept as written.\n");
    EXPECT_EQ(opened.powerBoardValues.ratedContinuousCurrent,
              CDriveParameterStore().powerBoardValues.ratedContinuousCurrent);
}

// Taking over an opened project calls nothing on the link under the store
// lock and never waits for the drive, also for a numeric version text (whose
// application otherwise asks the drive for its version words).
TEST(StoreKdfProject, TakingOverAProjectNeitherCallsTheLinkNorWaitsUnderTheStoreLock)
{
    TempFolder folder;
    CDriveParameterStore store;
    FakeStoreLink link(store);
    store.AttachLink(&link);
    store_kdf_project_test::TakeNewestNumericVersion(store);
    store.nextGearRatio.signedOutputCount = 41;
    ASSERT_TRUE(store_kdf_project_test::SaveProject(store, folder.Path("numeric.kdf")).ok);
    // With host library settings whose polling interval goes to the link.
    folder.Write("numeric.kdf", folder.Read("numeric.kdf") +
                                    "[Lib]\r\nInterface=3\r\nPort=COM4\r\nBaudRate=500\r\nPVT_Step_Size=50\r\n"
                                    "Lib_Polling_Interval=20\r\nSpooler_Polling_Interval=35\r\n"
                                    "Network_File_Path=c:\\\r\n");

    store.nextGearRatio.signedOutputCount = 1;
    link.queuedReads.clear();
    link.waitedFor = std::chrono::milliseconds(0);
    const ProjectResult read = store_kdf_project_test::OpenProject(store, folder.Path("numeric.kdf"));
    ASSERT_TRUE(read.ok) << read.messages;
    EXPECT_EQ(store.nextGearRatio.signedOutputCount, 41);
    EXPECT_EQ(store.GetDriveVersionText(), store.GetLatestVersionText());
    EXPECT_TRUE(link.queuedReads.empty());
    EXPECT_EQ(link.waitedFor, std::chrono::milliseconds(0));
    EXPECT_EQ(link.pollingIntervals, std::vector<int32_t>{35});
    EXPECT_FALSE(link.calledUnderStoreLock);
}

// A reply unpacked while a project is saved (here the drive's power board,
// whose lower ratings change the current scale, arriving when the save asks
// the link for its type) lands in the image the save corrects and writes:
// the file holds the corrected currents with the board they were corrected
// for, and opens again. A save that corrected one image and wrote another
// held currents above the board's ratings and could not be opened.
TEST(StoreKdfProject, AReplyUnpackedDuringASaveIsCorrectedWithTheRestAndTheProjectOpensAgain)
{
    TempFolder folder;
    const std::string version = "X 2048.0";
    CDriveParameterStore drive;
    ASSERT_EQ(drive.ApplyFirmwareVersion(version, false), 1);
    drive.powerBoardValues.ratedPeakCurrent = 200;
    drive.powerBoardValues.ratedContinuousCurrent = 100;
    const ByteList powerBoardImage = drive.GetPackedBytes(CPowerBoardValues::kBlockId);
    ASSERT_FALSE(powerBoardImage.empty());

    CDriveParameterStore store;
    ASSERT_EQ(store.ApplyFirmwareVersion(version, false), 1);
    // Limits the default board (30 A peak, 15 A continuous) and the motor allow.
    store.storedMotorData.motorMaximumCurrent = 30.0f;
    store.storedMotorData.motorContinuousRatedCurrent = 15.0f;
    store.currentLoopControlData.peakCurrentLimit = 30.0;
    store.currentLoopControlData.continuousCurrentLimit = 15.0;
    FakeStoreLink link(store);
    store.AttachLink(&link);
    int unpacked = 0;
    link.whileAskedForType = [&](CDriveParameterStore& s) {
        if (unpacked++ == 0) {
            EXPECT_EQ(s.UnpackReply(CPowerBoardValues::kBlockId, powerBoardImage, 0), PARAMETER_OK);
        }
    };

    const ProjectResult saved = store_kdf_project_test::SaveProject(store, folder.Path("busy.kdf"));
    ASSERT_TRUE(saved.ok) << saved.messages;
    ASSERT_GT(unpacked, 0) << "the save never asked the link while it ran";
    EXPECT_FALSE(link.calledUnderStoreLock);
    EXPECT_EQ(store.powerBoardValues.ratedPeakCurrent, 200u);
    EXPECT_DOUBLE_EQ(store.currentLoopControlData.peakCurrentLimit, 20.0);
    EXPECT_DOUBLE_EQ(store.currentLoopControlData.continuousCurrentLimit, 10.0);
    const std::string text = folder.Read("busy.kdf");
    EXPECT_NE(text.find("Rated_Peak_Current=200\r\n"), std::string::npos);
    EXPECT_NE(text.find("Peak_Current_Limit=20\r\n"), std::string::npos);
    EXPECT_NE(text.find("Continuous_Current_Limit=10\r\n"), std::string::npos);

    CDriveParameterStore opened;
    const ProjectResult read = store_kdf_project_test::OpenProject(opened, folder.Path("busy.kdf"));
    EXPECT_TRUE(read.ok) << read.messages;
    EXPECT_FALSE(folder.Exists("busy.log"));
}
