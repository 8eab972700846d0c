// The step codec and the motion-program image against the model's fake
// storage areas: record words, conversions and decoding rules; the image's
// layout, header checks, CRC, offsets; corrupted images; programs that
// cannot be written; a whole program there and back.

#include "ProgramCases.h"
#include "fakes/FakeDataRequester.h"

#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/motion/InvalidStep.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/StepCodec.h"
#include "app/model/motion/Stop.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/motion/StorageRecordSet.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace qvx_drive;
using namespace programcases;
using Words = std::vector<uint16_t>;

// The CRC the drive's tools compute (crc_hqx with start value 0), bit by bit.
uint16_t ReferenceCrc(const std::vector<uint8_t>& bytes)
{
    // The register starts at zero, takes each byte from its top bit down, and has no final
    // inversion. It is held in 32 bits, so the mask after each shift is what keeps it to 16.
    uint32_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            // The message bit is combined with bit 15 before the shift, because the shift pushes
            // that bit out. The polynomial 0x1021 goes in only when the two bits differ.
            const bool top = ((crc >> 15) & 1) != (((byte >> bit) & 1) != 0);
            crc = (crc << 1) & 0xFFFF;
            if (top)
                crc ^= 0x1021;
        }
    }
    return static_cast<uint16_t>(crc);
}

// Reads words low byte first, starting at byte from and stopping after count words or at the end
// of the data. An odd last byte is dropped, and a start at or past the end gives an empty result.
// The bound is written as at + 1 < size so that nothing is subtracted from an unsigned size that
// may be zero.
Words ToWords(const std::vector<uint8_t>& bytes, std::size_t from = 0, std::size_t count = SIZE_MAX)
{
    Words words;
    for (std::size_t at = from; at + 1 < bytes.size() && words.size() < count; at += 2)
        words.push_back(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8));
    return words;
}

// Takes ownership of the action and returns the base type, so that the row builders below can
// share one std::function signature with those that return a MoveStep.
std::unique_ptr<Step> ActionStepOf(std::unique_ptr<Action> action)
{
    return std::make_unique<ActionStep>(std::move(action));
}

// ---- Step codec ------------------------------------------------------------

class StepCodecTest : public ::testing::Test {
protected:
    // Gives the codec a fixed context: a record set for texts, the scale pair {1, 4000} behind the
    // expected dynamics words, and area 1, sequence 3. Tests that need another area or scale
    // change it on the codec afterwards.
    void SetUp() override
    {
        codec.SetTexts(&texts);
        codec.SetScales({1.0, 4000.0});
        codec.SetArea(1);
        codec.SetSequence(3);
    }
    // Sizes the body from the step's own record code and fills it with 0xEE first. A byte the
    // codec leaves unwritten then shows as 0xEE in the comparison and cannot pass for an expected
    // zero.
    Words Encode(const Step& step, uint32_t reference = 0, bool* ok = nullptr)
    {
        const uint8_t code = GetRecordCode(&step);
        std::vector<uint8_t> body(2 * GetRecordBodyWords(code), 0xEE);
        const bool done = codec.Encode(code, step, 1, reference, body);
        if (ok)
            *ok = done;
        return ToWords(body);
    }
    // Splits each word low byte first, the reverse of ToWords. The body is just as long as the
    // words given, which lets a test hand over one that is too short for its code.
    StepCodec::Decoded Decode(uint8_t code, const Words& words)
    {
        std::vector<uint8_t> body;
        for (uint16_t w : words) {
            body.push_back(static_cast<uint8_t>(w & 0xFF));
            body.push_back(static_cast<uint8_t>(w >> 8));
        }
        return codec.Decode(code, body, 1);
    }

    // The codec is given a pointer to this set, so it is declared first and is destroyed after the
    // codec.
    qvx_sam::StorageRecordSet texts;
    StepCodec codec;
};

// Velocity 100, acceleration 1000, deceleration 500 at S = 1, R = 4000.
const Words kDynamics = {0x6666, 0x0666, 0, 0, 0x1EB8, 0x0005, 0x8F5C, 0x0002, 0x0000, 0x1000};

