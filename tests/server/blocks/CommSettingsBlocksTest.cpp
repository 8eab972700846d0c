// The communication settings blocks: the serial line's baud-rate codes and
// the second port's layouts by family level.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/CommTwoParameters.h"
#include "server/blocks/Rs232Data.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"

namespace {
namespace comm_settings_blocks_test {

// A project section kept in memory.
class SectionLines : public IProjectTextFile {
public:
    // Appends without looking for an earlier line with the same key, so a duplicate stays visible
    // and the lines keep the order in which they were written.
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    // Replaces the caller's list when the section exists and leaves it untouched otherwise.
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    std::map<std::string, std::vector<std::string>> sections;
};

const UnitScalingTable kNoUnits{};

TEST(CommSettingsBlocks, DigitRunsBeyondThirtyTwoBitsAreNoRate)
{
    const struct {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"115200", 4},
        {"4295082496", 0},            // 2^32 + 115200: no wrap to 115200
        {"4294986496", 0},            // 2^32 + 19200
        {"18446744073709666816", 0},  // beyond 64 bits
        {"99999999999999999999999999999999", 0},
        {"000000000000000000000000000038400", 2},  // long, but its value is a rate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CRs232Data block;
        // Starts from a code that no row expects. A rejected text must therefore actively set 0,
        // and a setter that leaves the old code in place would fail.
        block.rs232BaudRateCode = 5;
        block.rs485BaudRateCode = 5;
        block.SetRs232BaudRateText(c.text);
        block.SetRs485BaudRateText(c.text);
        EXPECT_EQ(block.rs232BaudRateCode, c.code);
        EXPECT_EQ(block.rs485BaudRateCode, c.code);
    }
}

// Both lines share the same defaults but are stored separately, so each is checked. The second
// port's rate text is on another scale, with 1000 as its default.
TEST(CommSettingsBlocks, ANewSerialBlockIs9600AndAddress63OnBothLines)
{
    CRs232Data block;
    EXPECT_EQ(block.GetRs232BaudRateText(), "9600");
    EXPECT_EQ(block.GetRs485BaudRateText(), "9600");
    EXPECT_EQ(block.rs232DriveAddress, 63u);
    EXPECT_EQ(block.rs485DriveAddress, 63u);
    CCommTwoParameters second;
    EXPECT_EQ(second.GetDriveAddressText(), "63");
    EXPECT_EQ(second.GetBaudRateText(), "1000");
}

TEST(CommSettingsBlocks, SecondPortLayoutsByFamilyLevel)
{
    const std::vector<std::string> none;
    const std::vector<std::string> fieldbus = {"Drive Address=63", "Baud Rate=1000"};
    // Address values are written as one decimal 32-bit number; the net mask 4294967040 is
    // 0xFFFFFF00. The order of the lines matters, because the whole list is compared.
    const std::vector<std::string> ethernet = {"Ip Address=3232261121", "Ip Address Net Mask=4294967040",
                                               "Ip Address Gateway=0",  "EPL Node Id=1",
                                               "NMT Cycle Length=2000", "Multiple Cycle Count=1"};
    struct Case {
        uint32_t level;
        char layout;
        std::vector<uint32_t> addressed;  // ids with serial index 6
        // Points at one of the lists above, which must outlive the table.
        const std::vector<std::string>* keys;
        bool address100;  // "Drive Address=100" accepted
        bool rate0;       // "Baud Rate=0" accepted
    };
    // The levels name families and do not grow with the layouts: 19 and 23 use D, while 21 between
    // them uses C like 14 and 17. Picking the nearest lower level would give the wrong layout.
    const Case cases[] = {
        {1, 'A', {0x460000, 0x460001}, &fieldbus, false, true},
        {4, 'B', {0x460000, 0x460001}, &fieldbus, true, false},
        {14, 'C', {}, &none, false, false},
        {17, 'C', {}, &none, false, false},
        {21, 'C', {}, &none, false, false},
        {19, 'D', {0x460002, 0x460003, 0x460004, 0x460005, 0x460006, 0x460007}, &ethernet, false, false},
        {23, 'D', {0x460002, 0x460003, 0x460004, 0x460005, 0x460006, 0x460007}, &ethernet, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + std::to_string(c.level) + " layout " + c.layout);
        CCommTwoParameters block;
        EXPECT_EQ(block.UsesFamilyLevels(), 1u);
        block.ApplySectionLayout(c.level, true);
        for (uint32_t id = 0x460000; id <= 0x460007; ++id) {
            const bool listed = std::find(c.addressed.begin(), c.addressed.end(), id) != c.addressed.end();
            const ParameterEntry entry = block.GetRequestInfo(id, true);
            EXPECT_EQ(entry.address, listed ? 6u : 0u) << std::hex << id;
            if (listed) {
                // Sub-indices start at 1 in each layout. In D the first id is 0x460002, so 2 - 1 =
                // 1 and 0x460007 gives 6; in A and B 0x460000 gives 1 and 0x460001 gives 2.
                EXPECT_EQ(entry.subIndex, c.layout == 'D' ? (id & 0xF) - 1 : (id & 0xF) + 1) << std::hex << id;
                EXPECT_EQ(entry.access, 3u);
            }
        }
        // A whole-block request addresses the listed values, or nothing.
        EXPECT_EQ(block.GetRequestInfo(CCommTwoParameters::kBlockId, true).address, c.addressed.empty() ? 0u : 6u);

        SectionLines file;
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        std::vector<std::string> lines;
        // The result is not checked because layout C writes no section; the list then stays empty
        // and matches the empty expectation.
        file.HasSection("Communication Two Parameters", lines);
        EXPECT_EQ(lines, *c.keys);

        // Offers both keys at every level, after the defaults have been written out. A takes the
        // rate 0 but refuses address 100, and B does the reverse. C and D do not list these keys,
        // so both values must stay at 63 and 1000.
        SectionLines edited;
        edited.SetValue("Communication Two Parameters", "Drive Address", "100");
        edited.SetValue("Communication Two Parameters", "Baud Rate", "0");
        std::string messages;
        block.ReadTextEntries(edited, messages, kNoUnits);
        EXPECT_EQ(block.driveAddress, c.address100 ? 100u : 63u);
        EXPECT_EQ(block.baudRate, c.rate0 ? 0u : 1000u);
    }
}

}  // namespace comm_settings_blocks_test
}  // namespace
