// The release tests and the project conversion of a session, and the
// version comparison of the project with the drive.

#include <gtest/gtest.h>

#include <cstdint>

#include "server/blocks/FirmwareFeatureTable.h"
#include "tests/e2e/storage/StorageRig.h"

namespace {

using storagerig::StorageRig;

// Looks the number up in a freshly built table, so the tests name feature levels and need no
// literal release numbers.
std::uint32_t ReleaseOfLevel(std::uint32_t level)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    return static_cast<std::uint32_t>(GetMajorVersionOfLevel(table, level));
}

TEST(ProjectVersions, OnlyTheThreeOlderReleasesAreLaterThanAProject)
{
    const std::uint32_t r70 = ReleaseOfLevel(50);
    const std::uint32_t r71 = ReleaseOfLevel(52);
    const std::uint32_t r72 = ReleaseOfLevel(53);
    ASSERT_LT(r70, r71);
    ASSERT_LT(r71, r72);
    // Each of the three releases stands beside the number just below it, so both sides of every
    // limit are tried: r71 - 1 is earlier than 7_1 and 7_2 but not than 7_0.
    const std::uint32_t numbers[] = {0, r70 - 1, r70, r71 - 1, r71, r72 - 1, r72, ReleaseOfLevel(54), 0xFFFF};
    const std::uint32_t releaseOf[] = {r70, r71, r72};
    StorageRig rig(1000, 0);
    for (int version = ProjectVersion_7_0; version <= ProjectVersionLatest + 1; ++version) {
        for (const std::uint32_t number : numbers) {
            SCOPED_TRACE(std::to_string(version) + " against " + std::to_string(number));
            // The version test comes first because releaseOf has three entries and is indexed by
            // the version. For later versions the answer is false whatever the number.
            const bool expected = version <= ProjectVersion_7_2 && number < releaseOf[version];
            EXPECT_EQ(CDriveSession::IsVersionEarlierThan(version, number), expected);
            rig.SetProjectRelease(number);
            EXPECT_EQ(rig.Session().IsProjectVersionEarlierThan(version), expected ? 1 : 0);
        }
    }
}

TEST(ProjectVersions, AProjectAtTheReleaseIsNotConverted)
{
    StorageRig rig(1000, 0);
    rig.SetProjectRelease(ReleaseOfLevel(52));
    // Read after the release is set, so the checks below show what the conversion alone would
    // change.
    const std::int32_t word = rig.Session().GetStoreInt(0x2C000A);
    const std::string text = rig.Store().GetProjectVersionText();
    // 1 stands for nothing converted: the project's number equals the release of 7_1, and only a
    // smaller one is earlier.
    EXPECT_EQ(rig.Session().ConvertProjectVersionTo(ProjectVersion_7_1), 1);
    EXPECT_EQ(rig.Session().GetStoreInt(0x2C0009), static_cast<std::int32_t>(ReleaseOfLevel(52)));
    EXPECT_EQ(rig.Session().GetStoreInt(0x2C000A), word);
    EXPECT_EQ(rig.Store().GetProjectVersionText(), text);
    // No release beyond the newest: nothing to convert.
    EXPECT_EQ(rig.Session().ConvertProjectVersionTo(static_cast<ProjectVersions>(5)), 1);
    EXPECT_EQ(rig.Session().GetStoreInt(0x2C000A), word);
}

TEST(ProjectVersions, AConversionWritesTheReleaseNumber)
{
    const struct {
        ProjectVersions version;
        std::uint32_t level;
    } cases[] = {{ProjectVersion_7_1, 52}, {ProjectVersion_7_3, 54}, {ProjectVersionLatest, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A new rig for each row keeps one conversion from being the next row's starting point:
        // after the 7_3 row the number would already be that of level 54, the one the last row
        // expects.
        StorageRig rig(1000, 0);
        rig.SetProjectRelease(ReleaseOfLevel(50));
        EXPECT_EQ(rig.Session().ConvertProjectVersionTo(c.version), 0);
        EXPECT_EQ(rig.Session().GetStoreInt(0x2C0009), static_cast<std::int32_t>(ReleaseOfLevel(c.level)));
        EXPECT_EQ(rig.Session().GetStoreInt(0x2C000A), static_cast<std::int32_t>(ReleaseOfLevel(c.level)));
        EXPECT_EQ(rig.Store().GetProjectVersionText(), rig.Store().GetDriveVersionText());
    }
}

TEST(ProjectVersions, TheReleaseTakesThePlaceOfTheVersionInTheFirmwareText)
{
    const struct {
        const char* firmware;
        const char* release;
        const char* target;
    } cases[] = {
        {"Torque Mode 2.0.0", "7.1.0", "Torque Mode 7.1.0"},
        {"QVX300 6.4.1", "7.3.2", "QVX300 7.3.2"},
        {"NoBlank", "7.0.0", "7.0.0"},
        {"", "7.2.0", "7.2.0"},
        {"Position Mode 6.0.0", "7.2.0", "Position Mode 7.2.0"},
    };
    // What follows the last blank is replaced and the rest kept, so "Torque Mode 2.0.0" keeps both
    // words; a text without a blank is replaced whole.
    for (const auto& c : cases)
        EXPECT_EQ(CDriveSession::ReleaseFirmwareText(c.firmware, c.release), c.target) << c.firmware;
    // The length of 14 keeps the zero byte and the 0xFF after it in the string; neither may
    // survive into the result.
    EXPECT_EQ(CDriveSession::ReleaseFirmwareText(std::string("Torque 2.0.0\0\xFF", 14), "7.1.0"), "Torque 7.1.0");
}

TEST(ProjectVersions, AnEmptyProjectVersionTextIsTheDrives)
{
    StorageRig rig(1000, 0);
    rig.Store().SetProjectVersionText("");
    EXPECT_EQ(rig.Session().CompareTheProjectVersionAndTheDriveVersion(), 1);
    // The added character makes the texts differ whatever the drive's version text is.
    rig.Store().SetProjectVersionText(rig.Store().GetDriveVersionText() + "1");
    EXPECT_EQ(rig.Session().CompareTheProjectVersionAndTheDriveVersion(), 0);
}

TEST(ProjectVersions, TheDrivesReleaseIsReadWithoutChangingTheProject)
{
    StorageRig rig(1000, 0);
    ASSERT_TRUE(rig.Connect());
    // Set after connecting, so the number checked later is this one and not something the
    // connection left.
    rig.SetProjectRelease(ReleaseOfLevel(50));
    // The simulated drive is of release 7.3.
    EXPECT_EQ(rig.Session().IsDriveProjectVersionEarlierThan(ProjectVersion_7_2), 0);
    EXPECT_EQ(rig.Session().GetStoreInt(0x2C0009), static_cast<std::int32_t>(ReleaseOfLevel(50)));
    // The number is checked a second time once the queue is idle, since a reply that arrives late
    // could still change it.
    rig.Session().Manager().WaitForIdle(std::chrono::seconds(20));
    EXPECT_EQ(rig.Session().GetStoreInt(0x2C0009), static_cast<std::int32_t>(ReleaseOfLevel(50)));
    EXPECT_EQ(rig.Session().IsProjectVersionEarlierThan(ProjectVersion_7_2), 1);
}

}  // namespace
