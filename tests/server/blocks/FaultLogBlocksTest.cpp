// The fault log blocks: counters, page selector and records, their images by
// firmware level as the feature table chooses it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/blocks/FaultLogCountersData.h"
#include "server/blocks/FaultLogData.h"
#include "server/blocks/FaultLogPageData.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace fault_log_blocks_test {

const UnitScalingTable kNoUnits{};

// Records every line a block writes.
class LineSink : public IProjectTextFile {
public:
    // Section, key and value are joined into one text because the test only asks whether anything
    // was written.
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        lines.push_back(section + ":" + key + "=" + value);
        return true;
    }
    bool HasSection(const std::string&, std::vector<std::string>&) const override { return false; }
    std::vector<std::string> lines;
};

// The image of `words` 16-bit words, word n holding `base` + n.
ByteList Words(uint32_t count, uint16_t base, ByteList prefix = {})
{
    // Words follow the prefix low byte first, and base + n wraps at 16 bits. Words(57, 3, six
    // bytes) gives 6 + 2 x 57 = 120 bytes, with 03 00 right after the prefix.
    for (uint32_t n = 0; n < count; ++n) {
        const uint16_t w = static_cast<uint16_t>(base + n);
        prefix.push_back(static_cast<uint8_t>(w));
        prefix.push_back(static_cast<uint8_t>(w >> 8));
    }
    return prefix;
}

// The start value is one that no test expects, so a read that leaves the output alone also fails
// in the caller. EXPECT is needed here, because a fatal ASSERT returns without a value and does
// not compile in a function that returns one.
uint32_t Raw(CParameterData& block, uint32_t id)
{
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(block.GetRawValue(id, value), kBlockOk) << std::hex << id;
    return value;
}

TEST(FaultLogCounters, LayoutsByLevel)
{
    // Without the run time the size is twice the field count. With it, the first field takes six
    // bytes: 58 fields at level 7 give 6 + 57 x 2 = 120. Level 6 also has 120 bytes, from 60 plain
    // words, so the size cannot tell these two layouts apart.
    const struct {
        uint32_t level;
        uint32_t fields;
        uint32_t bytes;
        bool runTimeFirst;
        uint32_t readEntry;
        uint32_t secondField;  // the code at sub-index 2
        uint32_t lastField;    // the code at the greatest sub-index
    } cases[] = {
        {1, 47, 94, false, 0x38002E, 0x380001, 0x38002E},  {2, 55, 110, false, 0x380036, 0x380001, 0x380036},
        {3, 55, 110, false, 0x380036, 0x380001, 0x380036}, {4, 58, 116, false, 0x380039, 0x380001, 0x380039},
        {6, 60, 120, false, 0x38003B, 0x380001, 0x38003B}, {7, 58, 120, true, 0x38003B, 0x380003, 0x38003B},
        {10, 61, 126, true, 0x380041, 0x380003, 0x380041}, {11, 63, 130, true, 0x38003E, 0x380003, 0x38003E},
        {12, 52, 108, true, 0x38003E, 0x380003, 0x38003E}, {22, 51, 106, true, 0x38003E, 0x380003, 0x38003E},
        {50, 51, 106, true, 0x38003E, 0x380003, 0x38003E}, {51, 52, 108, true, 0x380045, 0x380003, 0x380045},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CFaultLogCountersData block;
        // A return of 0 means that no layout applies. The fresh block in each row keeps one
        // level's entries out of the next.
        ASSERT_NE(ApplyFirmwareLevel(block, c.level), 0u);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        EXPECT_EQ(block.GetDataSize(block.BlockId()), c.bytes);
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits).size(), c.bytes);
        // In each row this entry is the code at the greatest sub-index. It does not simply rise
        // with the level: level 10 ends at 0x380041, level 11 at 0x38003E.
        EXPECT_EQ(block.ReadEntryId(), c.readEntry);
        EXPECT_EQ(block.WriteEntryId(), c.readEntry);
        const auto& runTime = block.Entries().at(CFaultLogCountersData::kRunTimeId);
        EXPECT_EQ(runTime.address != 0, c.runTimeFirst);
        if (c.runTimeFirst) {
            EXPECT_EQ(runTime.subIndex, 1u);
        }
        EXPECT_EQ(block.Entries().at(c.secondField).subIndex, 2u);
        EXPECT_EQ(block.Entries().at(c.lastField).subIndex, c.fields);
        for (const auto& [id, entry] : block.Entries()) {
            if (entry.address == 0)
                continue;
            EXPECT_EQ(entry.address, 0x28u) << std::hex << id;
            EXPECT_EQ(entry.access, 3u) << std::hex << id;
            // Without key names the counters get no lines in a project file, which the last test
            // confirms.
            EXPECT_EQ(entry.binding.keyNames.size(), 0u) << std::hex << id;
        }
    }
}

