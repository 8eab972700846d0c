// The shunt configuration (0 to 3: bit 0 the internal regulator, bit 1 an
// external shunt) of a project: a project that opens holds one, so that it
// saves to a file that opens to the same value.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/store/DriveParameterStore.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {
namespace store_shunt_configuration_test {

const std::string kVersion = "X 2048.0";

ProjectSaveResult Save(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    ProjectSaveResult saved = store.SaveProject(file, 0);
    // The text format is written by its container, as the session does.
    if (saved.format == ProjectSaveFormat::Text && saved.result.ok)
        saved.result = file.Save();
    return saved;
}

ProjectResult Open(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    return store.OpenProject(file);
}

std::unique_ptr<CDriveParameterStore> StoreWith(uint32_t frequency, uint32_t resistance, uint32_t configuration)
{
    auto s = std::make_unique<CDriveParameterStore>();
    EXPECT_EQ(s->ApplyFirmwareVersion(kVersion, false), 1);
    CPowerBoardValues& power = s->powerBoardValues;
    power.ratedPeakCurrent = 250;
    power.internalShuntRegulatorMaximumFrequency = frequency;
    power.internalShuntResistance = resistance;
    power.shuntConfiguration = configuration;
    power.name = "PB-250";
    power.OnValuesUpdated();
    return s;
}

// A fixed-width file's power board image brings its own configuration: the
// open derives it again from the ratings and the header's flag (and says so
// for one out of range), and the project then saves as text to a file that
// opens to the same value.
TEST(StoreShuntConfiguration, FixedWidthImagesOutOfRangeAreDerivedAgain)
{
    struct Case {
        uint32_t frequency, resistance, configuration, opened;
        bool said;
    };
    const Case cases[] = {
        {0, 7, 50, 0, true},                         // no shunt regulator: 0
        {12, 7, 50, 1, true},                        // the digit "5" has no external shunt; internal regulator
        {12, 0, 23, 2, true},                        // the digit "2": external shunt
        {12, 0, 2, 2, false},                        // in range and as the ratings give it: kept
        {12, 7, 1, 1, false}, {12, 7, 0, 1, false},  // the image disagrees with the ratings: derived
        {12, 0, 3, 2, false},                        // no internal resistance: the external shunt only
        {0, 7, 2, 0, false},                         // no shunt regulator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        TempFolder folder;
        const auto original = StoreWith(c.frequency, c.resistance, c.configuration);
        original->projectFormat = 1;
        const ProjectSaveResult saved = Save(*original, folder.Path("fixed.kdf"));
        ASSERT_TRUE(saved.result.ok) << saved.result.messages;

        const auto opened = std::make_unique<CDriveParameterStore>();
        const ProjectResult read = Open(*opened, folder.Path("fixed.kdf"));
        ASSERT_TRUE(read.ok) << read.messages;
        EXPECT_EQ(opened->powerBoardValues.shuntConfiguration, c.opened);
        const std::string said = "Shunt_Configuration " + std::to_string(c.configuration) +
                                 " is out of range (0 to 3); " + std::to_string(c.opened) + " is taken.\n";
        EXPECT_EQ(read.messages.find(said) != std::string::npos, c.said) << read.messages;
        if (c.said)
            EXPECT_NE(folder.Read("fixed.log").find(said.substr(0, said.size() - 1)), std::string::npos);

        opened->projectFormat = 0;
        const ProjectSaveResult text = Save(*opened, folder.Path("text.kdf"));
        ASSERT_TRUE(text.result.ok) << text.result.messages;
        const auto reopened = std::make_unique<CDriveParameterStore>();
        const ProjectResult again = Open(*reopened, folder.Path("text.kdf"));
        ASSERT_TRUE(again.ok) << again.messages << folder.Read("text.kdf");
        EXPECT_EQ(reopened->powerBoardValues.shuntConfiguration, c.opened);
    }
}

// A text project refuses a configuration out of range, with the message in
// the log beside it, and the store keeps its value.
TEST(StoreShuntConfiguration, TextProjectsRefuseValuesOutOfRange)
{
    TempFolder folder;
    const auto original = StoreWith(12, 0, 1);
    ASSERT_TRUE(Save(*original, folder.Path("good.kdf")).result.ok);
    const std::string good = folder.Read("good.kdf");
    const std::size_t at = good.find("\nS_C=1\r");
    ASSERT_NE(at, std::string::npos) << good;
    const auto opened = std::make_unique<CDriveParameterStore>();
    ASSERT_TRUE(Open(*opened, folder.Path("good.kdf")).ok);
    EXPECT_EQ(opened->powerBoardValues.shuntConfiguration, 1u);

    std::string bad = good;
    bad.replace(at, 7, "\nS_C=50\r");
    folder.Write("bad.kdf", bad);
    const auto target = std::make_unique<CDriveParameterStore>();
    const ProjectResult read = Open(*target, folder.Path("bad.kdf"));
    EXPECT_FALSE(read.ok);
    const std::string said = "Powerboard Section: \"S_C=50\",Out of range(0 - 3).\n";
    EXPECT_NE(read.messages.find(said), std::string::npos) << read.messages;
    EXPECT_NE(folder.Read("bad.log").find(said.substr(0, said.size() - 1)), std::string::npos);
}

}  // namespace store_shunt_configuration_test
}  // namespace
