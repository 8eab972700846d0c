/*
 * Builds the mode rows of the middle and oldest generations from short patterns, and answers
 * look-ups over them and over a fixed table that pairs active-mode words with modes-of-operation
 * codes. The rows are made on the first call of their accessor and do not change afterwards, so
 * the finders and outside callers read the same data. Each search is a linear scan, so the rows
 * need no sorted order. LoopWord uses no table: it merges the loop bits of a row into a word the
 * caller already holds.
 */
#include "server/session/DriveModeTables.h"

#include <algorithm>
#include <vector>

namespace {

using Loops = CDriveModeTables::Loops;
using MiddleRow = CDriveModeTables::MiddleRow;
using OldestRow = CDriveModeTables::OldestRow;
using ModeOfOperationRow = CDriveModeTables::ModeOfOperationRow;
using SourceControlCode = CDriveModeTables::SourceControlCode;

constexpr Loops T = Loops::Torque;
constexpr Loops V = Loops::Velocity;
constexpr Loops P = Loops::PositionAroundTorque;
constexpr Loops PV = Loops::PositionAndVelocity;
constexpr Loops PV4 = Loops::PositionAndVelocityBit4Cleared;

// CiA 402 modes of operation.
constexpr int8_t kProfilePosition = 1;
constexpr int8_t kProfileVelocity = 3;
constexpr int8_t kProfileTorque = 4;
constexpr int8_t kInterpolatedPosition = 7;
constexpr int8_t kCyclicPosition = 8;
constexpr int8_t kCyclicVelocity = 9;
constexpr int8_t kCyclicTorque = 10;

// COMMAND_SOURCE_INPUT values of the rows.
constexpr uint8_t kPvtInput = 19;
constexpr uint8_t kInternalCommandedInput = 28;
constexpr uint8_t kSuppliedIqOffset = 36;
constexpr uint8_t kSuppliedVelocityOffset = 37;

// One line of a pattern. The default of modeOfOperation lets an entry such as {12, P} stand for a
// mode with no CiA 402 equivalent.
struct Entry {
    uint16_t offset;
    Loops loops;
    int8_t modeOfOperation = 0;
};

// The loop patterns that repeat over the bands of the middle generation,
// by offset from the band's base.
const std::vector<Entry> kLoopBits = {{1, V}, {2, T}, {3, V}, {4, P}, {5, PV}, {6, P}, {7, PV}};
// Starts at offset 8, where kLoopBits ends at 7, so both can be laid over the same base without
// giving a mode two rows.
const std::vector<Entry> kProfiled = {{8, T, kProfileTorque},
                                      {9, V, kProfileVelocity},
                                      {10, T, kProfileTorque},
                                      {11, V, kProfileVelocity},
                                      {12, P},
                                      {13, PV, kProfilePosition},
                                      {14, P},
                                      {15, PV, kProfilePosition}};
// Differs from kProfiled only in its torque and velocity entries, which carry no mode of
// operation. Over base 64, modes 77 and 79 still give profile position, while 72 to 75 give 0.
const std::vector<Entry> kProfiledNoModes = {
    {8, T}, {9, V}, {10, T}, {11, V}, {12, P}, {13, PV, kProfilePosition}, {14, P}, {15, PV, kProfilePosition}};
// Offset 0 makes the base itself a mode: base 36 covers 36 to 39.
const std::vector<Entry> kPositions = {{0, P}, {1, PV}, {2, P}, {3, PV}};
// With the summation node the values ending in 5 are not accepted and those
// ending in 7 select position around torque.
const std::vector<Entry> kSummation = {{1, V}, {2, T}, {3, V}, {4, P}, {6, P}, {7, P}};

std::vector<MiddleRow> MakeMiddleRows()
{
    std::vector<MiddleRow> rows;
    // Adds one row per entry with all sources 0; band(64, kLoopBits, 1) makes the modes 65 to 71
    // with code 1.
    auto band = [&](uint16_t base, const std::vector<Entry>& entries, uint8_t code) {
        for (const Entry& e : entries)
            rows.push_back({static_cast<uint16_t>(base + e.offset), e.loops, code, 0, 0, 0, e.modeOfOperation});
    };
    auto row = [&](uint16_t mode, Loops loops, uint8_t code) { rows.push_back({mode, loops, code, 0, 0, 0, 0}); };

    band(0, kLoopBits, 0);
    band(0, kProfiled, 2);
    // Written out in full because band and row leave the command source at 0, and these two need
    // the PVT input.
    rows.push_back({20, P, 0, kPvtInput, 0, 0, kInterpolatedPosition});
    rows.push_back({21, PV4, 0, kPvtInput, 0, 0, kInterpolatedPosition});
    band(36, kPositions, 4);
    band(64, kLoopBits, 1);
    band(64, kProfiledNoModes, 3);
    band(100, kPositions, 5);
    row(133, PV, 6);
    row(135, PV, 6);
    row(197, PV, 7);
    row(199, PV, 7);
    band(256, kLoopBits, 8);
    // Offsets 8, 9 and 11 are left out, so FindMiddleRow finds nothing for 264, 265 and 267.
    band(256, {{10, T}, {12, P}, {13, PV}, {14, P}, {15, PV}}, 10);
    band(292, kPositions, 12);
    // Without offsets 5 and 7, the modes 325 and 327 have no row.
    band(320, {{1, V}, {2, T}, {3, V}, {4, P}, {6, P}}, 9);
    band(320, {{9, V}, {10, T}, {11, V}, {12, P}, {13, PV}, {14, P}, {15, PV}}, 11);
    band(356, kPositions, 13);
    // kSummation reaches offset 7 and the bases lie at least 8 apart, so the bands cannot overlap:
    // the one at 512 ends at 519, just before 520. A new base has to keep that distance.
    const std::pair<uint16_t, uint8_t> summationBands[] = {
        {512, 16}, {520, 18}, {544, 20}, {576, 17}, {608, 21}, {640, 23},
        {704, 23}, {768, 24}, {776, 26}, {832, 25}, {840, 27}, {896, 30},
    };
    for (const auto& [base, code] : summationBands)
        band(base, kSummation, code);
    // The cyclic modes take their command from the internal input. The torque row has no velocity
    // offset; the other two supply both offsets.
    rows.push_back({1025, V, 0, kInternalCommandedInput, kSuppliedIqOffset, kSuppliedVelocityOffset, kCyclicVelocity});
    rows.push_back({1026, T, 0, kInternalCommandedInput, kSuppliedIqOffset, 0, kCyclicTorque});
    rows.push_back(
        {1029, PV4, 0, kInternalCommandedInput, kSuppliedIqOffset, kSuppliedVelocityOffset, kCyclicPosition});
    return rows;
}

constexpr int16_t K = CDriveModeTables::kKeep;

// Oldest generation: C_L_S, V_L_S, P_L_S, T_G_S, S_C, D_B.
std::vector<OldestRow> MakeOldestRows()
{
    // Modes that share the same six sources and mode of operation; each mode listed becomes a row
    // of its own.
    struct Group {
        std::vector<uint16_t> modes;
        int16_t sources[6];
        int8_t modeOfOperation;
    };
    const Group groups[] = {
        {{1, 3}, {3, 0, 0, 0, 0, 0}, 0},
        {{2}, {0, 0, 0, 0, 0, 0}, 0},
        {{4, 6}, {6, 0, 0, 0, 0, 0}, 0},
        {{5, 7}, {3, 6, 0, 0, 0, 0}, 0},
        {{8, 10}, {5, 0, 0, 0, 0, 0}, kProfileTorque},
        {{9, 11}, {3, 5, 0, 0, 0, 0}, kProfileVelocity},
        {{12, 14}, {6, 0, 5, 0, 0, 0}, 0},
        {{13, 15}, {3, 6, 5, 0, 0, 0}, kProfilePosition},
        {{20}, {6, 0, 19, 0, 0, 0}, kInterpolatedPosition},
        {{21}, {3, 6, 19, 0, 0, 0}, kInterpolatedPosition},
        {{36, 38}, {6, 0, 5, K, 0, 0}, 0},
        {{37, 39}, {3, 6, 32, K, 0, 0}, 0},
        {{65, 67}, {3, 33, 0, 0, 0, 0}, 0},
        {{66}, {33, 0, 0, 0, 0, 0}, 0},
        {{68, 70}, {6, 0, 33, 0, 0, 0}, 0},
        {{69, 71}, {3, 6, 33, 0, 0, 0}, 0},
        {{72, 74}, {5, 0, 0, 33, 0, 0}, 0},
        {{73, 75}, {3, 5, 0, 33, 0, 0}, 0},
        {{76, 78}, {6, 0, 5, 33, 0, 0}, 0},
        {{77, 79}, {3, 6, 5, 33, 0, 0}, 0},
        {{100, 102}, {6, 0, 5, K, 33, 0}, 0},
        {{101, 103}, {3, 6, 32, K, 33, 0}, 0},
    };
    std::vector<OldestRow> rows;
    // Rows come out in group order, not by mode (1, 3, 2, 4, 6 and so on), so a binary search over
    // them would fail.
    for (const Group& g : groups)
        for (const uint16_t mode : g.modes) {
            OldestRow row{mode, {}, g.modeOfOperation};
            // Both arrays hold six values in the same order, that of kOldestSourceIds; a source
            // added to one must be added to the other.
            std::copy(std::begin(g.sources), std::end(g.sources), std::begin(row.sources));
            rows.push_back(row);
        }
    return rows;
}

// The codes of a word for the command source controls 1, 2, 3 and any other.
constexpr ModeOfOperationRow kModeOfOperationRows[] = {
    {0x0000, {-98, -98, -98, -98}},
    {0x0001, {-34, -34, -34, -34}},
    {0x2112, {-76, 0, 0, 0}},
    {0x2113, {-12, 0, 0, 0}},
    {0x2114, {-77, 0, 0, 0}},
    {0x2115, {-13, 0, 0, 0}},
    {0x2116, {-78, 0, 0, 0}},
    {0x2117, {-14, 0, 0, 0}},
    {0x2118, {-79, 0, kInterpolatedPosition, 0}},
    {0x2119, {-15, 0, -57, 0}},
    {0x2122, {-92, kProfileTorque, kProfileTorque, kProfileTorque}},
    {0x2123, {-28, -60, -60, -60}},
    {0x2124, {-93, kProfileVelocity, kProfileVelocity, kProfileVelocity}},
    {0x2127, {-29, -61, -61, -61}},
    {0x2146, {-94, -126, 0, 0}},
    {0x2147, {-30, -62, 0, 0}},
    {0x2148, {-95, kProfilePosition, kProfilePosition, kProfilePosition}},
    {0x2149, {-31, -63, -63, -63}},
    {0x4132, {0, kCyclicTorque, 0, 0}},
    {0x4133, {0, -54, 0, 0}},
    {0x4134, {0, kCyclicVelocity, 0, 0}},
    {0x4135, {0, -55, 0, 0}},
    {0x4136, {0, -117, 0, 0}},
    {0x4137, {0, -53, 0, 0}},
    {0x4138, {0, kCyclicPosition, 0, 0}},
    {0x4139, {0, -56, 0, 0}},
};

// Flux reference tuning and auto-commutation run their own configuration
// whatever the word.
constexpr SourceControlCode kSourceControlCodes[] = {{14, -35, 0}, {15, -33, 0}};

}  // namespace

