// The fault log's decoding as a table of cases: empty groups, the header's
// base and reset byte, running times, two-slot markers (with a partner, and
// in the last slot where there is none), the status-change rows, and the
// time and run-time texts and their order.

#include "app/config/FaultLog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using qvx_config::ActivityLogRecord;
using qvx_config::ActivityRow;

struct Slot {
    uint32_t raw;  // H << 16 | L
    uint16_t status;
};

std::array<uint16_t, 16> Group(uint16_t header, const std::array<Slot, 5>& slots)
{
    std::array<uint16_t, 16> words{};
    words[0] = header;
    for (std::size_t j = 0; j < 5; ++j) {
        words[1 + 3 * j] = static_cast<uint16_t>(slots[j].raw & 0xFFFF);
        words[2 + 3 * j] = static_cast<uint16_t>(slots[j].raw >> 16);
        words[3 + 3 * j] = slots[j].status;
    }
    return words;
}

std::vector<uint64_t> Times(const ActivityLogRecord& record)
{
    std::vector<uint64_t> times;
    for (const auto& slot : record.entries)
        times.push_back(slot.time);
    return times;
}

TEST(FaultLogDecoding, GroupsAsATable)
{
    constexpr uint64_t k2Pow33 = 2ull << 32;
    const struct {
        const char* name;
        std::array<uint16_t, 16> words;
        bool record;
        std::vector<uint64_t> times;
        uint64_t resetByte;
        bool discontinuity;
    } rows[] = {
        {"empty header", Group(0xFFFF, {{{1000, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}), false, {}, 0, false},
        {"base and reset byte",
         Group(0x0102, {{{1000, 8}, {500, 8}, {0, 8}, {0, 8}, {0, 8}}}),
         true,
         {k2Pow33 + 1000, k2Pow33 + 1500, k2Pow33 + 1500, k2Pow33 + 1500, k2Pow33 + 1500},
         1,
         true},
        {"running times",
         Group(0, {{{1000, 0}, {500, 0}, {250, 0}, {250, 0}, {0, 1}}}),
         true,
         {1000, 1500, 1750, 2000, 2000},
         0,
         false},
        // A marker in slot 1: its time from its status word, the low word
        // and bits 24 to 30 of the raw time; its status from slot 2, whose
        // raw time is the running time from there on.
        {"two-slot marker",
         Group(0, {{{1000, 0}, {0x8305'0010u, 0x0002}, {7000, 0x0008}, {100, 0x0008}, {0, 0x0008}}}),
         true,
         {1000, 0x0002ull * 65536 + 0x0010 + 0x0300'0000, 7000, 7100, 7100},
         0x05,
         false},
        // A marker in slot 4 has no partner: it keeps its own status and its
        // time is resolved as an ordinary slot's.
        {"marker in the last slot",
         Group(0, {{{1000, 0}, {10, 0}, {10, 0}, {10, 0}, {0x8000'0005u, 0x0001}}}),
         true,
         {1000, 1010, 1020, 1030, 1030 + 0x8000'0005ull},
         0,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto record = qvx_config::DecodeLogGroup(row.words);
        ASSERT_EQ(record.has_value(), row.record);
        if (!record)
            continue;
        EXPECT_EQ(Times(*record), row.times);
        EXPECT_EQ(record->resetByte, row.resetByte);
        EXPECT_EQ(record->discontinuity, row.discontinuity);
    }
    const auto marker = qvx_config::DecodeLogGroup(rows[3].words);
    EXPECT_TRUE(marker->entries[1].marker);
    EXPECT_EQ(marker->entries[1].status, 0x0008u);
    const auto last = qvx_config::DecodeLogGroup(rows[4].words);
    EXPECT_FALSE(last->entries[4].marker);
    EXPECT_EQ(last->entries[4].status, 0x0001u);
}

std::vector<ActivityRow> RowsOf(std::vector<std::array<uint16_t, 16>> groups)
{
    std::vector<ActivityLogRecord> records;
    for (const auto& words : groups)
        if (auto record = qvx_config::DecodeLogGroup(words))
            records.push_back(*record);
    return qvx_config::BuildActivityRows(records);
}

TEST(FaultLogRows, StatusChangesAsATable)
{
    const struct {
        const char* name;
        std::vector<std::array<uint16_t, 16>> groups;
        std::vector<ActivityRow> rows;
    } rows[] = {
        {"bit 3 then bit 0: in bit order, the later time",
         {Group(0, {{{1000, 0x0008}, {500, 0x0001}, {0, 0x0001}, {0, 0x0001}, {0, 0x0001}}})},
         {{"Drive Reset is active.", "0:0:1:500"}, {"Over Current is not active.", "0:0:1:500"}}},
        {"a change at a slot no later than the newest adds nothing",
         {Group(0, {{{1000, 0}, {500, 0}, {250, 0}, {250, 0}, {0, 0x0010}}})},
         {}},
        {"bit 7 alone adds no row, but is the previous status after",
         {Group(0, {{{1000, 0}, {500, 0x0080}, {500, 0x0084}, {0, 0}, {0, 0}}})},
         {{"Short Circuit is active.", "0:0:2:0"}}},
        {"a reset byte starts over from status 0",
         {Group(0x0100, {{{1000, 0x0201}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}})},
         {{"Drive Reset is active.", "0:0:1:0"}, {"Parameter Store Error is active.", "0:0:1:0"}}},
        // Read second, the earlier record is shown first; the later one
        // compares its first status with the earlier one's last.
        {"records sorted by their first time",
         {Group(0, {{{5000, 0x0020}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
          Group(0, {{{2000, 0}, {1000, 0x0020}, {0, 0}, {0, 0}, {0, 0}}})},
         {{"Over Voltage is active.", "0:0:3:0"}, {"Over Voltage is active.", "0:0:5:0"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ActivityRow> got = RowsOf(row.groups);
        ASSERT_EQ(got.size(), row.rows.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].activity, row.rows[i].activity) << i;
            EXPECT_EQ(got[i].time, row.rows[i].time) << i;
        }
    }
}

TEST(FaultLogRows, ARecordEarlierThanTheOneReadBeforeIsADiscontinuity)
{
    std::vector<ActivityLogRecord> records;
    records.push_back(*qvx_config::DecodeLogGroup(Group(0, {{{5000, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}})));
    records.push_back(*qvx_config::DecodeLogGroup(Group(0, {{{100, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}})));
    const std::vector<ActivityRow> rows = qvx_config::BuildActivityRows(records);
    // Sorted, the second record comes first; it is flagged, so its status is
    // compared with 0.
    EXPECT_EQ(records[0].entries[0].time, 100u);
    EXPECT_TRUE(records[0].discontinuity);
    EXPECT_FALSE(records[1].discontinuity);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].activity, "Drive Reset is active.");
    EXPECT_EQ(rows[0].time, "0:0:0:100");
}

TEST(FaultLogTexts, TimesRunTimesAndTheirOrder)
{
    EXPECT_EQ(qvx_config::FormatLogTime(3'723'004), "1:2:3:4");
    EXPECT_EQ(qvx_config::FormatLogTime(0), "0:0:0:0");
    EXPECT_EQ(qvx_config::FormatLogTime(5'000'000ull * 3'600'000), "5000000:0:0:0");
    EXPECT_EQ(qvx_config::FormatRunTime(90'061'000), "Total Run Time: 1 Days, 1 Hours, 1 Minutes, 1 Seconds");
    EXPECT_EQ(qvx_config::CompareLogTimes("1:2:3:4", "1:2:3:999"), 0);
    EXPECT_LT(qvx_config::CompareLogTimes("1:2:3:4", "1:2:4:0"), 0);
    EXPECT_GT(qvx_config::CompareLogTimes("10:0:0:0", "9:59:59:999"), 0);
    EXPECT_EQ(qvx_config::LogReadPlan(true).size(), 2u);
    EXPECT_EQ(qvx_config::LogReadPlan(false).size(), 24u);
}

}  // namespace
