// The motor feedback objects over the recording fake server: the class per
// option code, the commutation counts both ways, the simple fields, the unit
// texts and the write to the drive.

#include "MotorFixture.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <typeinfo>

#include "app/motor/BrushlessMotorObject.h"
#include "app/motor/LinearMotorObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackEEObject.h"
#include "app/motor/MotorFeedbackSEObject.h"
#include "app/motor/MotorFeedbackSE_HObject.h"
#include "app/motor/MotorObjects.h"

namespace motor_test {
namespace {

// These ids are passed to Int, Float and Available to set up the fake, and appear again in the
// expected calls. The counts per electrical cycle are held in three integers and mean whole +
// numerator / denominator.
constexpr int kPoles = 0x1E000F;
constexpr int kWhole = 0x30014;
constexpr int kNumerator = 0x3001D;
constexpr int kDenominator = 0x3001C;
constexpr int kResolutionFloat = 0x180016;
constexpr int kResolution = 0x180000;

// The arguments stand in the order the writes are expected: denominator, whole, numerator. Counts
// below takes whole, numerator, denominator, so the two lists can't be copied from one to the
// other.
std::vector<std::string> CountsWrite(int denominator, int whole, int numerator)
{
    return {PellixCall("SetParameterValueInt", kDenominator, denominator),
            PellixCall("SetParameterValueInt", kWhole, whole),
            PellixCall("SetParameterValueInt", kNumerator, numerator)};
}

class FeedbackTest : public MotorTest {
protected:
    // Sets the stored value whole + numerator / denominator, e.g. 40, 1, 4 for 40.25. Call it
    // before SetMotor or a Read method, as those load the resolution from it.
    void Counts(int whole, int numerator, int denominator)
    {
        Int(kWhole, whole);
        Int(kNumerator, numerator);
        Int(kDenominator, denominator);
    }
    // The writes of WriteElectricalCycleCounts alone.
    std::vector<std::string> CountWrites(CMotorFeedbackObject& feedback)
    {
        // Clearing first drops the calls made by SetMotor and earlier steps. What is returned is
        // the three count writes followed by one resolution write, which some callers pop off.
        fake->ClearCalls();
        feedback.WriteElectricalCycleCounts();
        return Writes();
    }
};

TEST_F(FeedbackTest, TheOptionCodeChoosesTheClass)
{
    struct Row {
        int option;
        // A type_info can't be copied, so the row holds a reference; the object behind a typeid
        // lives until the program ends.
        const std::type_info& type;
    };
    // Codes 0, 2, 3, 6 and 7 have a class of their own, with 6 and 7 sharing one. The gaps 1, 4
    // and 5, and 8 past the end, must fall back to the base class rather than give null.
    for (const Row& row : {Row{0, typeid(CMotorFeedbackEEObject)}, Row{2, typeid(CMotorFeedbackSEObject)},
                           Row{3, typeid(CMotorFeedbackSE_HObject)}, Row{6, typeid(CMotorFeedbackDigitalObject)},
                           Row{7, typeid(CMotorFeedbackDigitalObject)}, Row{1, typeid(CMotorFeedbackObject)},
                           Row{4, typeid(CMotorFeedbackObject)}, Row{5, typeid(CMotorFeedbackObject)},
                           Row{8, typeid(CMotorFeedbackObject)}}) {
        SCOPED_TRACE(row.option);
        motorServices.optionCode = row.option;
        const auto feedback = CreateMotorFeedbackObject(row.option);
        // typeid of the dereferenced pointer gives the exact dynamic class, so a derived object
        // would not pass in a row that expects the base class.
        EXPECT_EQ(typeid(*feedback), row.type);
        EXPECT_EQ(feedback->OptionCode, row.option);
        EXPECT_EQ(feedback->LinearLineCount, 1);
        EXPECT_EQ(feedback->NumberOfIndices, 1);
        EXPECT_EQ(feedback->GetMotor(), nullptr);
    }
    CMotorFeedbackObject plain;
    CMotorFeedbackEEObject ee;
    CMotorFeedbackSEObject se;
    CMotorFeedbackSE_HObject seh;
    CMotorFeedbackDigitalObject digital;
    // Both counts are packed into one number, commutation x 1000 + encoder: 256004 means 256
    // commutation counts and 4 encoder counts per line. This stays readable while the encoder
    // count is below 1000.
    EXPECT_EQ(plain.GetCommutationCountsPerLine() * 1000 + plain.GetEncoderCountsPerLine(), 1001);
    EXPECT_EQ(ee.GetCommutationCountsPerLine() * 1000 + ee.GetEncoderCountsPerLine(), 4004);
    EXPECT_EQ(se.GetCommutationCountsPerLine() * 1000 + se.GetEncoderCountsPerLine(), 256004);
    EXPECT_EQ(seh.GetCommutationCountsPerLine() * 1000 + seh.GetEncoderCountsPerLine(), 256004);
    EXPECT_EQ(digital.GetCommutationCountsPerLine() * 1000 + digital.GetEncoderCountsPerLine(), 1001);
}

TEST_F(FeedbackTest, RotaryCountsReadAsLinesAndWriteBackAsAReducedFraction)
{
    // EE, 4 poles: 2 x 2000 / 4 = 1000 lines; back as 2000 + 0/2 and 4000 counts.
    Float(kPoles, 4);
    Counts(2000, 0, 1);
    CBrushlessMotorObject motor;
    CMotorFeedbackEEObject ee;
    // SetMotor links the motor and also loads the resolution from the stored counts. It passes the
    // line count on to the motor too, as EncoderLineCount shows.
    ee.SetMotor(&motor);
    EXPECT_EQ(ee.GetMotor(), &motor);
    EXPECT_EQ(ee.Resolution, 1000.0);
    EXPECT_EQ(ee.GetResolutionUnits(), "lines/rev");
    EXPECT_EQ(motor.EncoderLineCount, 1000);
    // Without the float parameter the resolution goes to the integer one, as encoder counts: 1000
    // lines x 4 = 4000.
    Available(kResolutionFloat, false);
    // The denominator is the number of pole pairs, 4 / 2 = 2, and it stays 2 even when the
    // numerator is 0.
    std::vector<std::string> expected = CountsWrite(2, 2000, 0);
    expected.push_back(PellixCall("SetParameterValueInt", kResolution, 4000));
    EXPECT_EQ(CountWrites(ee), expected);

    // Encoder_Res_F where the drive has it.
    Available(kResolutionFloat, true);
    // Only the last write changes: the same 4000 counts go to the float parameter instead, and the
    // integer one is left alone.
    expected.back() = PellixCall("SetParameterValueFloat", kResolutionFloat, 4000.0);
    EXPECT_EQ(CountWrites(ee), expected);

    // SE_H, 6 poles, 512 cycles: R = 256 x 512 / 3 = 43690.67.
    motor.Poles = 6;
    CMotorFeedbackSE_HObject seh;
    seh.SetMotor(&motor);
    // This must come after SetMotor, which would overwrite it with a resolution computed from the
    // stored counts.
    seh.Resolution = 512;
    // 256 x 512 = 131072 counts over 3 pole pairs give 43690 with 2 left over, hence 2/3. The
    // resolution write is 512 x 4 = 2048.
    expected = CountsWrite(3, 43690, 2);
    expected.push_back(PellixCall("SetParameterValueFloat", kResolutionFloat, 2048.0));
    EXPECT_EQ(CountWrites(seh), expected);
    // ... and read back: 3 x (43690 + 2/3) / 256 = 512.
    EXPECT_EQ(seh.GetResolutionUnits(), "cycles/rev");
    // The fake keeps what was written, so this reads the counts just stored by CountWrites, not
    // the 2000 set at the start.
    seh.ReadRotaryCycleCounts();
    EXPECT_EQ(seh.Resolution, 512.0);

    // Rounding: a fraction of a line goes to the nearest whole line.
    Counts(2000, 1, 2);
    motor.Poles = 4;
    ee.ReadRotaryCycleCounts();
    EXPECT_EQ(ee.Resolution, 1000.0);
    // With a denominator of 0 the fraction is ignored instead of computing 0/0, so the whole part
    // alone counts: 2 x 2001 / 4 = 1000.5.
    Counts(2001, 0, 0);
    ee.ReadRotaryCycleCounts();
    EXPECT_EQ(ee.Resolution, 1000.0);  // 1000.5, to the even neighbour

    // Saturation: more counts than an int holds, a NaN resolution, a
    // negative one and a motor without poles write nothing undefined.
    struct Extreme {
        double resolution;
        double poles;
        std::vector<std::string> writes;
    };
    // 1e12 lines x 4 over one pole pair exceed an int and stop at INT_MAX with no fraction. NaN
    // and the negative resolution both give 0 counts, while the denominator still follows the
    // poles. With 0 poles the denominator is 0 and the whole part ends at INT_MAX.
    const Extreme extremes[] = {
        {1e12, 2, CountsWrite(1, INT_MAX, 0)},
        {std::nan(""), 4, CountsWrite(2, 0, 0)},
        {-5, 4, CountsWrite(2, 0, 0)},
        {1000, 0, CountsWrite(0, INT_MAX, 0)},
    };
    Available(kResolutionFloat, false);
    for (const Extreme& row : extremes) {
        SCOPED_TRACE(std::to_string(row.resolution) + " over " + std::to_string(row.poles) + " poles");
        motor.Poles = row.poles;
        ee.Resolution = row.resolution;
        std::vector<std::string> writes = CountWrites(ee);
        // Drops the resolution write, which comes last, so only the three count writes are
        // compared.
        writes.pop_back();
        EXPECT_EQ(writes, row.writes);
    }
}

TEST_F(FeedbackTest, LinearCountsUseThePolePitchAndADenominatorOfTen)
{
    Float(kPoles, 0.5);  // a pitch of 1
    // 40 + 1/4 = 40.25 counts per cycle; over 4 commutation counts per line and a pitch of 1 that
    // is 10.0625 lines per mm.
    Counts(40, 1, 4);
    CLinearMotorObject motor;
    motor.PolePitchUnits = "mm/e.c";
    CMotorFeedbackEEObject ee;
    ee.SetMotor(&motor);
    EXPECT_EQ(motor.PolePitch, 1.0);
    EXPECT_DOUBLE_EQ(ee.Resolution, 10.0625);
    EXPECT_EQ(ee.LinearLineCount, 2);
    EXPECT_EQ(ee.GetResolutionUnits(), "lines/mm");
    Available(kResolutionFloat, false);
    struct Row {
        double resolution;
        std::vector<std::string> writes;
    };
    // The counts are 4 x resolution x pitch, with F the tenths left over. 10.3 gives 41.2, so F =
    // 2 and 2/10 becomes 1/5; 10.325 gives 41.3, and 3/10 can't be halved. An even F, 0 included,
    // therefore ends with a denominator of 5.
    const Row rows[] = {
        {10.25, CountsWrite(5, 41, 0)},    // 10 with F = 0 ends as 5
        {10.3, CountsWrite(5, 41, 1)},     // F = 2: both halved
        {10.325, CountsWrite(10, 41, 3)},  // F = 3: kept
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.resolution);
        ee.Resolution = row.resolution;
        std::vector<std::string> writes = CountWrites(ee);
        writes.pop_back();
        EXPECT_EQ(writes, row.writes);
    }