// Takes head by value, so the joined copy leaves the shared dynamics constant untouched for the
// next row.
Words Join(Words head, const Words& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Both directions are held against the same literal words. Decoding starts from the expected words
// and not from the encoder's output, so an error made alike in both directions cannot cancel out.
TEST_F(StepCodecTest, EveryRecordCodeWritesItsWordsAndReadsBackAnEqualStep)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<Step>()> make;
        uint32_t reference;
        Words words;
    };
    // Fields of 32 bits stand low word first. In the dynamics, velocity 100 at rate 4000 is 2^32 *
    // 100 / 4000 = 107374182.4, cut to 0x06666666 and written as 0x6666, 0x0666. The acceleration
    // field 0x00051EB8 is 335544, which agrees with 2^27 divided by the 400 cycles that 0.1 s of
    // ramp lasts. Half the rate of change, 500, gives half the value, 0x00028F5C.
    const Row rows[] = {
        {"home", [] { return ActionStepOf(std::make_unique<Home>()); }, 0, {0}},
        {"move",
         [] {
             auto index = std::make_unique<AbsoluteIndex>(0xFFFF);
             SetDynamics(*index, 100.0, 1000.0, 500.0);
             index->SetPosition(2000.0);
             // Dwell is given in seconds and stored in milliseconds, so 0.25 becomes 250 in the
             // third body word, ahead of the position.
             index->SetDwell(0.25);
             auto step = std::make_unique<MoveStep>();
             step->SetMove(std::move(index));
             return step;
         },
         0, Join({0x0008, 0, 250, 2000, 0}, kDynamics)},
        {"relative move",
         [] {
             auto index = std::make_unique<RelativeIndex>(0xFFFF);
             SetDynamics(*index, 100.0, 1000.0, 500.0);
             // A negative distance is stored in two's complement: -3 is 0xFFFFFFFD, hence the
             // words 0xFFFD, 0xFFFF. The option 7 takes the second word, which is zero for the
             // absolute move.
             index->SetDistance(-3.0);
             index->SetRelativeOption(7);
             auto step = std::make_unique<MoveStep>();
             step->SetMove(std::move(index));
             return step;
         },
         0, Join({0x0018, 7, 0, 0xFFFD, 0xFFFF}, kDynamics)},
        {"register dyadic",
         [] {
             // All of this step fits in one word: register 2 in the lowest bits, flag 0 at bit 5,
             // kind 3 from bit 7 and operand 4 from bit 10, with bit 15 set as well. Together that
             // is 0x91A2.
             auto a = std::make_unique<RegDyadic>();
             a->SetRegister(2);
             auto op = std::make_unique<DataModify>();
             op->SetKind(3);
             op->SetFlag(0, true);
             a->SetOperator(std::move(op));
             a->SelectOperandB(4);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(2 | 1 << 5 | 3 << 7 | 4 << 10 | 1 << 15)}},
        {"register unary",
         [] {
             // Flag 1 sits at bit 6, next to flag 0 at bit 5. The value -5 follows as a signed
             // 32-bit number, 0xFFFFFFFB, with its low word first.
             auto a = std::make_unique<RegUnary>();
             a->SetRegister(1);
             auto op = std::make_unique<DataModify>();
             op->SetKind(0);
             op->SetFlag(1, true);
             a->SetOperator(std::move(op));
             a->SetValue(-5);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(1 | 1 << 6), 0xFFFB, 0xFFFF}},
        {"bit set dyadic",
         [] {
             // The kind starts at bit 6 here, one bit lower than in the register records, so the
             // two modify layouts cannot share a shift.
             auto a = std::make_unique<BitSetDyadic>();
             a->SetBitSet(3);
             auto op = std::make_unique<BitSetModify>();
             op->SetKind(2);
             op->SetFlag(0, true);
             a->SetOperator(std::move(op));
             a->SetOperandA(1);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(3 | 1 << 5 | 2 << 6 | 1 << 10)}},
        {"bit set unary",
         [] {
             auto a = std::make_unique<BitSetUnary>();
             a->SetBitSet(2);
             auto op = std::make_unique<BitSetModify>();
             op->SetKind(1);
             a->SetOperator(std::move(op));
             a->SetMask(0x00F0);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(2 | 1 << 6), 0x00F0, 0}},
        {"parameter select",
         [] {
             auto a = std::make_unique<ParamSelect>();
             a->SetParameterSet(1);
             a->SetFlag(true);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(1 | 1 << 4)}},
        {"modify dynamics",
         [] {
             auto a = std::make_unique<ModifyDynamics>();
             a->SetFlag(true);
             a->SetVelocity(100.0);
             a->SetAcceleration(1000.0);
             a->SetDeceleration(500.0);
             return ActionStepOf(std::move(a));
         },
         0, Join({0x0010}, kDynamics)},
        {"wait time",
         [] {
             // A plain wait has its time in the value words, 1.5 s as 1500, and leaves the second
             // word at zero. The register wait below uses that second word for its timeout.
             auto a = std::make_unique<WaitTime>();
             a->SetTimeout(1.5);
             return ActionStepOf(std::move(a));
         },
         0,
         {1, 0, 0, 1500, 0}},
        {"register wait",
         [] {
             // The outcome gives the low bits 4, the comparison kind 3 starts at bit 11, and the
             // timeout of 2 s is 2000 in the second word. Register 1 stands from bit 10 of the
             // third word, and the value 12 fills the last two.
             auto a = std::make_unique<RegisterWait>();
             a->SetRegister(1);
             a->SetOutcome(qvx_drive::Test::kContinue);
             a->SetTimeout(2.0);
             auto c = std::make_unique<DataCompare>();
             c->SetKind(3);
             a->SetComparison(std::move(c));
             a->SetValue(12.0);
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(4 | 3 << 11), 2000, 1 << 10, 12, 0}},
        {"register test",
         [] {
             auto a = std::make_unique<RegisterTest>();
             a->SetSourceA(2);
             a->SetValue(77);
             auto c = std::make_unique<DataCompare>();
             c->SetKind(5);
             a->SetComparison(std::move(c));
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(1 | 5 << 11), 0, 2 << 10, 77, 0}},
        {"test next",
         [] {
             // The operand shares the place where the register wait has its register, from bit 10
             // of the third word. Bit 5 of the first word tells this record from a register test,
             // since both go through the same kind of layout.
             auto a = std::make_unique<TestNext>();
             a->SetOperand(4);
             a->SetValue(9);
             auto c = std::make_unique<DataCompare>();
             c->SetKind(2);
             a->SetComparison(std::move(c));
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(3 | 1 << 5 | 2 << 11), 0, 4 << 10, 9, 0}},
        {"bit set wait",
         [] {
             // The two words that hold one 32-bit value in a register wait hold two separate
             // 16-bit fields here, first the mask 3 and then the pattern 1.
             auto a = std::make_unique<BitSetWait>();
             a->SetBitSet(2);
             a->SetMask(0x0003);
             a->SetPattern(0x0001);
             auto c = std::make_unique<BitSetCompare>();
             c->SetKind(2);
             a->SetOperator(std::move(c));
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(1 | 1 << 3 | 2 << 11), 0, 2 << 10, 3, 1}},
        {"bit set test",
         [] {
             // The kError outcome adds no bits to the first word. What remains there is bit 4 and
             // the comparison kind 1 from bit 11.
             auto a = std::make_unique<BitSetTest>();
             a->SetSourceB(1);
             a->SetMask(0x8001);
             a->SetPattern(0x8000);
             a->SetOutcome(qvx_drive::Test::kError);
             auto c = std::make_unique<BitSetCompare>();
             c->SetKind(1);
             a->SetOperator(std::move(c));
             return ActionStepOf(std::move(a));
         },
         0,
         {static_cast<uint16_t>(1 << 4 | 1 << 11), 0, 1 << 10, 0x8001, 0x8000}},
        {"sequence end", [] { return ActionStepOf(std::make_unique<SeqEnd>()); }, 0, {0xFF81}},
        {"sequence halt", [] { return ActionStepOf(std::make_unique<SeqHalt>()); }, 0, {0xFF80}},
        {"sequence start", [] { return ActionStepOf(std::make_unique<SeqStart>()); }, 5, {2 | 5 << 7}},
        {"jump", [] { return ActionStepOf(std::make_unique<StepJump>()); }, 18, {3 | 18 << 7}},
    };
    // In the flow records the operation takes the low 7 bits and the reference the 9 bits above.
    // Jump to 18 is 3 | 18 << 7, while end and halt carry 511 there, which gives 0xFF81 and
    // 0xFF80.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Step> step = row.make();
        bool ok = false;
        EXPECT_EQ(Encode(*step, row.reference, &ok), row.words);
        EXPECT_TRUE(ok);
        // The codec does not resolve a target: it returns the number as reference beside the step.
        // The start and jump steps are built without a target, so they still compare equal after
        // decoding.
        StepCodec::Decoded decoded = Decode(GetRecordCode(step.get()), row.words);
        ASSERT_NE(decoded.step, nullptr);
        EXPECT_TRUE(decoded.step->Equals(*step));
        // Only the start and jump rows have a reference to give back. The other rows pass 0 merely
        // to fill the argument.
        if (row.reference != 0) {
            EXPECT_EQ(decoded.reference, row.reference);
        }
    }
}

