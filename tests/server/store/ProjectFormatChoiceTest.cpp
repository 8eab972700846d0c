#include "server/store/ProjectFormatChoice.h"

#include <gtest/gtest.h>

#include "tests/server/projectfiles/TempFolder.h"

namespace {
namespace project_format_choice_test {

TEST(ProjectFormatChoice, SaveFormatByNameAndOpenFormat)
{
    struct Case {
        uint32_t projectFormat;
        const char* path;
        ProjectSaveFormat expected;
    };
    const Case cases[] = {
        {0, "/p/drive.kdf", ProjectSaveFormat::Text},
        {0, "/p/drive", ProjectSaveFormat::Text},
        {0, "/p/drive.txt", ProjectSaveFormat::Text},
        {0, "/p/drive.dcf", ProjectSaveFormat::DeviceConfiguration},
        {0, "/p/DRIVE.DCF", ProjectSaveFormat::DeviceConfiguration},
        {0, "drive.Dcf", ProjectSaveFormat::DeviceConfiguration},
        {0, "/p/drive.dcf.old", ProjectSaveFormat::Text},
        {0, "/p/drive.dcfx", ProjectSaveFormat::Text},
        {0, "/p/exports.dcf/drive.kdf", ProjectSaveFormat::Text},
        {0, "/p/exports.dcf/drive", ProjectSaveFormat::Text},
        {0, "/p/.dcf", ProjectSaveFormat::Text},
        // A project opened from a fixed-width file keeps its format.
        {1, "/p/drive.kdf", ProjectSaveFormat::FixedWidth},
        {1, "/p/drive.dcf", ProjectSaveFormat::FixedWidth},
        {1, "/p/drive", ProjectSaveFormat::FixedWidth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProjectSaveFormat(c.projectFormat, c.path), c.expected) << c.projectFormat << " " << c.path;
}

TEST(ProjectFormatChoice, OpenFormatByFirstLine)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string content;
        ProjectFileContent expected;
    };
    const Case cases[] = {
        {"text.kdf", "[Drive Configuration Parameters]\r\nConfig_Version=X 2.3.1\r\n", ProjectFileContent::Text},
        {"empty.kdf", "", ProjectFileContent::Text},
        {"no-line-end.kdf", std::string(40000, 'a'), ProjectFileContent::Text},
        // One NUL and the line feed make two bytes more than the text
        // before the NUL, still within the tolerance; a second NUL is not.
        {"one-nul.kdf", std::string("ab\0\n", 4), ProjectFileContent::Text},
        {"two-nuls.kdf", std::string("ab\0\0\n", 5), ProjectFileContent::FixedWidth},
        {"fixed.kdf", "TORQUE MODE 2.3.1" + std::string(15, '\0') + "  300  150", ProjectFileContent::FixedWidth},
        // A fixed-width file cut inside its version text ends in its first
        // line after a NUL: no text project does.
        {"cut-fixed.kdf", std::string("X 2048.0\0\0", 10), ProjectFileContent::FixedWidth},
        // Only the first line counts.
        {"nul-later.kdf", "[Section]\nkey=" + std::string(10, '\0'), ProjectFileContent::Text},
    };
    for (const Case& c : cases) {
        folder.Write(c.name, c.content);
        EXPECT_EQ(ClassifyProjectFile(folder.Path(c.name)), c.expected) << c.name;
    }
    EXPECT_EQ(ClassifyProjectFile(folder.Path("missing.kdf")), ProjectFileContent::Unreadable);
}

}  // namespace project_format_choice_test
}  // namespace
