// The mode tables as data: every CiA 402 mode a table writes is the mode its
// row means, every other code lies in the manufacturer-specific range, and
// the modes-of-operation table reads the same in both directions.

#include "server/session/DriveModeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "interfaces/PellixTypes.h"

namespace {

// The CiA 402 mode a DRIVE_CONTROL_LOOP_MODES value stands for, judged from
// its bits alone (without a position or velocity bit the torque loop runs
// alone): 0 when it names none of the standard's modes.
int CiaModeOfLoopMode(uint32_t mode)
{
    // The bits are tested in a fixed order, cyclic before PVT before profile, so a value with
    // several of them is judged by the first. Position outranks velocity in the cyclic modes,
    // whereas the profiled position mode needs both bits: position without velocity gives 0.
    const bool position = (mode & PositionMode) != 0;
    const bool velocity = (mode & VelocityMode) != 0;
    if ((mode & CyclicSync) != 0)
        return position ? 8 : velocity ? 9 : 10;
    if ((mode & PvtMode) != 0)
        return position ? 7 : 0;
    if ((mode & ProfileMode) != 0)
        return position ? (velocity ? 1 : 0) : velocity ? 3 : 4;
    return 0;
}

// The CiA 402 mode an active-mode word under a command source control stands
// for: the loops, the profiler and where the command comes from.
int CiaModeOfActiveWord(uint32_t word, uint32_t commandSourceControl)
{
    // The word holds the loops in bits 1 to 3, the profiler in bits 4 to 7 and the offset source
    // in bits 13 and 14. 0x2124 splits into loops 2, profiler 2 and offsets 1.
    const uint32_t loops = (word >> 1) & 0x7;
    const uint32_t profiler = (word >> 4) & 0xF;
    const uint32_t offsets = (word >> 13) & 0x3;
    // The cyclic modes need all three conditions at once. A word with linear interpolation that
    // misses one of the others matches none of the tests below and ends at 0.
    if (profiler == CommandProfilerSelectLinearInterpolation && offsets == LoopOffsetSuppliedByCommuncationChannel &&
        commandSourceControl == UseCommunicationChannelSuppliedCommand)
        return loops == PositionAroundVelocityAroundTorque ? 8
               : loops == VelocityAroundTorque             ? 9
               : loops == TorqueOnly                       ? 10
                                                           : 0;
    if (profiler == CommandProfilerSelectNone && commandSourceControl == UseInterpolatedCommandGenerator)
        return loops == PositionAroundVelocityAroundTorque ? 7 : 0;
    // Has to stand before the profiler tests: a velocity word with the rate limiter would
    // otherwise be judged as mode 3 even when the drive makes up the command itself.
    if (commandSourceControl == UseDrivesWaveformGenerator)
        return 0;  // the drive's own test source: never a standard mode
    if (profiler == CommandProfilerSelectAccelDecel)
        return loops == PositionAroundVelocityAroundTorque ? 1 : 0;
    if (profiler == CommandProfilerSelectFirstDiffRateLimiter)
        return loops == VelocityAroundTorque ? 3 : loops == TorqueOnly ? 4 : 0;
    return 0;
}

// A positive code must be exactly the mode meant, anything else must lie in -128 to -1. A code of
// 0 fails, so callers skip the table entries where 0 means that there is no code.
void ExpectCode(int code, int meant, const std::string& where)
{
    SCOPED_TRACE(where);
    if (code > 0) {
        EXPECT_EQ(code, meant) << "a standard mode the row does not mean";
    } else {
        EXPECT_LT(code, 0);
        EXPECT_GE(code, -128);
    }
}

// The expected modes are worked out from the bits by the two functions above and not copied from
// the tables, so a wrong entry cannot confirm itself.
TEST(DriveModeTables, EveryModeOfOperationIsTheStandardModeItsRowMeansOrTheDrivesOwn)
{
    for (const auto& row : CDriveModeTables::MiddleRows())
        if (row.modeOfOperation != 0)
            ExpectCode(row.modeOfOperation, CiaModeOfLoopMode(row.mode), "middle row " + std::to_string(row.mode));
    for (const auto& row : CDriveModeTables::OldestRows())
        if (row.modeOfOperation != 0)
            ExpectCode(row.modeOfOperation, CiaModeOfLoopMode(row.mode), "oldest row " + std::to_string(row.mode));

    // The control that belongs to each column of codes, in column order; the last column is for
    // the command source in the configuration.
    const uint32_t controls[4] = {1, 2, 3, UseCommandSourceInConfiguration};
    for (const auto& row : CDriveModeTables::ModeOfOperationRows())
        for (int column = 0; column < 4; ++column)
            if (row.codes[column] != 0)
                ExpectCode(row.codes[column], CiaModeOfActiveWord(row.word, controls[column]),
                           "word " + std::to_string(row.word) + " column " + std::to_string(column));
    // With 0 as the mode meant, any positive code fails: these sources must have codes from the
    // manufacturer's range.
    for (const auto& s : CDriveModeTables::SourceControlCodes())
        ExpectCode(s.code, 0, "command source control " + std::to_string(s.commandSourceControl));

    // The standard modes the tables write at all.
    std::set<int> standard;
    // Collects what is really in use, so the checks above cannot pass merely because a table has
    // lost its standard modes.
    for (const auto& row : CDriveModeTables::ModeOfOperationRows())
        for (const int8_t code : row.codes)
            if (code > 0)
                standard.insert(code);
    EXPECT_EQ(standard, (std::set<int>{1, 3, 4, 7, 8, 9, 10}));
}

TEST(DriveModeTables, TheModesOfOperationTableReadsTheSameInBothDirections)
{
    // Every code names one word.
    std::map<int, uint32_t> wordOfCode;
    for (const auto& row : CDriveModeTables::ModeOfOperationRows())
        for (const int8_t code : row.codes)
            if (code != 0) {
                // emplace keeps the first word stored for a code and returns that entry. A code
                // may therefore appear again under the same word, but a second word for it would
                // make the way back ambiguous.
                const auto [at, fresh] = wordOfCode.emplace(code, row.word);
                EXPECT_TRUE(fresh || at->second == row.word) << int(code);
            }

    const uint32_t controls[4] = {1, 2, 3, 0};
    for (const auto& row : CDriveModeTables::ModeOfOperationRows())
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(std::to_string(row.word) + " column " + std::to_string(column));
            int8_t code = 0;
            // Walks every cell of the table: an empty cell must be reported as unknown, a filled
            // one must give its code, and that code must lead back to the word of its row.
            const bool known = CDriveModeTables::LookupCanOpenModeOfOperation(row.word, controls[column], &code);
            EXPECT_EQ(known, row.codes[column] != 0);
            if (!known)
                continue;
            EXPECT_EQ(code, row.codes[column]);
            // Preset to 0xFFFF, so that a lookup which succeeds without writing the word is
            // caught, also where the row's word is 0.
            uint32_t word = 0xFFFF;
            // The way back takes the code as an unsigned byte, so a negative code is passed as 256
            // plus its value: -93 becomes 163.
            ASSERT_TRUE(CDriveModeTables::LookupActiveModeWord(static_cast<uint8_t>(code), &word));
            EXPECT_EQ(word, row.word);
        }

