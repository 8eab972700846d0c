// The motion engine's runs of a program image laid out by hand: a sequence
// that starts another, a jump over a move, a halt on the way, and a
// dynamic step that is no whole move.

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace engine_motion_test
}  // namespace