TEST_F(StepCodecTest, PositionsRoundHalfAwayFromZeroAndTimesUpFromAHalfMillisecond)
{
    struct Row {
        double position;
        double dwell;
        int32_t counts;
        uint16_t milliseconds;
    };
    // The third row goes beyond both fields: 1e12 is held at INT32_MAX, and 1e9 seconds at 0xFFFF
    // milliseconds. A negative dwell becomes 0 and does not wrap to a large unsigned time.
    for (const Row& row : {Row{2.5, 0.0004, 3, 0}, Row{-2.5, 0.0005, -3, 1}, Row{1e12, 1e9, INT32_MAX, 0xFFFF},
                           Row{-1e12, -1.0, INT32_MIN, 0}}) {
        SCOPED_TRACE(row.position);
        auto index = std::make_unique<AbsoluteIndex>(1);
        SetDynamics(*index, 100.0, 1000.0, 500.0);
        index->SetPosition(row.position);
        index->SetDwell(row.dwell);
        MoveStep step;
        step.SetMove(std::move(index));
        const Words words = Encode(step);
        // The words are promoted to int before the shift, so a high word with its top bit set
        // lands in the sign bit. C++20, which std::span below already requires, defines that
        // shift. Thus 0xFFFD and 0xFFFF give -3.
        EXPECT_EQ(static_cast<int32_t>(words[3] | words[4] << 16), row.counts);
        EXPECT_EQ(words[2], row.milliseconds);
    }
}

TEST_F(StepCodecTest, ZeroScalesRatesAndVelocitiesWriteZeroAndHugeValuesSaturate)
{
    struct Row {
        double scale, rate, velocity, acceleration;
        Words dynamics;
    };
    // A zero rate or a zero velocity clears the acceleration too, since that field depends on the
    // ramp time in cycles. A zero scale clears the velocity but leaves the acceleration at
    // 0x00051EB8. In the last row the velocity stops at 0xFFFFFFFF, while the other two fields
    // stop at 0x7FFFFFFF.
    const Row rows[] = {
        {0.0, 4000.0, 100.0, 1000.0, {0, 0, 0, 0, 0x1EB8, 0x0005, 0x8F5C, 0x0002, 0, 0x1000}},
        {1.0, 0.0, 100.0, 1000.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1000}},
        {1.0, 4000.0, 0.0, 1000.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1000}},
        {1e-10, 1e-10, 1e10, 1e300, {0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF, 0xFFFF, 0x7FFF, 0, 0, 0, 0x1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.velocity);
        codec.SetScales({row.scale, row.rate});
        ActionStep step(std::make_unique<ModifyDynamics>());
        // The step owns the action, and this pointer is used only while the step lives. The static
        // cast holds because the action was made as a ModifyDynamics just above.
        auto* action = static_cast<ModifyDynamics*>(step.GetAction());
        action->SetVelocity(row.velocity);
        action->SetAcceleration(row.acceleration);
        action->SetDeceleration(500.0);
        const Words words = Encode(step);
        // The deceleration field follows the acceleration's rule; look at
        // velocity, acceleration and the jerk word.
        EXPECT_EQ(Words(words.begin() + 1, words.begin() + 7), Words(row.dynamics.begin(), row.dynamics.begin() + 6));
        // The flag word comes first in the body, so every dynamics word is shifted by one:
        // dynamics word 9 is body word 10.
        EXPECT_EQ(words[10], 0x1000);
    }
}

