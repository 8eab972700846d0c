// The status-history reset words: defaults, level and project section.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/EventUserHistoryResetData.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace event_user_history_reset_data_test {

const UnitScalingTable kNoUnits{};

// An in-memory project file that takes the block's lines and gives them back, so what
// FormatTextEntries writes can go straight into ReadTextEntries. Lines stay in writing order,
// which makes the order of the keys part of the comparison.
class SectionLines : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        // A missing section returns false and leaves the caller's lines untouched.
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    std::map<std::string, std::vector<std::string>> sections;
};

TEST(EventUserHistoryReset, DefaultsLevelAndProjectSection)
{
    const std::vector<std::string> defaults = {
        "Reset Action Status=0",       "Reset Drive Protection=119", "Reset System Protection=1020",
        "Reset System Status 1=65533", "Reset System Status 2=8191", "Reset System Status 3=2047",
    };
    // Levels 12 and 13 lie on either side of the point where the block becomes available.
    const struct {
        uint32_t level;
        bool available;
    } cases[] = {{12, false}, {13, true}, {54, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CEventUserHistoryResetData block;
        ApplyFirmwareLevel(block, c.level);
        EXPECT_EQ(block.GetDataSize(block.BlockId()), c.available ? 12u : 0u);
        EXPECT_EQ(block.ReadEntryId(), c.available ? 0x520005u : 0u);
        EXPECT_EQ(block.WriteEntryId(), c.available ? 0x520005u : 0u);
        SectionLines file;
        ASSERT_TRUE(block.FormatTextEntries(file, kNoUnits));
        // Formatting succeeds at the older level too; it is the empty file, not a failure, that
        // shows the block is unavailable.
        if (!c.available) {
            EXPECT_TRUE(file.sections.empty());
            continue;
        }
        ASSERT_EQ(file.sections.size(), 1u);
        EXPECT_EQ(file.sections["Reset Status History Events"], defaults);
        // Six words, low byte first: 119 is 77 00, 1020 (0x03FC) is FC 03 and 65533 (0xFFFD) is FD
        // FF.
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits),
                  (ByteList{0x00, 0x00, 0x77, 0x00, 0xFC, 0x03, 0xFD, 0xFF, 0xFF, 0x1F, 0xFF, 0x07}));

        // Reading the file back into a block holding other values restores them.
        CEventUserHistoryResetData other;
        ApplyFirmwareLevel(other, c.level);
        // 5 is none of the six defaults, so each word has to come from the file for the two images
        // to match.
        for (uint32_t id = 0x520000; id <= 0x520005; ++id)
            ASSERT_EQ(other.SetRawValue(id, 5, kNoUnits), kBlockOk);
        std::string messages;
        EXPECT_TRUE(other.ReadTextEntries(file, messages, kNoUnits)) << messages;
        EXPECT_EQ(other.PackValues(other.BlockId(), kNoUnits), block.PackValues(block.BlockId(), kNoUnits));
    }
}

}  // namespace event_user_history_reset_data_test
}  // namespace