std::span<const MiddleRow> CDriveModeTables::MiddleRows()
{
    // A local static is built once even when several threads call first. The patterns it reads are
    // globals of this file, so static initialisers in other files must not call this: the patterns
    // might still be empty.
    static const std::vector<MiddleRow> rows = MakeMiddleRows();
    return rows;
}

std::span<const OldestRow> CDriveModeTables::OldestRows()
{
    static const std::vector<OldestRow> rows = MakeOldestRows();
    return rows;
}

std::span<const ModeOfOperationRow> CDriveModeTables::ModeOfOperationRows()
{
    return kModeOfOperationRows;
}

std::span<const SourceControlCode> CDriveModeTables::SourceControlCodes()
{
    return kSourceControlCodes;
}

// Returns a copy of the row. The mode is compared at its full 32 bits, so a value above 65535
// matches nothing instead of being cut down to a valid mode.
std::optional<MiddleRow> CDriveModeTables::FindMiddleRow(uint32_t mode)
{
    for (const MiddleRow& row : MiddleRows())
        if (row.mode == mode)
            return row;
    return std::nullopt;
}

std::optional<OldestRow> CDriveModeTables::FindOldestRow(uint32_t mode)
{
    for (const OldestRow& row : OldestRows())
        if (row.mode == mode)
            return row;
    return std::nullopt;
}