TEST_F(StepCodecTest, DecodingRules)
{
    // A register wait on register 0 reads back as a timed wait.
    StepCodec::Decoded decoded = Decode(kWaitRecord, {4 | 3 << 11, 2000, 0, 12, 0});
    // These are the words of the register wait row above with the third word zero in place of 1 <<
    // 10. The register number alone decides which class comes back, although a comparison kind is
    // still present in the first word.
    ASSERT_NE(decoded.step, nullptr);
    EXPECT_EQ(decoded.step->GetControlKind(), kWaitTimeKind);
    // Operator code 6 is a transition of kind 2.
    decoded = Decode(kBitSetWaitRecord, {1 | 1 << 3 | 6 << 11, 0, 2 << 10, 3, 0});
    ASSERT_NE(decoded.step, nullptr);
    // The record code fixes the types of the step and its action, so static casts do here. The
    // operator can be a comparison or a transition, which only a dynamic cast can tell apart.
    auto* wait = static_cast<BitSetWait*>(static_cast<ActionStep*>(decoded.step.get())->GetAction());
    auto* transition = dynamic_cast<BitSetTransition*>(wait->GetOperator());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetKind(), 2u);
    // Flow operation 5 is no step; an action that is not valid neither.
    EXPECT_EQ(Decode(kFlowRecord, {5}).step, nullptr);
    EXPECT_EQ(Decode(kRegUnaryRecord, {7, 0, 0}).step, nullptr);
    // A body shorter than the code's is not read.
    EXPECT_EQ(Decode(kWaitRecord, {1, 0}).step, nullptr);
}

TEST_F(StepCodecTest, AReferenceThatDoesNotFitItsFieldIsRefused)
{
    // For a jump the field has 9 bits, and its highest value 511 stands for no target, so 510 is
    // the last usable offset. A wait's target shares a word with the register number that starts
    // at bit 10; the ten bits below it end at 1023, and 1022 is the last offset accepted.
    struct Row {
        std::function<std::unique_ptr<Step>()> make;
        uint32_t reference;
        bool ok;
    };
    auto jump = [] { return ActionStepOf(std::make_unique<StepJump>()); };
    auto wait = [] {
        auto a = std::make_unique<WaitTime>();
        a->SetTimeout(1.0);
        // The jump outcome is what gives a wait a target. With it the reference is an offset that
        // has to fit.
        a->SetOutcome(qvx_drive::Test::kJumpTo);
        return ActionStepOf(std::move(a));
    };
    for (const Row& row : {Row{jump, 510, true}, Row{jump, 511, false}, Row{jump, StepCodec::kTargetNotFound, true},
                           Row{wait, 1022, true}, Row{wait, 1023, false}, Row{wait, 4000, false}}) {
        SCOPED_TRACE(row.reference);
        // Starts as the opposite of the expected result, so the check cannot pass on a value that
        // was never set.
        bool ok = !row.ok;
        Encode(*row.make(), row.reference, &ok);
        EXPECT_EQ(ok, row.ok);
    }
}

TEST_F(StepCodecTest, TextsGoToTheRecordsOnlyWithStoreTextsOn)
{
    // A record planted beforehand. The count must stay at 1 while texts are off, which shows that
    // encoding neither adds records nor clears the set.
    qvx_sam::RecordQuery kept{2, 0, 0, 0};
    texts.PutItem(kept, {1, 2, 3});
    auto index = std::make_unique<AbsoluteIndex>(40);
    SetDynamics(*index, 100.0, 1000.0, 500.0);
    index->SetName("far");
    MoveStep referring;
    // The step only refers to the move, so index must outlive it. Declaring index first ensures
    // that.
    referring.SetMoveRef(index.get());
    auto home = std::make_unique<Home>();
    home->SetComment("note");
    ActionStep commented(std::move(home));

    codec.SetStoreTexts(false);
    Encode(referring);
    Encode(commented);
    // Area 0 holds the index moves, and number 3 lies within the range that ends at 31. Only the
    // switched-off texts keep this step from adding a record.
    codec.SetArea(0);
    MoveStep owning;
    owning.SetMove(std::make_unique<AbsoluteIndex>(3));
    Encode(owning);
    EXPECT_EQ(texts.Count(), 1u);

    // With store-texts on, an index above 31 still gets no reference record,
    // and the step reads back with a move of its own.
    codec.SetStoreTexts(true);
    codec.SetArea(1);
    // The referring step adds nothing because its number 40 is above 31, and the commented step
    // adds one record. That takes the count from 1 to 2.
    const Words words = Encode(referring);
    Encode(commented);
    EXPECT_EQ(texts.Count(), 2u);
    StepCodec::Decoded decoded = Decode(kMoveRecord, words);
    auto* step = dynamic_cast<MoveStep*>(decoded.step.get());
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->OwnsMove());
    EXPECT_EQ(decoded.reference, StepCodec::kNoReference);
    EXPECT_EQ(static_cast<AbsoluteIndex*>(step->GetMove())->GetVelocity(), 100.0);
}

// ---- Program image ---------------------------------------------------------

class ProgramImageTest : public ::testing::Test {
protected:
    // Resets first because the registries live longer than a test object, and a new adapter may
    // get the address of an earlier one. The storage areas are counted in bytes: area 2 takes the
    // program image and area 1 the dynamic step. A switching frequency of 8000 leads to the rate
    // 4000 that the expected dynamics assume.
    void SetUp() override
    {
        Reset();
        kv_drive::CreateStorageAreaMaps();
        adapter.storage.GetArea(0).size = 1024;
        adapter.storage.GetArea(1).size = 56;
        adapter.storage.GetArea(2).size = 4096;
        SetCapacities(4096, 1024);
        GetDriveModel(&adapter, 0)->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(8000.0);
    }
    // Runs while adapter still exists, so nothing in the registries is left holding the address of
    // a destroyed member.
    void TearDown() override { Reset(); }
    void Reset()
    {
        kv_drive::DestroyStorageAreaMaps();
        kv_drive::ReleaseTransferManager(nullptr);
        RemoveMotionCache(nullptr);
        ReleaseDriveModels(nullptr);
    }
    // The two limits have different units: the whole image is limited in bytes, one area in 16-bit
    // words. The tests set them before they make the image that is to obey them.
    void SetCapacities(int32_t imageBytes, int32_t areaWords)
    {
        DriveModel* model = GetDriveModel(&adapter, 0);
        model->GetControlBoard().GetBoard().SetResourceCount(0, imageBytes);
        model->GetMotion().GetMotionEngine().SetBoardValue18(areaWords);
    }
    // Looks the cache up again on each call. A reference kept from before RemoveMotionCache would
    // dangle, so tests that remove the cache call this again afterwards.
    MotionCache& Cache() { return *GetMotionCache(&adapter); }
    // Returned by reference, so that a test can inspect what was written and also plant bytes for
    // the next read.
    std::vector<uint8_t>& Drive() { return adapter.storage.GetArea(2).bytes; }
    qvx_sam::StorageRecordSet& Texts() { return kv_drive::GetStorageAreaImage(&adapter)->Records(); }
    // A fresh image, as the registry makes one.
    std::unique_ptr<ProgramImage> NewImage() { return std::make_unique<ProgramImage>(&adapter); }