TEST(FaultLogCounters, TheDisableCountersSitBetweenTheOthersFromLevel22)
{
    CFaultLogCountersData block;
    ASSERT_EQ(ApplyFirmwareLevel(block, 22), 22u);
    // A sub of 0 stands for a code with no place at this level. The run time is 1 and 0x380003 is
    // 2, so 0x380011 lands at 16. Then 0x380042 and 0x380043 take 17 and 18, and 0x380014 follows
    // at 19, so sub-indexes do not follow the numeric order of the codes.
    const struct {
        uint32_t id;
        uint32_t sub;
    } cases[] = {
        {0x380011, 16}, {0x380042, 17}, {0x380043, 18}, {0x380014, 19}, {0x38001A, 25}, {0x380044, 26},
        {0x38001F, 27}, {0x380021, 28}, {0x380032, 41}, {0x38003A, 48}, {0x38003E, 51}, {0x380012, 0},
        {0x38001B, 0},  {0x380020, 0},  {0x380039, 0},  {0x38003F, 0},  {0x380045, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(block.Entries().at(c.id).subIndex, c.sub) << std::hex << c.id;
        EXPECT_EQ(block.Entries().at(c.id).address != 0, c.sub != 0) << std::hex << c.id;
    }
}

TEST(FaultLogCounters, FromLevel7TheRunTimeLeadsAndTheFirstCountersStayInTheCache)
{
    CFaultLogCountersData block;
    ASSERT_EQ(ApplyFirmwareLevel(block, 7), 7u);
    // 0x0000BEEF12345678 ms as six bytes, then counters 3, 4, ... for codes 0x380003 on.
    const ByteList image = Words(57, 3, {0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE});
    ASSERT_EQ(image.size(), 120u);
    ASSERT_EQ(block.UnpackValues(image, block.BlockId(), 0, kNoUnits), kBlockOk);
    int64_t runTime = 0;
    ASSERT_EQ(block.GetInt64Value(CFaultLogCountersData::kRunTimeId, runTime), kBlockOk);
    // The top bit of the six bytes is set (0xBE), yet the result is positive: the upper two bytes
    // are filled with zeros, not with the sign.
    EXPECT_EQ(runTime, 0xBEEF12345678);
    EXPECT_EQ(Raw(block, 0x380003), 3u);
    // The 57 counters start at 3, so the last one is 3 + 56 = 59, or 0x3B, the low byte of its own
    // code.
    EXPECT_EQ(Raw(block, 0x38003B), 0x3Bu);
    EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits), image);

    for (uint32_t id = 0x380000; id <= 0x380002; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(block.Entries().at(id).address, 0u);
        EXPECT_EQ(block.Entries().at(id).access, 0u);
        // The codes have no address at this level, but their storage can still be written and
        // read. Adding the id gives each a different value, so a mix-up between them would show.
        EXPECT_EQ(block.SetRawValue(id, 40 + id, kNoUnits), kBlockOk);
        EXPECT_EQ(Raw(block, id), 40 + id);
    }

    // A level-6 image has no run time: it keeps the value it had.
    ASSERT_EQ(ApplyFirmwareLevel(block, 6), 6u);
    // These 60 words make 120 bytes again, so it is the applied level, not the length, that turns
    // the first six bytes into the counters 100, 101 and 102 instead of a run time.
    ASSERT_EQ(block.UnpackValues(Words(60, 100), block.BlockId(), 0, kNoUnits), kBlockOk);
    ASSERT_EQ(block.GetInt64Value(CFaultLogCountersData::kRunTimeId, runTime), kBlockOk);
    EXPECT_EQ(runTime, 0xBEEF12345678);
    EXPECT_EQ(Raw(block, 0x380000), 100u);
    EXPECT_EQ(Raw(block, 0x38003B), 100u + 0x3B);
}

