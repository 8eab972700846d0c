// The motion engine's runs of a program image laid out by hand: a sequence
// that starts another, a jump over a move, a halt on the way, a dynamic
// step that is no whole move; waits that hold the run, tests that branch
// on what they read, set steps, the step the engine reports, a Home step.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "tools/drivesim/EngineMotion.h"

namespace {
namespace engine_motion_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::EngineMotion;

constexpr double kRate = 10000.0;  // motion samples a second
constexpr std::size_t kAreaWord = 75;

void PutWord(Bytes& image, std::size_t word, std::uint32_t value)
{
    if (image.size() < 2 * word + 2)
        image.resize(2 * word + 2, 0);
    image[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
    image[2 * word + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// A Move record: one count a sample, ramps of a hundredth of that a sample.
std::vector<std::uint32_t> MoveRecord(bool relative, std::int32_t counts)
{
    const auto raw = static_cast<std::uint32_t>(counts);
    const std::uint32_t ramp = 1342177;  // 2^27 / 100
    // Header, flags, option, dwell; the counts; the velocity (2^32: one
    // count a sample); acceleration, deceleration; the jerk word.
    std::vector<std::uint32_t> record = {EngineMotion::kMoveCode, relative ? 0x18u : 0x08u, 0, 0};
    for (const std::uint32_t word :
         {raw & 0xFFFF, raw >> 16, 0u, 0u, 1u, 0u, ramp & 0xFFFF, ramp >> 16, ramp & 0xFFFF, ramp >> 16, 0u, 0x1000u})
        record.push_back(word);
    return record;
}

std::vector<std::uint32_t> FlowRecord(unsigned operation, unsigned reference)
{
    return {EngineMotion::kFlowCode, operation | reference << 7};
}

// The record's header with step number `step`.
std::vector<std::uint32_t> Numbered(std::vector<std::uint32_t> record, unsigned step)
{
    record[0] |= step << 8;
    return record;
}

// A timed wait (outcome 4, continue).
std::vector<std::uint32_t> WaitTimeRecord(std::uint32_t milliseconds)
{
    return {0x50, 4, 0, 0, milliseconds & 0xFFFF, milliseconds >> 16};
}

// A wait for the masked bits of `set` to be set (compare 0), with a
// time-out (0: none) and its outcome and reference.
std::vector<std::uint32_t> BitWaitRecord(unsigned set, std::uint16_t mask, std::uint16_t timeout = 0,
                                         unsigned outcome = 1, unsigned reference = 0)
{
    return {0x52, outcome | (timeout == 0 ? 0x08u : 0u), timeout, reference | set << 10, mask, 0};
}

// A test of the masked bits of `set` (compare kind 0: set, 1: clear) with
// its outcome (3: jump to the word offset `reference`).
std::vector<std::uint32_t> BitTestRecord(unsigned set, std::uint16_t mask, unsigned kind, unsigned outcome,
                                         unsigned reference)
{
    return {0x53, outcome | kind << 11, 0, reference | set << 10, mask, 0};
}

// A wait for register `r` (1 the position measured) to compare (kind) with
// `value`, without a time-out.
std::vector<std::uint32_t> ValueWaitRecord(unsigned r, unsigned kind, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    return {0x50, 1 | 0x08u | kind << 11, 0, r << 10, raw & 0xFFFF, raw >> 16};
}

// Sets (operation 1) or clears (2) the masked bits of set 0 (the outputs)
// or 1 (the logic bits).
std::vector<std::uint32_t> SetBitsRecord(unsigned set, unsigned operation, std::uint16_t mask)
{
    return {0x33, set | operation << 6, mask, 0};
}

// A program image whose area 1 holds the sequences (each a list of record
// words).
Bytes Image(const std::vector<std::vector<std::uint32_t>>& sequences)
{
    std::vector<std::uint32_t> area = {1, static_cast<std::uint32_t>(sequences.size())};
    std::size_t at = 2 + 2 * sequences.size();
    for (const auto& sequence : sequences) {
        area.push_back(static_cast<std::uint32_t>(at));
        area.push_back(static_cast<std::uint32_t>(sequence.size()));
        at += sequence.size();
    }
    for (const auto& sequence : sequences)
        area.insert(area.end(), sequence.begin(), sequence.end());
    Bytes image(2 * kAreaWord, 0);
    PutWord(image, 64, kAreaWord);  // area 0: empty
    PutWord(image, 68, kAreaWord);  // area 1
    PutWord(image, 70, static_cast<std::uint32_t>(area.size()));
    for (std::size_t i = 0; i < area.size(); ++i)
        PutWord(image, kAreaWord + i, area[i]);
    return image;
}

std::vector<std::uint32_t> Join(std::vector<std::uint32_t> first, const std::vector<std::uint32_t>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Runs the engine until its run ends; the samples it took.
int RunOut(EngineMotion& engine, int limit = 1000000)
{
    int samples = 0;
    while (engine.Running() && samples < limit) {
        engine.Step(1.0 / kRate);
        ++samples;
    }
    return samples;
}

TEST(EngineMotion, ASequenceRunsItsMovesAndTheSequenceItStarts)
{
    // Sequence 0: to 1000, then start sequence 1; sequence 1: 500 on, end,
    // and a move behind the end that never runs.
    const Bytes image = Image({Join(MoveRecord(false, 1000), FlowRecord(2, 1)),
                               Join(Join(MoveRecord(true, 500), FlowRecord(1, 0x1FF)), MoveRecord(true, 9000))});
    EngineMotion engine;
    ASSERT_TRUE(engine.StartSequence(image, 1, 0, 0.0, kRate));
    const int samples = RunOut(engine);
    EXPECT_FALSE(engine.Running());
    EXPECT_DOUBLE_EQ(engine.Command(), 1500.0);
    // At one count a sample, no quicker than the distance.
    EXPECT_GT(samples, 1500);

    // A sequence the area does not hold, or an area without sequences.
    EXPECT_FALSE(engine.StartSequence(image, 1, 2, 0.0, kRate));
    EXPECT_FALSE(engine.StartSequence(image, 0, 0, 0.0, kRate));
    EXPECT_FALSE(engine.Running());
}

TEST(EngineMotion, AJumpSkipsToTheRecordAtItsOffsetAndAHaltStopsShortOfTheTarget)
{
    // A jump over the first move (at word 2) to the second (at word 18).
    const Bytes jump = Image({Join(Join(FlowRecord(3, 18), MoveRecord(false, 7000)), MoveRecord(false, -2000))});
    EngineMotion engine;
    ASSERT_TRUE(engine.StartSequence(jump, 1, 0, 100.0, kRate));
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), -2000.0);

    const Bytes far = Image({MoveRecord(true, 1000000)});
    ASSERT_TRUE(engine.StartSequence(far, 1, 0, 0.0, kRate));
    for (int i = 0; i < 500; ++i)
        engine.Step(1.0 / kRate);
    ASSERT_TRUE(engine.Moving());
    const double halted = engine.Command();
    engine.Halt();
    RunOut(engine);
    EXPECT_FALSE(engine.Running());
    EXPECT_GT(engine.Command(), halted);
    EXPECT_LT(engine.Command(), 10000.0);
}

TEST(EngineMotion, ADynamicStepRunsOnlyAWholeMove)
{
    Bytes block(56, 0);
    const std::vector<std::uint32_t> move = MoveRecord(true, -300);
    for (std::size_t i = 0; i < move.size(); ++i)
        PutWord(block, i, move[i]);
    EngineMotion engine;
    ASSERT_TRUE(engine.StartDynamic(block, 50.0, kRate));
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), -250.0);

    // No speed: nothing runs, and the command stays.
    PutWord(block, 8, 0);
    EXPECT_FALSE(engine.StartDynamic(block, 0.0, kRate));
    EXPECT_FALSE(engine.Running());
    EXPECT_DOUBLE_EQ(engine.Command(), -250.0);
}

// A single move (a CANopen master's set-point) started while a program
// waits replaces the program: the move runs alone and the run then ends.
TEST(EngineMotion, AMoveStartedWhileAProgramWaitsRunsAloneAndTheRunEnds)
{
    EngineMotion engine;
    engine.SetSignals({0, 0, 0});
    ASSERT_TRUE(engine.StartSequence(Image({Join(BitWaitRecord(0, 0x02), MoveRecord(true, 300))}), 1, 0, 0.0, kRate));
    engine.Step(1.0 / kRate);
    ASSERT_TRUE(engine.Running());
    ASSERT_FALSE(engine.Moving());
    EngineMotion::Move move;
    move.counts = 100.0;
    move.velocity = kRate;  // a count a sample
    move.acceleration = move.deceleration = 0.01 * kRate * kRate;
    ASSERT_TRUE(engine.StartMove(move, 0.0, kRate));
    EXPECT_LT(RunOut(engine, 100000), 100000);
    EXPECT_FALSE(engine.Running());
    EXPECT_DOUBLE_EQ(engine.Command(), 100.0);
    EXPECT_EQ(engine.Executing(), std::nullopt);
}

TEST(EngineMotion, ATimedWaitHoldsTheRunItsTimeAndTheEngineReportsTheStepItRuns)
{
    // Step 0 a label (no record), 1: 100 on, 2: wait 250 ms, 3: 100 back.
    const Bytes image = Image({Join(Join(Numbered(MoveRecord(true, 100), 1), Numbered(WaitTimeRecord(250), 2)),
                                    Numbered(MoveRecord(true, -100), 3))});
    EngineMotion engine;
    ASSERT_TRUE(engine.StartSequence(image, 1, 0, 0.0, kRate));
    EXPECT_EQ(engine.Executing(), (std::pair{0, 1}));
    int samples = 0;
    while (engine.Moving() && samples < 100000) {
        engine.Step(1.0 / kRate);
        ++samples;
    }
    // At its target, waiting: 2500 samples of 0.1 ms (and the one that
    // takes the wait), no move.
    int held = 0;
    do {
        EXPECT_DOUBLE_EQ(engine.Step(1.0 / kRate), 100.0);
        ++held;
        if (!engine.Moving())
            EXPECT_EQ(engine.Executing(), (std::pair{0, 2}));
    } while (engine.Running() && !engine.Moving() && held < 100000);
    EXPECT_NEAR(held, 2501, 2);
    EXPECT_EQ(engine.Executing(), (std::pair{0, 3}));
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), 0.0);
    EXPECT_EQ(engine.Executing(), std::nullopt);
}