    qvx_test::FakeDataRequester adapter;
};

TEST_F(ProgramImageTest, AnEmptyProgramIsTheBareHeaderWithItsCrc)
{
    auto image = NewImage();
    ASSERT_TRUE(image->WriteToDrive());
    // The bare header is 128 fixed bytes, two area entries of 8 bytes, 4 further bytes and the
    // 2-byte CRC, 150 in all.
    ASSERT_EQ(Drive().size(), 150u);
    EXPECT_EQ(std::string(Drive().begin(), Drive().begin() + 11), "Packed I1S1");
    EXPECT_EQ(ToWords(Drive(), 32, 4), (Words{1, 1, 1024, 2}));
    // An area entry is a 32-bit offset and a 32-bit size, both in words. Both areas are empty, so
    // each points at word 75, which is byte 150, right behind the header, with size 0.
    EXPECT_EQ(ToWords(Drive(), 128, 10), (Words{75, 0, 0, 0, 75, 0, 0, 0, 0, 0}));
    // crc_hqx(first 128 bytes, 0), high byte first.
    EXPECT_EQ(Drive()[148], 0x4E);
    EXPECT_EQ(Drive()[149], 0xAE);
    EXPECT_EQ(Cache().AreaCapacity(), 1024);
}

TEST_F(ProgramImageTest, TheStoredCrcCoversTheFirst128BytesAndEachAreasData)
{
    BuildProgram(Cache());
    auto image = NewImage();
    ASSERT_TRUE(image->WriteToDrive());
    const std::vector<uint8_t>& bytes = Drive();
    std::vector<uint8_t> covered(bytes.begin(), bytes.begin() + 128);
    for (std::size_t area = 0; area < 2; ++area) {
        // Entry word 0 is the area's offset and word 2 its size, each the low half of a 32-bit
        // field. Doubling turns words into bytes. The entries themselves, from byte 128 on, stay
        // outside the sum.
        const Words entry = ToWords(bytes, 128 + 8 * area, 4);
        covered.insert(covered.end(), bytes.begin() + 2 * entry[0], bytes.begin() + 2 * (entry[0] + entry[2]));
    }
    const uint16_t crc = ReferenceCrc(covered);
    EXPECT_EQ(bytes[148], crc >> 8);
    EXPECT_EQ(bytes[149], crc & 0xFF);
}

