// A project saved through the session is corrected first: values that break
// a rule the corrections reach are written corrected (as an independent INI
// reader sees them), and the project opens again without a log; a value the
// corrections cannot reach is saved as it is and reported on the next open.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "interfaces/PellixTypes.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kMotorTempFeedback = 0x2F0001;
constexpr std::uint32_t kCommutationAngleSource = 0x2F000D;
constexpr std::uint32_t kCommandSource = 0x2F001B;

// The values of `keys` (the first key the section holds of each list) as
// Python's configparser reads them, one line each; empty when python3 is
// absent.
std::string IndependentValues(const std::string& path, const std::string& section, const std::string& keys, bool& ran)
{
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    if (!ran)
        return {};
    const std::string script =
        "import configparser, sys\n"
        "p = configparser.ConfigParser(strict=False, interpolation=None, delimiters=('=',), allow_no_value=True)\n"
        "p.optionxform = str\n"
        "with open(sys.argv[1], encoding='latin-1') as f:\n"
        "    p.read_file(f)\n"
        "s = p[sys.argv[2]]\n"
        "for k in sys.argv[3].split(';'):\n"
        "    print(next((s.get(n) for n in k.split('|') if n in s), None))\n";
    const std::string command = "'" QVX_PYTHON3 "' -c \"" + script + "\" '" + path + "' '" + section + "' '" + keys + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe == nullptr || ::pclose(pipe) != 0)
        out += "(the reader failed)";
    return out;
}

}  // namespace

TEST(SessionProjectCorrection, ASavedProjectCarriesTheCorrectedValuesAndOpensWithoutALog)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    // Codes the rules refuse: the temperature source is in the project's
    // layout, the commutation angle source only in the store.
    ASSERT_EQ(rig.Store().SetParameterValueInt(kMotorTempFeedback, 28), 0);
    ASSERT_EQ(rig.Store().SetParameterValueInt(kCommutationAngleSource, 1), 0);
    const std::string path = rig.Folder().File("corrected.kdf").string();
    ASSERT_TRUE(session.SaveProject(path, 0));

    std::int32_t value = -1;
    rig.Store().GetParameterValueInt(kMotorTempFeedback, value);
    EXPECT_EQ(value, 0) << "the store keeps the corrected value";
    rig.Store().GetParameterValueInt(kCommutationAngleSource, value);
    EXPECT_EQ(value, 2);

    ASSERT_EQ(session.OpenProject(path), 1);
    EXPECT_TRUE(rig.Events().Events().empty());
    EXPECT_FALSE(std::filesystem::exists(rig.Folder().File("corrected.log")));

    bool ran = false;
    const std::string independent = IndependentValues(path, "Control Loops Configuration Section", "M_T_F", ran);
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    EXPECT_EQ(independent, "0\n");
}

TEST(SessionProjectCorrection, ARuleTheCorrectionsCannotReachIsReportedOnTheNextOpen)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    // The command source feeds the current loop in this layout; the
    // correction mends the stored current loop source member instead.
    ASSERT_EQ(rig.Store().SetParameterValueInt(kCommandSource, 1), 0);
    const std::string path = rig.Folder().File("kept.kdf").string();
    ASSERT_TRUE(session.SaveProject(path, 0));

    ASSERT_EQ(session.OpenProject(path), 0);
    ASSERT_EQ(rig.Events().Events().size(), 1u);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    const std::string log = rig.Folder().Read("kept.log");
    const std::string lines = "\r\n[Control Loops Configuration Section]\r\n"
                              "The Current Loop Source is assigned an invalid value(1).\r\n";
    ASSERT_GE(log.size(), lines.size());
    EXPECT_EQ(log.substr(log.size() - lines.size()), lines) << log;
    EXPECT_EQ(log.find("\r\n;", 1), std::string::npos) << "one dated block";
}

TEST(SessionProjectCorrection, UnitIndexesBeyondTheirTablesAreSavedAsTheFirstUnit)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    constexpr std::uint32_t kPositionUnit = 0x1D0003;
    constexpr std::uint32_t kTorqueForce = 0x1D0006;
    // A rotary motor: distance index 9 of 7, and force index 4 of 4.
    ASSERT_EQ(rig.Store().SetParameterValueInt(kPositionUnit, 0x0908), 0);
    ASSERT_EQ(rig.Store().SetParameterValueInt(kTorqueForce, 0x0304), 0);
    const std::string path = rig.Folder().File("units.kdf").string();
    ASSERT_TRUE(session.SaveProject(path, 0));

    std::int32_t value = -1;
    rig.Store().GetParameterValueInt(kPositionUnit, value);
    EXPECT_EQ(value, 0x0101);
    rig.Store().GetParameterValueInt(kTorqueForce, value);
    EXPECT_EQ(value, 0x0301);

    ASSERT_EQ(session.OpenProject(path), 1);
    EXPECT_TRUE(rig.Events().Events().empty());
    EXPECT_FALSE(std::filesystem::exists(rig.Folder().File("units.log")));

    bool ran = false;
    const std::string independent = IndependentValues(
        path, "Software Parameters Section",
        "Motor/Load_Distance_Unit|User/Aux_Position_Unit;Motor/Load_Torque_Force|User/Aux_Torque_Force", ran);
    if (!ran)
        GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
    EXPECT_EQ(independent, "257\n769\n");
}