    // The rows of the table as given, in both directions.
    struct Case {
        uint32_t word, control;
        int code;
    };
    // Controls 0 and 17 both read the last column of 0x2124 and give 3. Controls 5, 14 and 15 have
    // codes of their own, which need not lead back to the word: 0x4138 under 15 gives -33, and -33
    // leads back to word 0.
    for (const Case& c : {Case{0x2124, 1, -93}, Case{0x2124, 0, 3}, Case{0x2124, 17, 3}, Case{0x2118, 3, 7},
                          Case{0x2119, 3, -57}, Case{0x4136, 2, -117}, Case{0x2146, 2, -126}, Case{0x0000, 5, -98},
                          Case{0x2124, 14, -35}, Case{0x4138, 15, -33}}) {
        SCOPED_TRACE(std::to_string(c.word) + "/" + std::to_string(c.control));
        int8_t code = 0;
        ASSERT_TRUE(CDriveModeTables::LookupCanOpenModeOfOperation(c.word, c.control, &code));
        EXPECT_EQ(code, c.code);
    }
    int8_t none = 0;
    EXPECT_FALSE(CDriveModeTables::LookupCanOpenModeOfOperation(0x2112, 2, &none));  // a row without that column
    EXPECT_FALSE(CDriveModeTables::LookupCanOpenModeOfOperation(0x2144, 1, &none));  // velocity with AccelDecel