TEST_F(ProgramImageTest, Layouts)
{
    struct Row {
        const char* name;
        std::function<void(MotionCache&)> build;
        Words area1;  // from the area's first word
    };
    auto home = [] { return ActionStepOf(std::make_unique<Home>()); };
    // An area starts with the word 1 and the number of table entries, then an offset and a size
    // for each sequence. Sequence 5 alone still needs six entries, so its records start at word 2
    // + 6 * 2 = 14. A record's first word has the code in the low byte and the step number in the
    // high byte: 0x0310 is a Home as step 3.
    const Row rows[] = {
        {"only sequence 5",
         [&](MotionCache& c) { c.GetSequence(1, 5)->AppendStep(home()); },
         {1, 6, 14, 0, 14, 0, 14, 0, 14, 0, 14, 0, 14, 2, 0x0010, 0}},
        // A stop and a label take no words; the steps keep their numbers.
        {"stop and label",
         [&](MotionCache& c) {
             Sequence* s = c.GetSequence(1, 0);
             s->AppendStep(home());
             s->AppendStep(ActionStepOf(std::make_unique<Stop>()));
             auto label = std::make_unique<StepLabel>();
             label->SetLabelName("L");
             s->AppendStep(ActionStepOf(std::move(label)));
             s->AppendStep(home());
         },
         {1, 1, 4, 4, 0x0010, 0, 0x0310, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The cache is shared by the rows, so the program of the row before has to go first.
        Cache().ClearSequences();
        row.build(Cache());
        auto image = NewImage();
        ASSERT_TRUE(image->WriteToDrive());
        // Area 0 has no steps and takes no room, which puts area 1 directly behind the header at
        // byte 150.
        EXPECT_EQ(ToWords(Drive(), 150), row.area1);
    }
    // Read back, the gap the stop and the label leave is one label, which
    // finds the label's name.
    auto image = NewImage();
    // The drive still holds the image of the last row, so "stop and label" has to stay last in the
    // table.
    ASSERT_TRUE(image->ReadFromDrive());
    Sequence* s = Cache().GetArea(1)->FindSequence(0);
    ASSERT_NE(s, nullptr);
    // Four steps were written and three come back: the missing numbers 1 and 2 become one label
    // between the two Home steps.
    ASSERT_EQ(s->GetStepCount(), 3);
    auto* label = dynamic_cast<StepLabel*>(static_cast<ActionStep*>(s->GetStep(1))->GetAction());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelName(), "L");
}

TEST_F(ProgramImageTest, StepOffsetsAndAreaWords)
{
    Sequence* s = Cache().GetSequence(1, 2);
    // A move step without a move still counts as a full record of 16 words, one for the header and
    // 15 for the body.
    auto move = std::make_unique<MoveStep>();
    s->AppendStep(std::move(move));
    s->AppendStep(ActionStepOf(std::make_unique<Home>()));
    s->AppendStep(ActionStepOf(std::make_unique<SeqEnd>()));
    Cache().SetFormatWord2(1);
    auto image = NewImage();
    EXPECT_EQ(image->GetStepOffset(1, 2, s->GetStep(0)), 0);
    // The offset is the sum of the records before the step: 16 words for the move and 2 for the
    // Home.
    EXPECT_EQ(image->GetStepOffset(1, 2, s->GetStep(2)), 18);
    // A step that is not in the given sequence gives 0, the same as the first step of a sequence,
    // so the result alone does not tell the two apart.
    EXPECT_EQ(image->GetStepOffset(1, 3, s->GetStep(2)), 0);
    EXPECT_EQ(image->GetAreaRecordWords(1), 20);
    EXPECT_EQ(image->GetAreaRecordWords(2), 0);
    // Format word 2 of 0 counts Move records only.
    Cache().SetFormatWord2(0);
    EXPECT_EQ(image->GetStepOffset(1, 2, s->GetStep(2)), 16);
}

// The area's words as the sequence editor measures them are the words the
// write puts in the image: an area of exactly the capacity is written, one
// word over is refused.
TEST_F(ProgramImageTest, AreaWordsCountTheTableAsTheWriteDoes)
{
    Cache().SetFormatWord2(1);
    Sequence* s = Cache().GetSequence(1, 2);
    s->AppendStep(ActionStepOf(std::make_unique<Home>()));
    s->AppendStep(ActionStepOf(std::make_unique<Home>()));
    s->AppendStep(ActionStepOf(std::make_unique<SeqEnd>()));
    auto image = NewImage();
    // Two header words, three table entries (sequences 0 to 2), 6 words of
    // records.
    EXPECT_EQ(image->GetAreaWords(1), 14);
    EXPECT_EQ(image->GetAreaWords(1, 1), 14) << "sequence 1 is inside the table already";
    EXPECT_EQ(image->GetAreaWords(1, 7), 24) << "a step added to sequence 7 brings five more entries";
    EXPECT_EQ(image->GetAreaWords(0), 0) << "no steps";
    EXPECT_EQ(image->GetAreaWords(0, 0), 4);
    EXPECT_EQ(image->GetAreaWords(2), 0);
    // The write encodes every record whatever the format word says.
    Cache().SetFormatWord2(0);
    EXPECT_EQ(image->GetAreaWords(1), 14);
    // With 14 words needed, a capacity of 14 is written and one of 13 is refused.
    for (const int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        SetCapacities(4096, 14 + spare);
        EXPECT_EQ(NewImage()->WriteToDrive(), spare == 0);
    }
}

// A header by hand: name, capacity word, first area offset; CRC 0.
std::vector<uint8_t> HandHeader(const std::string& name, uint16_t capacity, uint32_t offset)
{
    // Starting from zeros leaves both area sizes at 0 and the CRC at 0, which the read does not
    // check. The name needs no terminator of its own as long as it is shorter than the 32 bytes
    // before the first word.
    std::vector<uint8_t> bytes(150, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    bytes[32] = 1;
    bytes[34] = 1;
    bytes[36] = static_cast<uint8_t>(capacity & 0xFF);
    bytes[37] = static_cast<uint8_t>(capacity >> 8);
    bytes[38] = 2;
    // Only the lowest offset byte is stored, so the offset must be below 256. Both entries share
    // it, which is possible because both areas are empty.
    bytes[128] = static_cast<uint8_t>(offset);
    bytes[136] = static_cast<uint8_t>(offset);
    return bytes;
}

TEST_F(ProgramImageTest, HeaderChecks)
{
    struct Row {
        std::string name;
        uint16_t capacity;
        uint32_t offset;
        const char* cacheName;
        uint16_t cacheCapacity;
    };
    // A refused header does not fail the read: the cache falls back to the built-in name and the
    // board's 1024 words. "Other" is refused with 2000 words, which exceeds 1024, and with offset
    // 63, which is byte 126 and lies inside the header. "Compiler Header" keeps its 2000, while
    // "Packed I1S1" takes the board's capacity whatever is stored.
    const Row rows[] = {
        {"Compiler Header", 2000, 75, "Compiler Header", 2000},
        {"Other", 2000, 75, "Packed I1S1", 1024},
        {"Other", 1000, 75, "Other", 1000},
        {"Packed I1S1", 9, 75, "Packed I1S1", 1024},
        {"Other", 1000, 63, "Packed I1S1", 1024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.offset));
        Drive() = HandHeader(row.name, row.capacity, row.offset);
        auto image = NewImage();
        EXPECT_TRUE(image->ReadFromDrive());
        EXPECT_EQ(Cache().GetName(), row.cacheName);
        EXPECT_EQ(Cache().AreaCapacity(), row.cacheCapacity);
        EXPECT_EQ(Cache().FormatWord2(), 1);
    }
}

TEST_F(ProgramImageTest, AStoredCrcOfZeroIsNotCheckedAndAWrongOneFailsTheRead)
{
    BuildProgram(Cache());
    auto image = NewImage();
    ASSERT_TRUE(image->WriteToDrive());
    const std::vector<uint8_t> written = Drive();
    ASSERT_GT(written.size(), 200u);

    Drive()[190] ^= 0x01;  // a byte of area 0's data
    EXPECT_FALSE(image->ReadFromDrive());
    // A failed check leaves the cache empty, not with the program that was in it before the read.
    EXPECT_EQ(Cache().GetArea(0)->GetSequenceCount() + Cache().GetArea(1)->GetSequenceCount(), 0);

    Drive() = written;
    Drive()[148] = 0;
    Drive()[149] = 0;
    EXPECT_TRUE(image->ReadFromDrive());
    EXPECT_EQ(Cache().GetArea(1)->FindSequence(0)->GetName(), "Main");
}

TEST_F(ProgramImageTest, AWholeProgramReadsBackStepByStep)
{
    // A cache of its own, outside the registry, keeps the reference program alive when the
    // adapter's cache is removed below.
    MotionCache expected;
    BuildProgram(expected);
    BuildProgram(Cache());
    auto image = NewImage();
    ASSERT_TRUE(image->WriteToDrive());
    // The texts go out with the user storage area; read everything anew.
    ASSERT_TRUE(kv_drive::GetStorageAreaLoader(&adapter)->Store());
    // Dropping the records and the cache after the store forces the second image to fetch both the
    // texts and the steps from the drive's storage.
    kv_drive::ReleaseStorageAreaImage(&adapter);
    RemoveMotionCache(&adapter);
    auto again = NewImage();
    ASSERT_TRUE(again->ReadFromDrive());
    ExpectSamePrograms(expected, Cache());
    ExpectRegistrationReadsAsAbsolute(Cache());
    // Program steps refer to the index moves of area 0.
    auto* refer = dynamic_cast<MoveStep*>(Cache().GetArea(1)->FindSequence(0)->GetStep(1));
    ASSERT_NE(refer, nullptr);
    EXPECT_FALSE(refer->OwnsMove());
    // Compares addresses: the program step must point at the very move that area 0 owns, since a
    // copy with equal values would no longer follow changes to it.
    EXPECT_EQ(refer->GetMove(), static_cast<MoveStep*>(Cache().GetArea(0)->FindSequence(0)->GetStep(0))->GetMove());
    // Written again, the image is the same byte for byte.
    const std::vector<uint8_t> first = Drive();
    ASSERT_TRUE(again->WriteToDrive());
    EXPECT_EQ(Drive(), first);
}

// Offsets of the written program's area table and of area 1's sequence table.
struct Layout {
    std::size_t area1;  // byte of area 1's first word
};

Layout LayoutOf(const std::vector<uint8_t>& bytes)
{
    // Area 1's entry is the second one, at 128 + 8. Only the low word of the offset is read, which
    // is enough for these small images.
    const Words entry = ToWords(bytes, 136, 1);
    return {2u * entry[0]};
}

// Each row damages a copy of one good image and reads it with the same image object. The read
// reports success in all rows, and the damage shows only in how much of area 1 was decoded.
TEST_F(ProgramImageTest, CorruptedImagesKeepTheSoundPartsAndReadNothingPastTheBuffer)
{
    BuildProgram(Cache());
    auto image = NewImage();
    ASSERT_TRUE(image->WriteToDrive());
    ASSERT_TRUE(kv_drive::GetStorageAreaLoader(&adapter)->Store());
    const std::vector<uint8_t> written = Drive();
    const std::size_t area1 = LayoutOf(written).area1;
    auto setWord = [](std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    const int mainSteps = 19;

    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> corrupt;
        int lengthCut;      // bytes the drive holds fewer than written
        int mainStepCount;  // -1: area 1 not decoded
        bool lastInvalid;
    };
    // Byte 140 is the size in area 1's entry. Inside the area, byte 2 is the number of sequences,
    // byte 6 the size of sequence 0 and byte 10 the size of sequence 1. One word less for sequence
    // 0 cuts only its last record, which is still counted but comes back as an invalid step.
    const Row rows[] = {
        {"area past the image", [&](std::vector<uint8_t>& b) { setWord(b, 140, 1000); }, 0, -1, false},
        {"sequence past its area", [&](std::vector<uint8_t>& b) { setWord(b, area1 + 10, 900); }, 0, mainSteps, false},
        {"record past its sequence",
         [&](std::vector<uint8_t>& b) {
             const uint16_t size = static_cast<uint16_t>(b[area1 + 6] | b[area1 + 7] << 8);
             setWord(b, area1 + 6, static_cast<uint16_t>(size - 1));
         },
         0, mainSteps, true},
        {"seventeen sequences", [&](std::vector<uint8_t>& b) { setWord(b, area1 + 2, 17); }, 0, -1, false},
        {"truncated read", [](std::vector<uint8_t>&) {}, 40, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = written;
        // Clearing the CRC switches its check off. Otherwise the read would stop there and never
        // reach the bounds checks these rows are about.
        bytes[148] = 0;
        bytes[149] = 0;
        row.corrupt(bytes);
        bytes.resize(bytes.size() - static_cast<std::size_t>(row.lengthCut));
        Drive() = bytes;
        EXPECT_TRUE(image->ReadFromDrive());
        // Area 0 is always sound.
        ASSERT_NE(Cache().GetArea(0)->FindSequence(0), nullptr);
        EXPECT_EQ(Cache().GetArea(0)->FindSequence(0)->GetStepCount(), 1);
        Sequence* main = Cache().GetArea(1)->FindSequence(0);
        if (row.mainStepCount < 0) {
            // A sequence that was never made and one without steps are both accepted, because
            // either shows that nothing was decoded from area 1.
            EXPECT_TRUE(main == nullptr || main->GetStepCount() == 0);
            continue;
        }
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetStepCount(), row.mainStepCount);
        if (row.lastInvalid) {
            EXPECT_EQ(main->GetStep(main->GetStepCount() - 1)->GetCategory(), kInvalidCategory);
        }
        // Sequence 1 of area 1 is past its area or sound.
        Sequence* sub = Cache().GetArea(1)->FindSequence(1);
        if (std::string(row.name) == "sequence past its area") {
            EXPECT_TRUE(sub == nullptr || sub->GetStepCount() == 0);
        }
    }
}

TEST_F(ProgramImageTest, AProgramThatCannotBeWrittenPutsNothingAndKeepsTheTexts)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    const Row rows[] = {
        {"larger than the area",
         [&] {
             // The table takes 2 + 2 * 2 = 6 words and the three waits 3 * 6 = 18. The first move
             // brings the sum to exactly 40, and the second to 56, so the limit is crossed only at
             // the last step.
             SetCapacities(4096, 40);
             for (int i = 0; i < 3; ++i)
                 Cache().GetSequence(1, 0)->AppendStep(ActionStepOf(std::make_unique<WaitTime>()));
             auto index = std::make_unique<AbsoluteIndex>(0);
             auto step = std::make_unique<MoveStep>();
             step->SetMove(std::move(index));
             Cache().GetSequence(1, 1)->AppendStep(std::move(step));
             step = std::make_unique<MoveStep>();
             step->SetMove(std::make_unique<AbsoluteIndex>(0));
             Cache().GetSequence(1, 1)->AppendStep(std::move(step));
         }},
        {"larger than the storage area",
         [&] {
             // Twenty Home records make an area of 4 + 40 = 44 words, well within its capacity.
             // With the 150 header bytes the image needs 238 bytes, and only the 200 of the
             // storage area refuse it.
             adapter.storage.GetArea(2).size = 200;
             for (int i = 0; i < 20; ++i)
                 Cache().GetSequence(1, 0)->AppendStep(ActionStepOf(std::make_unique<Home>()));
         }},
        {"jump beyond word 510",
         [&] {
             Sequence* s = Cache().GetSequence(1, 0);
             // Thirty-two moves of 16 words put the label at word 512, past the last jump offset
             // of 510; 31 moves would give 496, which fits. The area and the image stay within
             // their limits, so the reference alone stops the write.
             for (int i = 0; i < 32; ++i) {
                 auto step = std::make_unique<MoveStep>();
                 step->SetMove(std::make_unique<AbsoluteIndex>(40));
                 s->AppendStep(std::move(step));
             }
             auto label = std::make_unique<StepLabel>();
             label->SetLabelName("far");
             s->AppendStep(ActionStepOf(std::move(label)));
             auto jump = std::make_unique<StepJump>();
             // The target is the label as the sequence holds it, so it can be fetched only after
             // the append. Its position 32 follows from the 32 moves before it.
             jump->SetTarget(s->GetStep(32));
             s->AppendStep(ActionStepOf(std::move(jump)));
         }},
        {"a refused put",
         [&] {
             // SetUp does not clear this flag on the adapter, so this row has to come last.
             adapter.storage.GetArea(2).failPut = true;
             Cache().GetSequence(1, 0)->AppendStep(ActionStepOf(std::make_unique<Home>()));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        SetUp();
        // Three planted records stand for texts that are already stored. The new sequence name
        // gives the write something to store, which would show if a failed write touched the
        // records.
        qvx_sam::RecordQuery name{1, 0, 0x01010000, 0};
        qvx_sam::RecordQuery index{0, 1, 0x00030003, 0};
        qvx_sam::RecordQuery jog{2, 0, 0, 0};
        Texts().PutItem(name, {'A', 0});
        Texts().PutItem(index, {'B', 0});
        Texts().PutItem(jog, {1, 2, 3, 4, 5, 6, 7, 8});
        Cache().GetSequence(1, 0)->SetName("Renamed");
        row.arrange();
        // Two marker bytes, far shorter than any image, reveal even a partial put.
        Drive() = {9, 9};
        auto image = NewImage();
        EXPECT_FALSE(image->WriteToDrive());
        EXPECT_EQ(Drive(), (std::vector<uint8_t>{9, 9}));
        EXPECT_EQ(Texts().Count(), 3u);
        std::span<const uint8_t> item;
        // The count alone would not notice a record that was overwritten in place, so the contents
        // are checked too.
        ASSERT_TRUE(Texts().GetSingleItem(name, item));
        EXPECT_EQ(item[0], 'A');
        ASSERT_TRUE(Texts().GetSingleItem(index, item));
        EXPECT_EQ(item[0], 'B');
    }
}

TEST_F(ProgramImageTest, TheDynamicStepTakesAHomeOrAMoveStepAndNothingElse)
{
    auto image = NewImage();
    const std::size_t textsBefore = Texts().Count();
    ActionStep home(std::make_unique<Home>());
    ASSERT_TRUE(image->SendDynamicStep(&home));
    // The whole 56-byte area is sent: the record's first word is 0x0010, a Home as step 0, and the
    // rest is zero.
    std::vector<uint8_t> homeArea(56, 0);
    homeArea[0] = 0x10;
    EXPECT_EQ(adapter.storage.GetArea(1).bytes, homeArea);

    auto index = std::make_unique<AbsoluteIndex>(4);
    SetDynamics(*index, 100.0, 1000.0, 500.0);
    index->SetPosition(2000.0);
    index->SetName("not stored");
    MoveStep move;
    // The step only refers to the move, yet the values go out in full, because the dynamic area
    // has no index moves to point to. The move's name must not reach the texts, even though its
    // number 4 is within the range for index records.
    move.SetMoveRef(index.get());
    ASSERT_TRUE(image->SendDynamicStep(&move));
    const Words words = ToWords(adapter.storage.GetArea(1).bytes);
    EXPECT_EQ(Words(words.begin(), words.begin() + 16), Join({0x0020, 0x0008, 0, 0, 2000, 0}, kDynamics));
    EXPECT_EQ(Texts().Count(), textsBefore);

    auto wait = std::make_unique<WaitTime>();
    wait->SetTimeout(1.0);
    ActionStep waitStep(std::move(wait));
    EXPECT_FALSE(image->SendDynamicStep(&waitStep));
    EXPECT_FALSE(image->SendDynamicStep(nullptr));
    // Two puts for the two accepted steps show that the refused wait and the null step never got
    // as far as the drive.
    EXPECT_EQ(adapter.storage.CountCalls('P', 1), 2);
}

}  // namespace