uint32_t CDriveModeTables::LoopWord(uint32_t current, Loops loops)
{
    // 0xC02F keeps bits 0 to 3, 5, 14 and 15; 0xC03F keeps bit 4 as well. From 0xFFFF, Velocity
    // gives 0xC06F, PositionAndVelocity 0xC0FF and its bit-4-cleared form 0xC0EF.
    switch (loops) {
    case Loops::Torque:
        return current & 0xC02F;
    case Loops::Velocity:
        return (current & 0xC02F) | 0x40;
    case Loops::PositionAroundTorque:
        return (current & 0xC02F) | 0x80;
    case Loops::PositionAndVelocity:
        return (current & 0xC03F) | 0xC0;
    case Loops::PositionAndVelocityBit4Cleared:
        return (current & 0xC02F) | 0xC0;
    }
    // Reached only with a value outside the enumeration; the word then stays as it was.
    return current;
}

// The fixed source controls are tried before the word, so 14 and 15 succeed even for a word the
// table lacks. On false, `code` is left untouched.
bool CDriveModeTables::LookupCanOpenModeOfOperation(uint32_t activeModeWord, uint32_t commandSourceControl,
                                                    int8_t* code)
{
    for (const SourceControlCode& s : kSourceControlCodes)
        if (s.commandSourceControl == commandSourceControl) {
            *code = s.code;
            return true;
        }
    // Controls 1, 2 and 3 use columns 0, 1 and 2; 0 and everything from 4 up share column 3. Word
    // 0x2118 gives -79 for control 1 and 7 for control 3, but nothing for control 2.
    const std::size_t column = commandSourceControl >= 1 && commandSourceControl <= 3 ? commandSourceControl - 1 : 3;
    for (const ModeOfOperationRow& row : kModeOfOperationRows)
        if (row.word == activeModeWord) {
            // Each word has a single row, so an empty cell settles the answer and no later row
            // needs a look.
            if (row.codes[column] == 0)
                return false;
            *code = row.codes[column];
            return true;
        }
    return false;
}

bool CDriveModeTables::LookupActiveModeWord(uint8_t code, uint32_t* activeModeWord)
{
    // 0 has to be refused here because it marks the empty cells and would match the first row that
    // has one. 245 to 255 would be -11 to -1, which no row uses.
    if (code < 1 || code > 244)
        return false;
    // Codes from 128 up become the negative codes of the table: 222 is -34 and gives word 0x0001.
    const auto value = static_cast<int8_t>(code);
    for (const SourceControlCode& s : kSourceControlCodes)
        if (s.code == value) {
            *activeModeWord = s.word;
            return true;
        }
    // A code may repeat within a row, as 4 does for 0x2122, but no code other than 0 appears in
    // two rows, so the first hit is the only possible word. New rows must keep this, or the
    // reverse look-up becomes ambiguous.
    for (const ModeOfOperationRow& row : kModeOfOperationRows)
        if (std::find(std::begin(row.codes), std::end(row.codes), value) != std::end(row.codes)) {
            *activeModeWord = row.word;
            return true;
        }
    return false;
}