    // The reverse: -98, -35 and -33 run word 0, -34 word 1; codes outside
    // the table and outside 1 to 244 have none.
    struct Reverse {
        uint8_t code;
        bool known;
        uint32_t word;
    };
    // As unsigned bytes, 158 is -98, 221 is -35, 223 is -33 and 222 is -34. 238 lies within 1 to
    // 244 but belongs to no row, so the range alone does not make a code known.
    for (const Reverse& r : {Reverse{158, true, 0}, Reverse{221, true, 0}, Reverse{223, true, 0}, Reverse{222, true, 1},
                             Reverse{163, true, 0x2124}, Reverse{6, false, 0}, Reverse{0, false, 0},
                             Reverse{245, false, 0}, Reverse{255, false, 0}, Reverse{238, false, 0}}) {
        SCOPED_TRACE(int(r.code));
        uint32_t word = 0xFFFF;
        EXPECT_EQ(CDriveModeTables::LookupActiveModeWord(r.code, &word), r.known);
        // The word is compared only for known codes; for the others the 0 in the case is just a
        // filler.
        if (r.known) {
            EXPECT_EQ(word, r.word);
        }
    }
}

// Samples both mode tables by value, with neighbours on either side of a band's edge, such as 266
// accepted and 267 refused, or 325 refused and 326 accepted.
TEST(DriveModeTables, MiddleAndOldestRowsByBand)
{
    using Loops = CDriveModeTables::Loops;
    struct Middle {
        uint32_t mode;
        // When this is false the remaining members are fillers and are not compared.
        bool accepted;
        Loops loops;
        uint8_t code, source, torqueOffset, velocityOffset;
        int8_t modeOfOperation;
    };
    const Middle rows[] = {
        {1, true, Loops::Velocity, 0, 0, 0, 0, 0},
        {7, true, Loops::PositionAndVelocity, 0, 0, 0, 0, 0},
        {8, true, Loops::Torque, 2, 0, 0, 0, 4},
        {12, true, Loops::PositionAroundTorque, 2, 0, 0, 0, 0},
        {13, true, Loops::PositionAndVelocity, 2, 0, 0, 0, 1},
        {16, false, {}, 0, 0, 0, 0, 0},
        {20, true, Loops::PositionAroundTorque, 0, 19, 0, 0, 7},
        {21, true, Loops::PositionAndVelocityBit4Cleared, 0, 19, 0, 0, 7},
        {39, true, Loops::PositionAndVelocity, 4, 0, 0, 0, 0},
        {72, true, Loops::Torque, 3, 0, 0, 0, 0},
        {79, true, Loops::PositionAndVelocity, 3, 0, 0, 0, 1},
        {134, false, {}, 0, 0, 0, 0, 0},
        {266, true, Loops::Torque, 10, 0, 0, 0, 0},
        {267, false, {}, 0, 0, 0, 0, 0},
        {325, false, {}, 0, 0, 0, 0, 0},
        {326, true, Loops::PositionAroundTorque, 9, 0, 0, 0, 0},
        {513, true, Loops::Velocity, 16, 0, 0, 0, 0},
        {517, false, {}, 0, 0, 0, 0, 0},
        {519, true, Loops::PositionAroundTorque, 16, 0, 0, 0, 0},
        {711, true, Loops::PositionAroundTorque, 23, 0, 0, 0, 0},
        {903, true, Loops::PositionAroundTorque, 30, 0, 0, 0, 0},
        {1025, true, Loops::Velocity, 0, 28, 36, 37, 9},
        {1026, true, Loops::Torque, 0, 28, 36, 0, 10},
        {1029, true, Loops::PositionAndVelocityBit4Cleared, 0, 28, 36, 37, 8},
        {1028, false, {}, 0, 0, 0, 0, 0},
        // One value of every further band.
        {65, true, Loops::Velocity, 1, 0, 0, 0, 0},
        {101, true, Loops::PositionAndVelocity, 5, 0, 0, 0, 0},
        {135, true, Loops::PositionAndVelocity, 6, 0, 0, 0, 0},
        {197, true, Loops::PositionAndVelocity, 7, 0, 0, 0, 0},
        {259, true, Loops::Velocity, 8, 0, 0, 0, 0},
        {294, true, Loops::PositionAroundTorque, 12, 0, 0, 0, 0},
        {330, true, Loops::Torque, 11, 0, 0, 0, 0},
        {357, true, Loops::PositionAndVelocity, 13, 0, 0, 0, 0},
        {522, true, Loops::Torque, 18, 0, 0, 0, 0},
        {525, false, {}, 0, 0, 0, 0, 0},
        {548, true, Loops::PositionAroundTorque, 20, 0, 0, 0, 0},
        {579, true, Loops::Velocity, 17, 0, 0, 0, 0},
        {615, true, Loops::PositionAroundTorque, 21, 0, 0, 0, 0},
        {644, true, Loops::PositionAroundTorque, 23, 0, 0, 0, 0},
        {706, true, Loops::Torque, 23, 0, 0, 0, 0},
        {775, true, Loops::PositionAroundTorque, 24, 0, 0, 0, 0},
        {782, true, Loops::PositionAroundTorque, 26, 0, 0, 0, 0},
        {833, true, Loops::Velocity, 25, 0, 0, 0, 0},
        {846, true, Loops::PositionAroundTorque, 27, 0, 0, 0, 0},
        {897, true, Loops::Velocity, 30, 0, 0, 0, 0},
    };
    for (const Middle& m : rows) {
        SCOPED_TRACE(m.mode);
        const auto row = CDriveModeTables::FindMiddleRow(m.mode);
        // Fatal on a mismatch, as the lines below read through the optional, which is allowed only
        // when it holds a row.
        ASSERT_EQ(row.has_value(), m.accepted);
        if (!row)
            continue;
        EXPECT_EQ(row->loops, m.loops);
        EXPECT_EQ(row->code, m.code);
        EXPECT_EQ(row->commandSource, m.source);
        EXPECT_EQ(row->torqueOffset, m.torqueOffset);
        EXPECT_EQ(row->velocityOffset, m.velocityOffset);
        EXPECT_EQ(row->modeOfOperation, m.modeOfOperation);
    }

    // The loop word keeps bits 0-3, 5 and 14-15; bit 4 only for position
    // and velocity.
    EXPECT_EQ(CDriveModeTables::LoopWord(0xFFFF, Loops::Torque), 0xC02Fu);
    // Of 0xFFFF the kept bits 0-3, 5 and 14-15 leave 0xC02F. Velocity adds bit 6 to that, giving
    // 0xC06F, while torque alone adds nothing.
    EXPECT_EQ(CDriveModeTables::LoopWord(0xFFFF, Loops::Velocity), 0xC06Fu);
    // Starting from 0 shows that the loop bits are set by the function and not taken over from the
    // old word: position brings its own bit 7.
    EXPECT_EQ(CDriveModeTables::LoopWord(0x0000, Loops::PositionAroundTorque), 0x0080u);
    // Both loop bits and bit 4 come on top: 0xC02F + 0xC0 + 0x10 = 0xC0FF. The variant below lacks
    // only the 0x10.
    EXPECT_EQ(CDriveModeTables::LoopWord(0xFFFF, Loops::PositionAndVelocity), 0xC0FFu);
    EXPECT_EQ(CDriveModeTables::LoopWord(0xFFFF, Loops::PositionAndVelocityBit4Cleared), 0xC0EFu);

    // A marker that is distinct from source 0 in the rows below; it stands in the fourth place of
    // rows 37 and 102.
    const int16_t K = CDriveModeTables::kKeep;
    struct Oldest {
        uint32_t mode;
        bool accepted;
        int16_t sources[6];
        int8_t modeOfOperation;
    };
    // Rows 13 and 21 share their first two sources and differ in the third, 5 against 19, which
    // goes with mode of operation 1 against 7.
    const Oldest oldest[] = {
        {2, true, {0, 0, 0, 0, 0, 0}, 0},
        {13, true, {3, 6, 5, 0, 0, 0}, 1},
        {21, true, {3, 6, 19, 0, 0, 0}, 7},
        {37, true, {3, 6, 32, K, 0, 0}, 0},
        {66, true, {33, 0, 0, 0, 0, 0}, 0},
        {102, true, {6, 0, 5, K, 33, 0}, 0},
        {16, false, {}, 0},
        {104, false, {}, 0},
    };
    for (const Oldest& o : oldest) {
        SCOPED_TRACE(o.mode);
        const auto row = CDriveModeTables::FindOldestRow(o.mode);
        ASSERT_EQ(row.has_value(), o.accepted);
        if (!row)
            continue;
        // The length comes from the expected array, so all six places are compared, the zeros at
        // the end included.
        EXPECT_TRUE(std::equal(std::begin(o.sources), std::end(o.sources), std::begin(row->sources)));
        EXPECT_EQ(row->modeOfOperation, o.modeOfOperation);
    }
}

}  // namespace
