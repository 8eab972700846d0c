// Projects that break the project rules, opened through the session: the
// open fails with its event and the log beside the project holds one dated
// block per failed open with exactly the rule lines; a project whose header
// disagrees with its power board section logs only those lines.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

// Replaces the value of `key` in `section` (the first line of that key
// after the section's title); false when there is no such line.
bool SetValue(std::string& text, const std::string& section, const std::string& key, const std::string& value)
{
    const std::size_t title = text.find("[" + section + "]\r\n");
    if (title == std::string::npos)
        return false;
    const std::size_t line = text.find("\r\n" + key + "=", title);
    const std::size_t next = text.find("\r\n[", title + 1);
    if (line == std::string::npos || line > next)
        return false;
    const std::size_t start = line + 2 + key.size() + 1;
    text.replace(start, text.find("\r\n", start) - start, value);
    return true;
}

// The blocks of a project log: each a date line (";MM/DD/YY HH:MM:SS")
// after an empty line, then the messages; lines end in CR LF.
std::vector<std::string> LogBlocks(const std::string& log)
{
    std::vector<std::string> blocks;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t start = log.find("\r\n;", at);
        if (start != at)
            return {"log does not start a block at " + std::to_string(at)};
        const std::size_t dateEnd = log.find("\r\n", start + 3);
        const std::string date = log.substr(start + 3, dateEnd - start - 3);
        const std::string pattern = "dd/dd/dd dd:dd:dd";
        bool dated = date.size() == pattern.size();
        for (std::size_t i = 0; dated && i < pattern.size(); ++i)
            dated = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(date[i])) != 0 : date[i] == pattern[i];
        if (!dated)
            return {"not a date line: " + date};
        const std::size_t next = log.find("\r\n;", dateEnd);
        const std::size_t end = next == std::string::npos ? log.size() : next;
        blocks.push_back(log.substr(dateEnd + 2, end - dateEnd - 2));
        at = end;
    }
    return blocks;
}

std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A clean project saved offline by the rig's session.
std::string CleanProject(SessionRig& rig)
{
    const std::string path = rig.Folder().File("clean.kdf").string();
    EXPECT_TRUE(rig.Session().SaveProject(path, 0));
    return rig.Folder().Read("clean.kdf");
}

constexpr const char* kHeader = "Drive Configuration Parameters";
constexpr const char* kPowerBoard = "Powerboard Section";

const std::string kRuleLines = "\n[Current Section]\n"
                               "Peak Current (1.000)is greater than Absolute Peak Current (0.500).\n"
                               "\n[Voltage Section]\n"
                               "Over Voltage Limit(85) can not exceed 80.\n";

}  // namespace

TEST(SessionProjectRules, ACleanProjectOpensAndOneThatBreaksRulesFailsWithItsLinesInTheLog)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    std::string text = CleanProject(rig);
    ASSERT_EQ(session.OpenProject(rig.Folder().File("clean.kdf").string()), 1);
    EXPECT_TRUE(rig.Events().Events().empty());
    EXPECT_FALSE(std::filesystem::exists(rig.Folder().File("clean.log")));

    // The board's peak rating below the peak current limit, its bus maximum
    // below the over-voltage limit: in the header and in the board's own
    // section alike, so that the two agree.
    ASSERT_TRUE(SetValue(text, kHeader, "Rated_Peak_Current", "5"));
    ASSERT_TRUE(SetValue(text, kPowerBoard, "R_P_C", "5"));
    ASSERT_TRUE(SetValue(text, kHeader, "Bus_Over_Voltage", "800"));
    ASSERT_TRUE(SetValue(text, kPowerBoard, "B_O_V", "800"));
    rig.Folder().Write("rules.kdf", text);
    const std::string project = rig.Folder().File("rules.kdf").string();

    ASSERT_EQ(session.OpenProject(project), 0);
    ASSERT_EQ(rig.Events().Events().size(), 1u);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    EXPECT_EQ(ProjectLogName(project), rig.Folder().File("rules.log").string());
    std::vector<std::string> blocks = LogBlocks(rig.Folder().Read("rules.log"));
    ASSERT_EQ(blocks.size(), 1u) << blocks.front();
    EXPECT_EQ(blocks[0], Crlf(kRuleLines));
    // The store keeps what it held before the open.
    std::int32_t peak = 0;
    rig.Store().GetParameterValueInt(0x19000B, peak);
    EXPECT_EQ(peak, 300);

    // A second failing open appends a second dated block.
    ASSERT_EQ(session.OpenProject(project), 0);
    ASSERT_EQ(rig.Events().Events().size(), 2u);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    blocks = LogBlocks(rig.Folder().Read("rules.log"));
    ASSERT_EQ(blocks.size(), 2u) << blocks.front();
    EXPECT_EQ(blocks[0], Crlf(kRuleLines));
    EXPECT_EQ(blocks[1], Crlf(kRuleLines));
}

TEST(SessionProjectRules, AHeaderThatDisagreesWithItsBoardLogsOnlyTheHeaderLines)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    std::string text = CleanProject(rig);
    // Rules that would break (both peak ratings), and a header whose
    // switching frequency and board name differ from the board section's.
    ASSERT_TRUE(SetValue(text, kHeader, "Rated_Peak_Current", "5"));
    ASSERT_TRUE(SetValue(text, kPowerBoard, "R_P_C", "5"));
    ASSERT_TRUE(SetValue(text, kHeader, "Max_Switching_Freq", "21"));
    ASSERT_TRUE(SetValue(text, kHeader, "Powerboard", "Other"));
    rig.Folder().Write("header.kdf", text);

    ASSERT_EQ(session.OpenProject(rig.Folder().File("header.kdf").string()), 0);
    ASSERT_EQ(rig.Events().Events().size(), 1u);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    const std::vector<std::string> blocks = LogBlocks(rig.Folder().Read("header.log"));
    ASSERT_EQ(blocks.size(), 1u) << blocks.front();
    EXPECT_EQ(blocks[0], Crlf("\n[Drive Configuration Section]\n"
                              "Max Switching Freq does not match the PowerBoard Section's corresponding parameter.\n"
                              "Powerboard name does not match the PowerBoard Section's corresponding parameter.\n"));
}
