#pragma once

// The drive's fault log as the two fault log panes read it: the decoding of
// one log group (a header word and five time/status slots) into a record,
// the pass that turns the records into status-change rows, and the time and
// run-time texts. No window and no server here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/ParameterCodes.h"

namespace qvx_config {

constexpr int kLogSlots = 5;
constexpr int kLogGroupWords = 16;
constexpr int kLogGroups = 7;
constexpr int kLogPageSelect = 0x390000;
constexpr int kLogFirstCode = 0x3A0000;
constexpr int kLogLastCode = 0x3A006F;
constexpr int kLogFirstGroupLastCode = 0x3A000F;
constexpr int kRunTimeCode = qvx_drive::codes::kRunTime;

struct LogSlot {
    uint64_t time = 0;  // milliseconds
    uint32_t status = 0;
    bool marker = false;  // a two-slot marker; the next slot is its partner
};

struct ActivityLogRecord {
    std::array<LogSlot, kLogSlots> entries{};
    uint64_t resetByte = 0;
    bool discontinuity = false;
    // The running time after the last slot.
    uint64_t finalTime = 0;
};

// One status change as the activity list shows it.
struct ActivityRow {
    std::string activity;
    std::string time;
};

// One read request of the log: the code read and how many groups it brings.
struct LogRead {
    int code;
    int groups;
};

// With the last log code offered: all seven groups, then the first group of
// the next page; otherwise 24 reads of the first group.
std::vector<LogRead> LogReadPlan(bool lastCodeAvailable);

// The code of word k (0 to 15) of group g (0 to 6).
int LogWordCode(int group, int word);

// Decodes the words of one group (header, then for each slot the time low
// word, time high word and status word). None for an empty group (header
// 0xFFFF). A two-slot marker in the last slot has no partner: it keeps its
// own status and its time is resolved as an ordinary slot's.
std::optional<ActivityLogRecord> DecodeLogGroup(const std::array<uint16_t, kLogGroupWords>& words);

// The rows of the records in read order: discontinuities flagged, records
// sorted by their first time (stable), then one row per changed status bit
// of every slot later than the newest time shown so far.
std::vector<ActivityRow> BuildActivityRows(std::vector<ActivityLogRecord>& records);

// The rows one status change adds: bits 0 to 6, 8 and 9 that differ.
void AppendTransitionRows(uint32_t previous, uint32_t status, const std::string& time, std::vector<ActivityRow>& rows);

// "hours:minutes:seconds:milliseconds" without leading zeros.
std::string FormatLogTime(uint64_t milliseconds);
// "Total Run Time: d Days, h Hours, m Minutes, s Seconds".
std::string FormatRunTime(uint64_t milliseconds);

// The order of two time texts by hours, minutes and seconds (milliseconds
// are not compared): negative, 0 or positive.
int CompareLogTimes(const std::string& a, const std::string& b);

}  // namespace qvx_config
