/*
 * Turns the raw words of the drive's fault log into display rows, and formats and compares the
 * time texts. A caller takes the read plan, collects the 16 words of a group through LogWordCode,
 * decodes them with DecodeLogGroup and hands the collected records, in read order, to
 * BuildActivityRows. No state is kept here between calls, but BuildActivityRows leaves its flags
 * and its sort order in the caller's records.
 */
#include "app/config/FaultLog.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace qvx_config {

namespace {

constexpr uint16_t kEmptyHeader = 0xFFFF;
constexpr uint64_t kMarkerBit = 0x80000000u;

struct BitText {
    int bit;
    const char* active;
    const char* inactive;
};

// Bit 7 has no entry, so a change of it adds no row. The table order is also the order of rows
// that share one time.
constexpr BitText kBitTexts[] = {
    {0, "Drive Reset is active.", "Drive Reset is not active."},
    {1, "Drive Internal Error is active.", "Drive Internal Error is not active."},
    {2, "Short Circuit is active.", "Short Circuit is not active."},
    {3, "Over Current is active.", "Over Current is not active."},
    {4, "Under Voltage is active.", "Under Voltage is not active."},
    {5, "Over Voltage is active.", "Over Voltage is not active."},
    {6, "Drive Over Temperature is active.", "Drive Over Temperature is not active."},
    {8, "Parameter Restore Error is active.", "Parameter Restore Error is not active."},
    {9, "Parameter Store Error is active.", "Parameter Store Error is not active."},
};

// Whether slot j is the partner of a marker in slot j - 1.
bool IsPartner(const ActivityLogRecord& record, int j)
{
    return j > 0 && record.entries[static_cast<std::size_t>(j - 1)].marker;
}

// The first three numbers of "h:m:s:ms".
std::array<long long, 3> TimeParts(const std::string& text)
{
    // Parsing stops at the first part that has no number or no colon after it. Parts not reached
    // stay 0, so "5" gives 5, 0, 0.
    std::array<long long, 3> parts{};
    const char* p = text.c_str();
    for (long long& part : parts) {
        char* end = nullptr;
        part = std::strtoll(p, &end, 10);
        if (end == p || *end != ':')
            break;
        p = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<LogRead> LogReadPlan(bool lastCodeAvailable)
{
    // The two reads bring 7 + 1 = 8 groups; the fallback brings 24, one group a read.
    if (lastCodeAvailable)
        return {{kLogLastCode, kLogGroups}, {kLogFirstGroupLastCode, 1}};
    return std::vector<LogRead>(24, LogRead{kLogFirstGroupLastCode, 1});
}

int LogWordCode(int group, int word)
{
    // Group 6, word 15 gives 0x3A0000 + 96 + 15 = 0x3A006F, which is kLogLastCode.
    return kLogFirstCode + kLogGroupWords * group + word;
}

std::optional<ActivityLogRecord> DecodeLogGroup(const std::array<uint16_t, kLogGroupWords>& words)
{
    const uint16_t header = words[0];
    if (header == kEmptyHeader)
        return std::nullopt;
    ActivityLogRecord record;
    // The header's low byte extends the first slot's time beyond 32 bits and its high byte is the
    // reset byte: 0x0102 gives reset byte 1 and a base of 2 * 2^32 ms.
    const uint64_t base = static_cast<uint64_t>(header & 0xFF) << 32;
    record.resetByte = (header >> 8) & 0xFF;
    record.discontinuity = record.resetByte != 0;

    std::array<uint64_t, kLogSlots> raw{};
    std::array<uint32_t, kLogSlots> status{};
    for (int j = 0; j < kLogSlots; ++j) {
        const uint64_t low = words[static_cast<std::size_t>(1 + 3 * j)];
        const uint64_t high = words[static_cast<std::size_t>(2 + 3 * j)];
        raw[static_cast<std::size_t>(j)] = high * 65536u + low;
        status[static_cast<std::size_t>(j)] = words[static_cast<std::size_t>(3 + 3 * j)];
    }

    uint64_t running = 0;
    for (int j = 0; j < kLogSlots; ++j) {
        const auto s = static_cast<std::size_t>(j);
        LogSlot& slot = record.entries[s];
        if (j == 0) {
            // The first slot holds an absolute time. A later ordinary slot holds the distance from
            // the running time, so 1000 followed by a raw 500 gives 1500.
            slot.time = raw[0] + base;
            slot.status = status[0];
            running = slot.time;
            continue;
        }
        const bool marked = (raw[s] & kMarkerBit) != 0;
        // A marker packs its time differently: the status word is the upper part, and bits 16 to
        // 23 of the raw value are a reset byte that replaces the header's. Raw 0x81050010 with
        // status word 2 gives reset byte 5 and time 2 * 65536 + 16 + 0x01000000 = 16908304. The
        // real status is in the partner slot.
        if (marked && j + 1 < kLogSlots) {
            record.resetByte = (raw[s] >> 16) & 0xFF;
            slot.time = static_cast<uint64_t>(status[s]) * 65536u + (raw[s] & 0xFFFF) + (raw[s] & 0x7F000000u);
            slot.status = status[s + 1];
            slot.marker = true;
            // The partner slot carries the marker's running time only.
            LogSlot& partner = record.entries[s + 1];
            partner.time = raw[s + 1];
            partner.status = status[s + 1];
            // The next ordinary slot counts from the partner's raw time. The extra step of j keeps
            // the partner from being decoded as a slot of its own.
            running = raw[s + 1];
            ++j;
            continue;
        }
        slot.time = raw[s] + running;
        slot.status = status[s];
        running = slot.time;
    }
    record.finalTime = running;
    return record;
}

void AppendTransitionRows(uint32_t previous, uint32_t status, const std::string& time, std::vector<ActivityRow>& rows)
{
    for (const BitText& bit : kBitTexts) {
        // With previous 5 and status 6, bits 0 and 1 differ: bit 0 gives its inactive text, bit 1
        // its active text, and the unchanged bit 2 gives nothing.
        const uint32_t mask = 1u << bit.bit;
        if (((previous ^ status) & mask) == 0)
            continue;
        rows.push_back({(status & mask) != 0 ? bit.active : bit.inactive, time});
    }
}

std::vector<ActivityRow> BuildActivityRows(std::vector<ActivityLogRecord>& records)
{
    std::vector<ActivityRow> rows;
    if (records.empty())
        return rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ActivityLogRecord& record = records[i];
        // This compares neighbours in read order, so it must run before the sort. The reset byte
        // is tested again because a marker may have set it after DecodeLogGroup filled the flag.
        const bool backwards = i > 0 && record.entries[0].time < records[i - 1].entries[kLogSlots - 1].time;
        if (record.resetByte != 0 || backwards)
            record.discontinuity = true;
    }
    std::stable_sort(records.begin(), records.end(), [](const ActivityLogRecord& a, const ActivityLogRecord& b) {
        return a.entries[0].time < b.entries[0].time;
    });
    uint64_t newest = 0;
    // The oldest record's first status is the baseline, so bits already set there add no row
    // unless that record is a discontinuity.
    uint32_t previous = records.front().entries[0].status;
    for (const ActivityLogRecord& record : records) {
        // After a discontinuity the earlier status no longer counts: each listed bit that is set
        // shows as newly active.
        if (record.discontinuity)
            previous = 0;
        for (int j = 0; j < kLogSlots; ++j) {
            if (IsPartner(record, j))
                continue;
            const LogSlot& slot = record.entries[static_cast<std::size_t>(j)];
            // Slots at or before the newest time add no rows, which keeps overlapping records from
            // repeating changes. Their status still becomes the one the next slot is compared
            // with.
            if (slot.time > newest) {
                if (slot.status != previous)
                    AppendTransitionRows(previous, slot.status, FormatLogTime(slot.time), rows);
                newest = slot.time;
            }
            previous = slot.status;
        }
    }
    return rows;
}

std::string FormatLogTime(uint64_t milliseconds)
{
    char text[64];
    // Hours are not wrapped at 24: 90061001 ms gives "25:1:1:1".
    std::snprintf(text, sizeof text, "%" PRIu64 ":%" PRIu64 ":%" PRIu64 ":%" PRIu64, milliseconds / 3600000u,
                  milliseconds / 60000u % 60u, milliseconds / 1000u % 60u, milliseconds % 1000u);
    return text;
}

std::string FormatRunTime(uint64_t milliseconds)
{
    const uint64_t s = milliseconds / 1000u;
    const uint64_t days = s / 86400u;
    char text[128];
    // Each unit is the total less what the larger unit took: 90061 s is 1 day, 25 - 24 = 1 hour,
    // 1501 - 1500 = 1 minute and 1 second.
    std::snprintf(text, sizeof text,
                  "Total Run Time: %" PRIu64 " Days, %" PRIu64 " Hours, %" PRIu64 " Minutes, %" PRIu64 " Seconds", days,
                  s / 3600u - 24u * days, s / 60u - 60u * (s / 3600u), s - 60u * (s / 60u));
    return text;
}

int CompareLogTimes(const std::string& a, const std::string& b)
{
    const auto x = TimeParts(a);
    const auto y = TimeParts(b);
    // The parts are compared as numbers, so "10:0:0:0" comes after "9:0:0:0", which a text
    // comparison would reverse.
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace qvx_config