TEST(EngineMotion, ATestBranchesOnTheInputItReads)
{
    // If input 3 is set, jump over the move to 500 (at word 6) to the move
    // to -500 (at word 24); else the move to 500, then the end.
    const std::vector<std::uint32_t> sequence =
        Join(Join(Join(BitTestRecord(0, 0x08, 0, 3, 24), MoveRecord(false, 500)), FlowRecord(1, 0x1FF)),
             MoveRecord(false, -500));
    ASSERT_EQ(sequence.size(), 40u);
    for (const auto& [inputs, ends] : {std::pair<std::uint16_t, double>{0x08, -500.0}, {0x00, 500.0}, {0x17, 500.0}}) {
        EngineMotion engine;
        engine.SetSignals({inputs, 0, 0});
        ASSERT_TRUE(engine.StartSequence(Image({sequence}), 1, 0, 0.0, kRate));
        RunOut(engine);
        EXPECT_DOUBLE_EQ(engine.Command(), ends) << inputs;
        EXPECT_FALSE(engine.Faulted());
    }
    // A test whose outcome is an error ends the run faulted.
    EngineMotion engine;
    engine.SetSignals({0, 0, 0});
    ASSERT_TRUE(
        engine.StartSequence(Image({Join(BitTestRecord(0, 0x08, 1, 0, 0), MoveRecord(false, 500))}), 1, 0, 0.0, kRate));
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(engine.Faulted());
}