    // A stored pole value of 0 (no pitch) reads no resolution rather than
    // an infinite one.
    Float(kPoles, 0);
    // The motor still holds the pitch of 1, so the new stored value takes effect only once
    // ReadPoles runs.
    motor.ReadPoles();
    EXPECT_EQ(motor.PolePitch, 0.0);
    ee.ReadLinearCycleCounts();
    EXPECT_EQ(ee.Resolution, 0.0);
    EXPECT_EQ(ee.LinearLineCount, 0);
    // With a pitch of 0 any resolution gives 0 counts; F is then 0 as well, so the denominator is
    // halved to 5.
    ee.Resolution = 10;
    std::vector<std::string> writes = CountWrites(ee);
    writes.pop_back();
    EXPECT_EQ(writes, CountsWrite(5, 0, 0));
}

TEST_F(FeedbackTest, SimpleFieldsReadWithinTheirRangesAndWriteAsTheyAre)
{
    Float(kPoles, 4);
    // The values are picked to hit the edges: 3 and 17 lie outside the accepted ranges of their
    // fields, and -1 marks the sync counts as not set.
    Int(0x30012, 2);
    Int(0x420006, 3);
    Int(0x420007, 17);
    Int(0x2D0007, -1);
    Int(0x2D0008, 100);
    Int(0x2D0049, 2);
    Int(0x420008, 64);
    Counts(2000, 0, 1);
    CBrushlessMotorObject motor;
    CMotorFeedbackEEObject ee;
    ee.SetMotor(&motor);
    // The two directions are bits of one parameter: 2 is binary 10, so bit 0 gives direction 0 and
    // bit 1 gives direction 1.
    EXPECT_EQ(ee.EncoderDirection0, 0);
    EXPECT_EQ(ee.EncoderDirection1, 1);
    // The stored 3 and 17 are out of range and read as 0; they are not clamped to the nearest
    // accepted value.
    EXPECT_EQ(ee.SerialEncoderType, 0);
    EXPECT_EQ(ee.PositionInterpolation, 0);
    // The -1 in 0x2D0007 decides, although 0x2D0008 holds 100.
    EXPECT_FALSE(ee.SyncCountsSet);
    EXPECT_EQ(ee.NumberOfIndices, 2);
    // The drive stores thousands of steps: 64 is read as 64000 and written back as 64.
    EXPECT_EQ(ee.StepsPerRevolution, 64000);
    // Both ends that must be accepted: types 0 and 2, interpolations 0 and 16.
    for (const int type : {0, 2}) {
        Int(0x420006, type);
        Int(0x420007, type * 8);
        ee.ReadSerialEncoderType();
        ee.ReadPositionInterpolation();
        EXPECT_EQ(ee.SerialEncoderType, type);
        EXPECT_EQ(ee.PositionInterpolation, type * 8);
    }
    // Zero is a valid sync count, so 0 and 100 read as set.
    Int(0x2D0007, 0);
    Int(0x2D0008, 100);
    ee.ReadSyncCounts();
    EXPECT_TRUE(ee.SyncCountsSet);

    ee.EncoderDirection0 = 1;
    ee.EncoderDirection1 = 0;
    ee.SyncCountsSet = false;
    fake->ClearCalls();
    // With true the direction is also sent to the drive at once, which gives the
    // WriteParameterToDrive call right after the set. The value is 1 because only bit 0 is on.
    ee.WriteEncoderDirection(true);
    ee.WriteSyncCounts();
    ee.WriteStepsPerRevolution();
    EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x30012, 1),
                                                  PellixCall("WriteParameterToDrive", 0x40030000),
                                                  PellixCall("SetParameterValueInt", 0x2D0007, -1),
                                                  PellixCall("SetParameterValueInt", 0x2D0008, -1),
                                                  PellixCall("SetParameterValueInt", 0x420008, 64)}));
    ee.SyncCountsSet = true;
    // When the drive lacks the parameter, writing the steps makes no call and reading them gives
    // 0, replacing the 64000 held before.
    Available(0x420008, false);
    fake->ClearCalls();
    ee.WriteSyncCounts();
    ee.WriteStepsPerRevolution();
    ee.ReadStepsPerRevolution();
    EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x2D0007, 0),
                                                  PellixCall("SetParameterValueInt", 0x2D0008, 0)}));
    EXPECT_EQ(ee.StepsPerRevolution, 0);
}

