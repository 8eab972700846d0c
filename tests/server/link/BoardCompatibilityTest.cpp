// Whether a project made for one drive may be written into another.

#include <gtest/gtest.h>

#include <string>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"

namespace {
namespace board_compatibility_test {

// The rows fill these fields by position. Most neighbours are strings, so swapping two of them
// would still compile and quietly turn a project name into a version or a drive name.
struct Case {
    const char* what;
    // The names are std::string because two rows carry a NUL inside one: string("QD300X\0-01", 10)
    // keeps all ten characters, where a plain literal would end after the sixth.
    std::string projectControl;
    std::string projectPower;
    // Empty unless the row is about "-g". "QVX300-g 1" is accepted by firmware "QVX300-g 2304.0"
    // although the numbers differ.
    std::string projectVersion;
    // Compared with driveWord ahead of the names: the row with 1 against 2 has the one-character
    // drive names "A" and "B", yet expects the feedback sensor code, not a missing name.
    std::uint32_t projectWord;
    std::string driveControl;
    std::string drivePower;
    std::string firmware;
    std::uint32_t driveWord;
    std::int32_t code;  // 0: compatible
};

// Holds no "-g", so it suits an empty project version and makes the row with "QVX300-g 1" fail.
const std::string kFirmware = "QVX300 2304.0 0";

}  // namespace board_compatibility_test
}  // namespace

// Names are compared by a base: a project name loses a leading Y or y, then the part from the dash
// on goes, then the last character before it. "YQD300X-01" gives "QD300", and so does "QD300Z",
// which has no dash. The drive's base needs only to contain the project's, so "XQD300" accepts
// "QD300". An empty base must therefore be refused: "Yx" has two characters, enough to count as a
// name, but reduces to nothing, which is found in every text.
TEST(BoardCompatibility, Table)
{
    using std::string;
    // Where several things are wrong, the row fixes which one is reported: control comes before
    // power, for missing names and for different ones. A power base may have G or K as its third
    // character, so "PBG48" matches "PBK48"; "PB" has no third character and is refused even
    // against itself.
    const board_compatibility_test::Case cases[] = {
        {"equal bases", "QD300X-01", "PBG48A-2", "", 0, "QD300Y-07", "PBG48B-9", board_compatibility_test::kFirmware, 0,
         0},
        {"blanks, tabs and line feeds leave the project name", " QD3\t00X\n-01", "PBG48A-2", "", 0, "QD300X-01",
         "PBG48A-2", board_compatibility_test::kFirmware, 0, 0},
        {"a NUL inside the project name is dropped too", string("QD300X\0-01", 10), "PBG48A-2", "", 0, "QD300X-01",
         "PBG48A-2", board_compatibility_test::kFirmware, 0, 0},
        {"a leading Y is dropped", "YQD300X-01", "yPBG48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"no dash: all but the last character", "QD300X", "PBG48A", "", 0, "QD300Z", "PBG48Q",
         board_compatibility_test::kFirmware, 0, 0},
        {"the drive's base contains the project's", "QD300X-01", "PBG48A-2", "", 0, "XQD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"different control bases", "QD300X-01", "PBG48A-2", "", 0, "QD400X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"different power bases", "QD300X-01", "PBG48A-2", "", 0, "QD300X-01", "PBG60A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER},
        {"control before power", "QD300X-01", "PBG48A-2", "", 0, "QD400X-01", "PBG60A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"power variant: G in the project, K in the drive", "QD300X-01", "PBG48A-2", "", 0, "QD300X-01", "PBK48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"power variant: K in the project, G in the drive", "QD300X-01", "PBK48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"power variant of another third character is G", "QD300X-01", "PBX48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"TKSL300 with 2 as the sixth character", "TKSL300X-01", "PBG48A-2", "", 0, "TKSL320X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"TKL300 with 2 as the fifth character", "TKL300X-01", "PBG48A-2", "", 0, "TKL320X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"TKSL300 against a VELMORA drive", "TKSL300X-01", "PBG48A-2", "", 0, "VELMORA 7-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"TKL300 against a VELSINA drive", "TKL300X-01", "PBG48A-2", "", 0, "VELSINA 2-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, 0},
        {"a model name needs the TK project", "QD300X-01", "PBG48A-2", "", 0, "VELMORA 7-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"configuration words differ, whatever the names", "QD300X-01", "PBG48A-2", "", 1, "A", "B",
         board_compatibility_test::kFirmware, 2, FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER},
        {"a -g project needs -g firmware", "QD300X-01", "PBG48A-2", "QVX300-g 1", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER},
        {"a -g project with -g firmware", "QD300X-01", "PBG48A-2", "QVX300-g 1", 0, "QD300X-01", "PBG48A-2",
         "QVX300-g 2304.0", 0, 0},
        {"one-character project control name, before any power test", "Q", "", "", 0, "QD300X-01", "P",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME},
        {"one-character drive control name", "QD300X-01", "PBG48A-2", "", 0, "Q", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME},
        {"a name of blanks has no characters", "  \t ", "PBG48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME},
        {"a drive name ends at its NUL", "QD300X-01", "PBG48A-2", "", 0, string("Q\0D300X-01", 10), "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME},
        {"one-character project power name", "QD300X-01", "P", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_NO_POWER_BOARD_NAME},
        {"empty drive power name", "QD300X-01", "PBG48A-2", "", 0, "QD300X-01", "", board_compatibility_test::kFirmware,
         0, FILE_IS_NOT_COMPATIBLE_NO_POWER_BOARD_NAME},
        // Names too short to reduce match nothing.
        {"project control name starting with the dash", "-QD300", "PBG48A-2", "", 0, "-QD300", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"project control name Y then the dash", "Y-QD300", "PBG48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"an empty control base would match every drive", "Yx", "PBG48A-2", "", 0, "QD300X-01", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"drive control name starting with the dash", "QD300X-01", "PBG48A-2", "", 0, "-QD300X", "PBG48A-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER},
        {"project power base of two characters", "QD300X-01", "PBX-2", "", 0, "QD300X-01", "PBX-2",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER},
        {"project power name starting with the dash", "QD300X-01", "-PBG48", "", 0, "QD300X-01", "-PBG48",
         board_compatibility_test::kFirmware, 0, FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER},
    };
    for (const board_compatibility_test::Case& c : cases) {
        // Puts the row's description into the failure message, since all rows fail on the same
        // source lines.
        SCOPED_TRACE(c.what);
        // Starts at -1 so that a compatible row passes only if the check really writes 0, not if
        // it returns true and leaves the output alone.
        std::int32_t code = -1;
        // A static call, so no manager, settings or drive is needed.
        const bool compatible = CCommunicationManager::CheckBoardCompatibility(
            c.projectControl, c.projectPower, c.projectVersion, c.projectWord, c.driveControl, c.drivePower, c.firmware,
            c.driveWord, &code);
        EXPECT_EQ(code, c.code);
        // The result and the code must agree: true goes with 0, false with a nonzero code.
        EXPECT_EQ(compatible, c.code == 0);
    }
}