TEST(EngineMotion, SetStepsSetTheOutputsAndLogicBitsAndWaitsWaitForThem)
{
    // Set output 2, clear output 0, set logic bit 5; wait for user bit 5
    // (the logic bits) and for input 1, then 300 on.
    const Bytes image = Image(
        {Join(Join(Join(Join(Join(SetBitsRecord(0, 1, 0x04), SetBitsRecord(0, 2, 0x01)), SetBitsRecord(1, 1, 0x20)),
                        BitWaitRecord(2, 0x20)),
                   BitWaitRecord(0, 0x02)),
              MoveRecord(true, 300))});
    EngineMotion engine;
    std::map<std::uint16_t, Bytes> images = {
        {0x23, {0, 0}}, {0x24, {0x01, 0x80}}, {0x02, Bytes(14, 0)}, {0x01, Bytes(4, 0)}};
    engine.Exchange(images);
    ASSERT_TRUE(engine.StartSequence(image, 1, 0, 0.0, kRate));
    // Waiting for input 1: the outputs and the logic bits are set.
    for (int i = 0; i < 100; ++i)
        engine.Step(1.0 / kRate);
    EXPECT_TRUE(engine.Running());
    EXPECT_FALSE(engine.Moving());
    EXPECT_EQ(engine.LogicBits(), 0x20);
    engine.Exchange(images);
    EXPECT_EQ(images[0x24], (Bytes{0x04, 0x80}));
    // The input comes: the move runs.
    images[0x23] = {0x02, 0};
    engine.Exchange(images);
    engine.Step(1.0 / kRate);
    EXPECT_TRUE(engine.Moving());
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), 300.0);
}