TEST_F(FeedbackTest, ResolutionUnitsFollowTheClassAndTheLinearPitchUnit)
{
    CBrushlessMotorObject rotary;
    CLinearMotorObject linear;
    CMotorFeedbackObject plain;
    CMotorFeedbackEEObject ee;
    CMotorFeedbackSEObject se;
    CMotorFeedbackSE_HObject seh;
    CMotorFeedbackDigitalObject digital;
    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list would give no common type to deduce.
    for (CMotorFeedbackObject* feedback :
         std::initializer_list<CMotorFeedbackObject*>{&plain, &ee, &se, &seh, &digital})
        feedback->SetMotor(&rotary);
    EXPECT_EQ(plain.GetResolutionUnits(), "counts/rev");
    EXPECT_EQ(ee.GetResolutionUnits(), "lines/rev");
    EXPECT_EQ(se.GetResolutionUnits(), "cycles/rev");
    EXPECT_EQ(seh.GetResolutionUnits(), "cycles/rev");
    EXPECT_EQ(digital.GetResolutionUnits(), "Bits/Rev");
    struct Row {
        const char* pitchUnits;
        const char* ee;
        const char* se;
        const char* digital;
    };
    // The plain object is left on the rotary motor, so its linear text isn't covered here.
    for (CMotorFeedbackObject* feedback : std::initializer_list<CMotorFeedbackObject*>{&ee, &se, &seh, &digital})
        feedback->SetMotor(&linear);
    // EE keeps the text before the slash as it is, so "inches/e.c." gives "lines/inches", while SE
    // and SE_H turn it into "inch". Without a slash those three have no unit after theirs. The
    // digital class finds the unit either way.
    for (const Row& row :
         {Row{"inches/e.c.", "lines/inches", "cycles/inch", "Lines/in"},
          Row{"inch/e.c.", "lines/inch", "cycles/inch", "Lines/in"}, Row{"mm/e.c", "lines/mm", "cycles/mm", "Lines/mm"},
          Row{"inches", "lines/", "cycles/", "Lines/in"}, Row{"mm", "lines/", "cycles/", "Lines/mm"}}) {
        SCOPED_TRACE(row.pitchUnits);
        // The text is built at each call from the motor's current pitch unit, so a change needs no
        // new SetMotor.
        linear.PolePitchUnits = row.pitchUnits;
        EXPECT_EQ(ee.GetResolutionUnits(), row.ee);
        EXPECT_EQ(se.GetResolutionUnits(), row.se);
        EXPECT_EQ(seh.GetResolutionUnits(), row.se);
        EXPECT_EQ(digital.GetResolutionUnits(), row.digital);
    }
}