TEST(FaultLogRecords, SevenRecordsUpToLevel2AndRecordZeroFrom3)
{
    // 224 bytes are seven records of 16 words, with ids up to 0x3A006F; 32 bytes are one record,
    // with ids up to 0x3A000F.
    const struct {
        uint32_t level;
        uint32_t bytes;
        uint32_t readEntry;
        uint8_t optionByte0;
    } cases[] = {
        {1, 224, 0x3A006F, 0},
        {2, 224, 0x3A006F, 0},
        {3, 32, 0x3A000F, 1},
        {51, 32, 0x3A000F, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CFaultLogData block;
        // 0xFFFF marks the words before the image arrives. Image values run from 1 to 112 at most,
        // so a word still at 0xFFFF was not touched by unpacking.
        for (uint32_t n = 0; n < CFaultLogData::kWordCount; ++n)
            ASSERT_EQ(block.SetRawValue(CFaultLogData::kFirstId + n, 0xFFFF, kNoUnits), kBlockOk);
        ASSERT_NE(ApplyFirmwareLevel(block, c.level), 0u);
        EXPECT_EQ(block.ReadEntryId(), c.readEntry);
        EXPECT_EQ(block.GetDataSize(block.BlockId()), c.bytes);
        ASSERT_EQ(block.UnpackValues(Words(c.bytes / 2, 1), block.BlockId(), 0, kNoUnits), kBlockOk);
        for (uint32_t n = 0; n < CFaultLogData::kWordCount; ++n) {
            const uint32_t id = CFaultLogData::kFirstId + n;
            const bool onTheWire = n < c.bytes / 2;
            EXPECT_EQ(Raw(block, id), onTheWire ? n + 1 : 0xFFFFu) << std::hex << id;
            EXPECT_EQ(block.Entries().at(id).address, onTheWire ? 0x9Cu : 0u) << std::hex << id;
            if (onTheWire) {
                EXPECT_EQ(block.Entries().at(id).blockTransfer, c.optionByte0) << std::hex << id;
            }
        }
        EXPECT_EQ(block.PackValues(block.BlockId(), kNoUnits), Words(c.bytes / 2, 1));
    }
}

TEST(FaultLogBlocks, PageSelectorAndNoProjectKeysAndNothingBelowEveryLevel)
{
    CFaultLogPageData page;
    ASSERT_EQ(ApplyFirmwareLevel(page, 1), 1u);
    const auto& selector = page.Entries().at(CFaultLogPageData::kPageId);
    EXPECT_EQ(selector.address, 0x9Bu);
    EXPECT_EQ(selector.subIndex, 1u);
    EXPECT_EQ(selector.access, 3u);
    ASSERT_EQ(page.SetRawValue(CFaultLogPageData::kPageId, 24, kNoUnits), kBlockOk);
    // The selector is the block's whole image: one word, 24, sent as 18 00.
    EXPECT_EQ(page.PackValues(page.BlockId(), kNoUnits), Words(1, 24));

    CFaultLogCountersData counters;
    CFaultLogData records;
    CParameterData* blocks[] = {&page, &counters, &records};
    for (CParameterData* block : blocks) {
        SCOPED_TRACE(block->BlockId());
        ASSERT_NE(ApplyFirmwareLevel(*block, 51), 0u);
        LineSink sink;
        EXPECT_TRUE(block->FormatTextEntries(sink, kNoUnits));
        EXPECT_TRUE(sink.lines.empty());

        // Level 0 lies below the first layout. Since level 51 was applied just before, the checks
        // also require that the earlier addresses are cleared and nothing is left to send.
        EXPECT_EQ(ApplyFirmwareLevel(*block, 0), 0u);
        for (const auto& [id, entry] : block->Entries())
            EXPECT_EQ(entry.address, 0u) << std::hex << id;
        EXPECT_EQ(block->PackValues(block->BlockId(), kNoUnits).size(), 0u);
    }
}

}  // namespace fault_log_blocks_test
}  // namespace