TEST(EngineMotion, WaitsForAValueOrAnEventAndTimeOutToTheirOutcome)
{
    // Wait until the position measured reaches 40 or more.
    EngineMotion engine;
    ASSERT_TRUE(engine.StartSequence(Image({Join(ValueWaitRecord(1, 2, 40), MoveRecord(true, 10))}), 1, 0, 0.0, kRate));
    engine.SetMeasured(39.0);
    for (int i = 0; i < 50; ++i)
        engine.Step(1.0 / kRate);
    EXPECT_FALSE(engine.Moving());
    engine.SetMeasured(40.0);
    engine.Step(1.0 / kRate);
    EXPECT_TRUE(engine.Moving());

    // Wait for "Zero Velocity" (event 16, the event table's bit 5) for at
    // most 20 ms, then jump to the move at word 24; the move after the
    // wait is not run.
    const std::vector<std::uint32_t> timed =
        Join(Join(Join(BitWaitRecord(3, 0x20, 20, 3, 24), MoveRecord(false, 700)), FlowRecord(1, 0x1FF)),
             MoveRecord(false, -700));
    ASSERT_TRUE(engine.StartSequence(Image({timed}), 1, 0, 0.0, kRate));
    for (int i = 0; i < 199; ++i)
        engine.Step(1.0 / kRate);
    EXPECT_FALSE(engine.Moving());
    engine.Step(1.0 / kRate);
    engine.Step(1.0 / kRate);
    EXPECT_TRUE(engine.Moving());
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), -700.0);
    // With the event present it goes on at once.
    engine.SetSignals({0, 0, 0x20});
    ASSERT_TRUE(engine.StartSequence(Image({timed}), 1, 0, 0.0, kRate));
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), 700.0);
}

TEST(EngineMotion, AHomeStepWaitsForTheDrivesHomingAndGoesOnFromItsPosition)
{
    const Bytes image = Image({Join(Join(MoveRecord(true, 100), {EngineMotion::kHomeCode, 0}), MoveRecord(true, 50))});
    EngineMotion engine;
    ASSERT_TRUE(engine.StartSequence(image, 1, 0, 0.0, kRate));
    for (int i = 0; i < 100000 && !engine.Homing(); ++i)
        engine.Step(1.0 / kRate);
    ASSERT_TRUE(engine.Homing());
    EXPECT_DOUBLE_EQ(engine.Step(1.0 / kRate), 100.0);
    EXPECT_TRUE(engine.Homing());
    engine.Homed(-1000.0);
    RunOut(engine);
    EXPECT_DOUBLE_EQ(engine.Command(), -950.0);

    // The dynamic Home step.
    Bytes block(56, 0);
    block[0] = EngineMotion::kHomeCode;
    ASSERT_TRUE(engine.StartDynamic(block, 5.0, kRate));
    EXPECT_TRUE(engine.Homing());
    engine.Homed(0.0);
    RunOut(engine);
    EXPECT_FALSE(engine.Running());
}

}  // namespace engine_motion_test
}  // namespace