TEST_F(FeedbackTest, TheDigitalEncoderTakesItsResolutionAndTurnsFromItsBits)
{
    Float(kPoles, 2);
    Int(0x420011, 12);
    Int(0x420014, 17);
    Text(0x24002F, "Maker");
    CBrushlessMotorObject motor;
    CMotorFeedbackDigitalObject digital;
    digital.SetMotor(&motor);
    EXPECT_EQ(digital.MultiTurnBits, 12);
    EXPECT_EQ(digital.TurnCount, 4096);
    EXPECT_EQ(digital.SingleTurnBits, 17);
    EXPECT_EQ(digital.EncoderManufacturer, "Maker");

    struct Turns {
        int bits;
        int count;
    };
    // The turn count is 2 to the power of the bits, kept within an int: 30 still fits, 31 and
    // above stop at INT_MAX. A negative exponent is a fraction, e.g. 2^-1 = 0.5, and becomes 0.
    for (const Turns& row : {Turns{0, 1}, Turns{30, 1 << 30}, Turns{31, INT_MAX}, Turns{127, INT_MAX}, Turns{-1, 0},
                             Turns{-1000, 0}, Turns{100000, INT_MAX}}) {
        SCOPED_TRACE(row.bits);
        Int(0x420011, row.bits);
        digital.ReadMultiTurnBits();
        EXPECT_EQ(digital.TurnCount, row.count);
    }

    // Option code 6 stores the bits of the turn count; others the bits as read.
    struct Write {
        int option;
        int turnCount;
        int bits;
    };
    // A value that matches none of the turn counts below, so the option 7 row proves that the
    // stored bits are written and not 12, the bits of 4096.
    digital.MultiTurnBits = 9;
    // The bits are the base 2 logarithm rounded down: 5000 lies between 4096 and 8192, so 12. Zero
    // and negative counts have no logarithm and write 0.
    for (const Write& row :
         {Write{6, 4096, 12}, Write{6, 5000, 12}, Write{6, 0, 0}, Write{6, -8, 0}, Write{7, 4096, 9}}) {
        SCOPED_TRACE(std::to_string(row.option) + " " + std::to_string(row.turnCount));
        digital.TurnCount = row.turnCount;
        fake->ClearCalls();
        digital.WriteMultiTurnBits(row.option);
        EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueInt", 0x420011, row.bits)});
    }

    // The resolution comes from the single-turn bits (a fraction for a
    // negative exponent) or, linear, from the line count.
    Available(kResolutionFloat, true);
    for (const int bits : {17, -2}) {
        digital.SingleTurnBits = bits;
        fake->ClearCalls();
        // WriteToDrive recomputes Resolution from SingleTurnBits before writing it: 2^17 = 131072
        // and 2^-2 = 0.25. A resolution set by hand beforehand would be lost.
        digital.WriteToDrive();
        EXPECT_EQ(digital.Resolution, bits > 0 ? 131072.0 : 0.25);
        EXPECT_EQ(fake->CallTexts({"SetParameterValueFloat"}),
                  std::vector<std::string>{PellixCall("SetParameterValueFloat", kResolutionFloat, digital.Resolution)});
    }
}

