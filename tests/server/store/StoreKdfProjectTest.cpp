// Text projects of the whole store: every block's section round trips byte
// for byte, and a project that fails to open changes nothing in the store.

#include <gtest/gtest.h>

#include <string>

#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/KdfProjectWriter.h"
#include "server/store/StoreKdfProject.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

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

}  // namespace