TEST_F(FeedbackTest, WriteToDriveWritesTheFieldsThenTheBlocksThenTheVerifiedEncoderData)
{
    Float(kPoles, 4);
    Counts(2000, 0, 1);
    Int(0x2D0007, -1);
    CBrushlessMotorObject motor;
    CMotorFeedbackEEObject ee;
    ee.SetMotor(&motor);
    Available(kResolutionFloat, false);
    fake->ClearCalls();
    ee.WriteToDrive();
    std::vector<std::string> expected{PellixCall("SetParameterValueInt", 0x30012, 0),
                                      PellixCall("SetParameterValueInt", 0x420006, 0),
                                      PellixCall("SetParameterValueInt", 0x420007, 0)};
    for (const std::string& call : CountsWrite(2, 2000, 0))
        expected.push_back(call);
    expected.push_back(PellixCall("SetParameterValueInt", kResolution, 4000));
    expected.push_back(PellixCall("SetParameterValueInt", 0x420008, 0));
    expected.push_back(PellixCall("SetParameterValueInt", 0x2D0007, -1));
    expected.push_back(PellixCall("SetParameterValueInt", 0x2D0008, -1));
    expected.push_back(PellixCall("SetParameterValueInt", 0x2D0049, 0));
    // The blocks, and 0x30012 on its own, are sent only after the last field has been set. A new
    // field has to be set before this point to keep that order.
    for (const int block : {0x40030000, 0x400B0000, 0x40420000, 0x402D0000, 0x30012, 0x40240000})
        expected.push_back(PellixCall("WriteParameterToDrive", block));
    expected.push_back(PellixCall("WriteParameterVerifiedToDrive", 0x40180000));
    expected.push_back(PellixCall("MessageVerifiedSentStatus", 1, 2000));
    // Comparing the whole list fixes the order and also fails on any additional write.
    EXPECT_EQ(Writes(), expected);

    // The digital encoder writes its own fields first, then the same.
    motorServices.optionCode = 6;
    CMotorFeedbackDigitalObject digital;
    digital.SetMotor(&motor);
    // The fields are set after SetMotor, since attaching the motor loads fields such as TurnCount
    // and SingleTurnBits from the stored parameters.
    digital.FormatFlag15 = 1;
    digital.FormatFlag7 = 1;
    digital.FormatField8 = 8;
    digital.FormatField0 = 3;
    digital.TurnCount = 4096;
    digital.SingleTurnBits = 10;
    digital.EncoderManufacturer = "Maker";
    fake->ClearCalls();
    digital.WriteToDrive();
    const std::vector<std::string> writes = Writes();
    const std::vector<std::string> own{
        PellixCall("SetParameterValueInt", 0x420018, 1),    PellixCall("SetParameterValueInt", 0x420019, 1),
        PellixCall("SetParameterValueInt", 0x420017, 8),    PellixCall("SetParameterValueInt", 0x420016, 3),
        PellixCall("SetParameterValueInt", 0x420011, 12),   PellixCall("SetParameterValueInt", 0x420014, 10),
        PellixCall("SetParameterString", 0x24002F, "Maker")};
    // ASSERT, not EXPECT: with fewer writes than this, the iterator range below would run past the
    // end of the vector.
    ASSERT_GT(writes.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + own.size()), own);
    EXPECT_EQ(writes.back(), PellixCall("MessageVerifiedSentStatus", 1, 2000));
    // Index 10 follows from the order: six integer writes of the digital class, three simple
    // fields, the denominator, then the whole part. Its value is 2^10 = 1024 lines x 1 count over
    // 2 pole pairs = 512, so the resolution was updated from the bits before the counts were
    // written.
    EXPECT_EQ(fake->CallTexts({"SetParameterValueInt"})[10], PellixCall("SetParameterValueInt", kWhole, 512));
}

}  // namespace
}  // namespace motor_test
