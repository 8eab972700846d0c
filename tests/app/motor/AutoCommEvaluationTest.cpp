// The judgement of an auto-commutation record without its page: the hall
// phasing of a sequence and its angles, the findings of a rejected hall
// table, and synchronisation counts as commutation angles.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/motor/AutoCommEvaluation.h"

namespace {

using qvx_motor::AutoCommutationData;

// Fills auto-commutation records by hand and checks what the evaluation functions conclude from
// them: hall phasing, findings, angles, proposed resolutions and mode words. Most tests walk a
// table of cases, each starting from a fresh record because several of the functions also rewrite
// the record they judge. Record places every angle at the index of its hall state rather than at
// its position in the sequence, so for a repeated state the last angle stays. CleanRun builds on
// it to give a record that passes every check, which the later tests then spoil one field at a
// time.
AutoCommutationData Record(const std::vector<std::int32_t>& sequence, const std::vector<double>& angles)
{
    AutoCommutationData data;
    std::memset(&data, 0, sizeof data);
    for (std::size_t i = 0; i < 6; ++i) {
        data.hallSequence[i] = sequence[i];
        data.hallStateAngle[sequence[i]] = angles[i];
    }
    return data;
}

TEST(AutoCommEvaluation, HallPhasingFromTheSequenceAndItsAngles)
{
    // Angles by position in the sequence, at the ideal spacing of 60 degrees.
    const std::vector<double> even = {0, 60, 120, 180, 240, 300};
    struct Case {
        const char* name;
        std::vector<std::int32_t> sequence;
        std::vector<double> angles;
        const char* phasing;
    };
    // A sequence counts in either direction and from any starting point: 6, 7, 3, 1, 0, 4 read
    // from state 1 is 1, 0, 4, 6, 7, 3, the reverse of 1, 3, 7, 6, 4, 0. The row "another order"
    // steps from 3 to 6, which changes two signals at once.
    const Case cases[] = {
        {"60 forward", {1, 3, 7, 6, 4, 0}, even, "60"},
        {"60 backward, read from state 1", {6, 7, 3, 1, 0, 4}, even, "60"},
        {"120 forward", {1, 5, 4, 6, 2, 3}, even, "120"},
        {"120 backward", {1, 3, 2, 6, 4, 5}, even, "120"},
        {"no state 1", {2, 3, 7, 6, 4, 0}, even, "Other"},
        {"another order", {1, 3, 6, 7, 4, 0}, even, "Other"},
        {"354 is -6: outside", {1, 3, 7, 6, 4, 0}, {354, 60, 120, 180, 240, 300}, "Other"},
        {"355 is -5: inside", {1, 3, 7, 6, 4, 0}, {355, 60, 120, 180, 240, 300}, "60"},
        {"65 inside the bound", {1, 3, 7, 6, 4, 0}, {0, 65, 120, 180, 240, 300}, "60"},
        {"45 is Other", {1, 5, 4, 6, 2, 3}, {0, 45, 120, 180, 240, 300}, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance of 5 degrees includes its bounds: 355 and 65 pass, while 354 is 6 degrees
        // off and 45 is 15 off.
        EXPECT_EQ(qvx_motor::ClassifyHallPhasing(Record(c.sequence, c.angles), 5.0), c.phasing);
    }
}

TEST(AutoCommEvaluation, ARejectedHallTableNamesStuckSensorsOrInconsistentTransitions)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> sequence;
        // One bit per hall state seen. 0b1110 holds states 1, 2 and 3, in which signals 1 and 2
        // change but signal 3 stays 0; 0b10 holds state 1 alone, so signal 1 stays on and the
        // other two stay off. 0xDB holds 0, 1, 3, 4, 6 and 7, in which all three signals change.
        std::int32_t mask;
        std::string text;
    };
    const Case cases[] = {
        // States 1, 2, 3 only: hall 3 (bit 2) never set.
        {"hall 3 off", {1, 3, 2, 1, 3, 2}, 0b1110, "Invalid Hall Sensor(s):\n-  Hall Sensor 3 is always off."},
        // States 4 to 7 only: hall 3 always on; hall 1 and 2 move.
        {"hall 3 on", {4, 5, 7, 6, 4, 5}, 0xF0, "Invalid Hall Sensor(s):\n-  Hall Sensor 3 is always on."},
        {"two stuck",
         {1, 1, 1, 1, 1, 1},
         0b10,
         "Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.\n-  Hall Sensor 2 is always off.\n-  Hall Sensor 3 "
         "is always off."},
        {"every sensor moves", {1, 3, 7, 6, 4, 0}, 0xDB, "AutoCommutation has detected inconsistent Hall transitions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data = Record(c.sequence, {10, 20, 30, 40, 50, 60});
        data.hallStateMask = c.mask;
        EXPECT_EQ(qvx_motor::DescribeHallError(data), c.text);
        // Describing the error also discards the table: the mask becomes 255 and the angles 0.
        // Code that still needs the measured values has to read them before this call.
        EXPECT_EQ(data.hallStateMask, 255);
        for (double angle : data.hallStateAngle)
            EXPECT_EQ(angle, 0.0);
    }
}

TEST(AutoCommEvaluation, SynchronisationCountsBecomeCommutationAngles)
{
    struct Case {
        std::int32_t counts;
        std::int32_t perCycle;
        int angle;
    };
    // The formula at the end of this test gives these values. 0 counts is 270 * 182.04444 =
    // 49151.9988, truncated to 49151. 1000 of 4000 counts lands just above 360 degrees and wraps
    // to 0. 2000 counts comes to about 90.0000044 degrees, enough to reach 16384 where exactly 90
    // would truncate to 16383.
    const Case cases[] = {
        {0, 4000, 49151},     // 270 degrees
        {1000, 4000, 0},      // 90 + 270 wraps to 0
        {2000, 4000, 16384},  // 90 degrees (182.04444 lies just below 65536 / 360)
        {123, 0, 0},          // no counts per cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        EXPECT_EQ(qvx_motor::ConvertCountsToCommutationAngle(c.counts, c.perCycle), c.angle);
    }
    // Counts near 2^32 taken unsigned: a 32-bit product would overflow; the
    // angle stays within one cycle.
    const int wide = qvx_motor::ConvertCountsToCommutationAngle(-1, 4000);
    EXPECT_GE(wide, 0);
    EXPECT_LT(wide, 65536);
    // The same calculation in double: -1 taken as unsigned is 4294967295, and its product with
    // 65536, about 2.8e14, is still exact in a double.
    const double degrees = std::fmod(4294967295.0 * 65536.0 / 4000.0 / 182.04444 + 270.0, 360.0);
    EXPECT_EQ(wide, static_cast<int>(degrees * 182.04444));
}

TEST(AutoCommEvaluation, TheProposedResolutionKeepsThePresentWithinOneAndAHalfPercent)
{
    struct Case {
        const char* name;
        std::int32_t countsPerCycle;
        double indexPeriod;
        qvx_motor::ResolutionInputs in;
        const char* proposal;
        // The proposal can change the measured counts too. They become 0 when the encoder was not
        // taken, and in the option 2 row that keeps the present text they snap to
        // presentCountsPerCycle. In the ordinary 2060 against 2048 row the text is kept but the
        // counts stay 2060.
        std::int32_t countsAfter;
    };
    // 8 poles: lines = counts per cycle × 0.25 × 4 = counts per cycle.
    const Case cases[] = {
        {"2060 against 2048 (0.6 %)", 2060, 0, {.presentText = "2048", .poles = 8, .encoderResult = 1}, "2048", 2060},
        {"2100 against 2048 (2.5 %)", 2100, 0, {.presentText = "2048", .poles = 8, .encoderResult = 1}, "2100", 2100},
        {"from the index period",
         2000,
         8400,
         {.presentText = "2048", .poles = 8, .encoderResult = 1, .indexResult = 1},
         "2100",
         2000},
        {"encoder not taken: 0", 2100, 0, {.presentText = "2048", .poles = 8, .encoderResult = 0}, "0", 0},
        {"present 0 takes the proposal", 1000, 0, {.presentText = "0", .poles = 8, .encoderResult = 1}, "1000", 1000},
        {"no counts, present 0", 0, 0, {.presentText = "0", .poles = 8, .encoderResult = 1}, "0", 0},
        {"linear, pitch 2",
         800,
         0,
         {.presentText = "90", .linear = true, .polePitch = 2.0, .encoderResult = 1},
         "100",
         800},
        {"linear, pitch 0: nothing to propose",
         800,
         0,
         {.presentText = "90", .linear = true, .polePitch = 0.0, .encoderResult = 1},
         "90",
         800},
        // Option 6: bits. 4 × 1024 lines = 2^12.
        {"bits kept", 1024, 0, {.presentText = "12", .optionCode = 6, .poles = 8, .encoderResult = 1}, "12", 1024},
        {"bits proposed", 4096, 0, {.presentText = "12", .optionCode = 6, .poles = 8, .encoderResult = 1}, "14", 4096},
        // Option codes 2 and 3: counts × pole pairs / 256.
        {"option 2, snaps to the present counts",
         1030,
         0,
         {.presentText = "16",
          .optionCode = 2,
          .optionCode2Or3 = true,
          .poles = 8,
          .encoderResult = 1,
          .presentCountsPerCycle = 1024.0},
         "16",
         1024},
        {"option 2, proposal",
         2048,
         0,
         {.presentText = "16",
          .optionCode = 2,
          .optionCode2Or3 = true,
          .poles = 8,
          .encoderResult = 1,
          .presentCountsPerCycle = 1024.0},
         "32.0000",
         2048},
        {"option 2, encoder not taken",
         2048,
         0,
         {.presentText = "16", .optionCode = 2, .optionCode2Or3 = true, .poles = 8, .encoderResult = -1},
         "0",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data;
        std::memset(&data, 0, sizeof data);
        data.countsPerCycle = c.countsPerCycle;
        data.indexPeriod = c.indexPeriod;
        qvx_motor::ResolutionInputs in = c.in;
        EXPECT_EQ(qvx_motor::ProposeEncoderResolution(data, in), c.proposal);
        EXPECT_EQ(data.countsPerCycle, c.countsAfter);
    }
}

TEST(AutoCommEvaluation, CommutationModesFromTheTypeTheSyncAndTheBoxes)
{
    struct Case {
        const char* name;
        qvx_motor::CommutationModeInputs in;
        int motorType;
        int syncMode;
    };
    // The motor type keeps higher bits of the present word and takes the chosen type in the low
    // two: 0x12 with type 1 gives 0x11, and 4 with type 2 gives 6. A present word of 3 is left
    // alone. For index synchronisation 0x23 loses 0x20 with a resolver, leaving 3, and ticked
    // halls add 4, giving 7.
    const Case cases[] = {
        {"Trapezoidal, None, no box", {.type = 1, .sync = 0, .presentMotorType = 0x12}, 0x11, 8},
        {"None with the index ticked", {.type = 2, .sync = 0, .presentMotorType = 0, .indexTicked = true}, 2, 0x41},
        {"None with the halls ticked", {.type = 2, .sync = 0, .hallsTicked = true}, 2, 0x40},
        {"None, present word with bit 2", {.type = 2, .sync = 0, .presentMotorType = 4}, 6, 0x40},
        {"Halls", {.type = 2, .sync = 1, .hallsTicked = true}, 2, 6},
        {"Index without halls", {.type = 2, .sync = 2}, 2, 0x23},
        {"Index for a resolver", {.type = 2, .sync = 2, .resolver = true}, 2, 3},
        {"Index with halls", {.type = 2, .sync = 2, .hallsTicked = true, .resolver = true}, 2, 7},
        {"present word 3 stays", {.type = 1, .sync = 1, .presentMotorType = 3}, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so an output the function fails to set shows up as a mismatch.
        int motorType = -1;
        int syncMode = -1;
        qvx_motor::ComputeCommutationModes(c.in, motorType, syncMode);
        EXPECT_EQ(motorType, c.motorType);
        EXPECT_EQ(syncMode, c.syncMode);
    }
}

// A record as a clean run leaves it: 120-degree halls, 4000 counts per
// electrical cycle, every check passed.
AutoCommutationData CleanRun()
{
    AutoCommutationData data = Record({1, 5, 4, 6, 2, 3}, {0, 60, 120, 180, 240, 300});
    // Bits 1 to 6, the states the 120-degree sequence visits; states 0 and 7 do not occur in it.
    data.hallStateMask = 0x7E;
    data.countsPerCycle = 4000;
    // Four different non-negative counts, so that the -1 left by a dropped feedback can be told
    // from a measured value.
    data.positiveHallEdgeSync = 10;
    data.negativeHallEdgeSync = 20;
    data.positiveIndexSync = 30;
    data.negativeIndexSync = 40;
    // 4000 counts per cycle times the four cycles a turn of the 8-pole motor used in the checks.
    data.indexPeriod = 16000.0;
    data.lineCountTolerance = 5.0;
    data.checkFlags = 0xFFFF;
    data.checkFlags2 = 0xFFFF;
    return data;
}

TEST(AutoCommEvaluation, TheChecksTakeRejectOrDropEachFeedback)
{
    using qvx_motor::check::kIndexCaptures;
    using qvx_motor::check::kLineFit;
    using qvx_motor::check::kReverseIndex;
    using qvx_motor::check2::kHallSequenceFound;
    using qvx_motor::check2::kSingleSignalTransitions;
    struct Case {
        const char* name;
        int optionCode;
        bool linear;
        // Lambdas without captures convert to this plain function pointer, so a case can change
        // nothing but the record it is handed.
        void (*change)(AutoCommutationData&);
        // 1 means taken, 0 not taken and -1 rejected. A rejection normally adds a finding to the
        // message; a 0 mostly stays silent, though an index period that does not fit the motor is
        // reported.
        int halls, encoder, index;
        const char* message;
    };
    // The period rows sit on either side of the tolerance: 5/360 of 16000 is 222.2 counts, so
    // 16223 (223 off) drops the index and 15778 (222 off) keeps it.
    const Case cases[] = {
        {"clean run", 0, false, [](AutoCommutationData&) {}, 1, 1, 1, ""},
        {"option code 3 takes the halls", 3, false, [](AutoCommutationData&) {}, 1, 1, 1, ""},
        {"option code 2 never takes the halls", 2, false, [](AutoCommutationData&) {}, 0, 1, 1, ""},
        {"option code 6 never takes the halls", 6, false, [](AutoCommutationData&) {}, 0, 1, 1, ""},
        {"no hall sequence", 0, false, [](AutoCommutationData& d) { d.checkFlags2 &= ~kHallSequenceFound; }, 0, 1, 1,
         ""},
        {"hall transitions changing two signals", 0, false, [](AutoCommutationData& d) { d.checkFlags2 &= ~(1 << 3); },
         -1, 1, 1, "AutoCommutation has detected inconsistent Hall transitions."},
        {"bit 2 of the hall word is not needed", 0, false,
         [](AutoCommutationData& d) { d.checkFlags2 &= ~kSingleSignalTransitions; }, 1, 1, 1, ""},
        {"rejected halls without a table give no finding", 0, false,
         [](AutoCommutationData& d) {
             d.checkFlags2 &= ~(1 << 1);
             // 255 marks a table already discarded, so the halls are still rejected but there is
             // nothing left to describe.
             d.hallStateMask = 255;
         },
         -1, 1, 1, ""},
        {"too few counts: no encoder", 0, false, [](AutoCommutationData& d) { d.checkFlags &= ~1; }, 1, 0, 0, ""},
        {"encoder scatters", 0, false, [](AutoCommutationData& d) { d.checkFlags &= ~kLineFit; }, 1, -1, 0,
         "AutoCommutation has detected inconsistent Encoder transitions."},
        {"index scatters in reverse", 0, false, [](AutoCommutationData& d) { d.checkFlags &= ~kReverseIndex; }, 1, 1,
         -1, "AutoCommutation has detected inconsistent Index transitions."},
        {"no index captures", 0, false, [](AutoCommutationData& d) { d.checkFlags &= ~kIndexCaptures; }, 1, 1, 0, ""},
        {"index period beyond 5/360 of 16000", 0, false, [](AutoCommutationData& d) { d.indexPeriod = 16223.0; }, 1, 1,
         0, "-  The Number of Poles and/or Line Count per Revolution are/is incorrect.  "},
        {"index period within 5/360 of 16000", 0, false, [](AutoCommutationData& d) { d.indexPeriod = 15778.0; }, 1, 1,
         1, ""},
        {"a linear motor never takes the index", 0, true, [](AutoCommutationData&) {}, 1, 1, 0, ""},
        {"two findings on two lines", 0, false,
         [](AutoCommutationData& d) { d.checkFlags &= ~(kLineFit | kReverseIndex); }, 1, -1, -1,
         "AutoCommutation has detected inconsistent Encoder transitions.\nAutoCommutation has detected inconsistent "
         "Index transitions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data = CleanRun();
        c.change(data);
        std::string message;
        // The three checks share the record and the message, and findings are appended in call
        // order, encoder before index. The encoder's outcome reaches the index as well: with
        // scattered encoder counts a sound index gives 0, while an index that scatters itself
        // still gives -1.
        const qvx_motor::HallCheck halls = qvx_motor::CheckHalls(data, c.optionCode, 5.0, message);
        const int encoder = qvx_motor::CheckEncoder(data, message);
        const qvx_motor::LineCountInputs motor{.linear = c.linear, .poles = 8.0f, .indices = 0};
        const int index = qvx_motor::CheckIndex(data, motor, message);
        EXPECT_EQ(halls.result, c.halls);
        EXPECT_EQ(encoder, c.encoder);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(message, c.message);
        if (halls.result == 1)
            EXPECT_EQ(halls.phasing, "120");
        // Halls that are not taken lose their measurements whether they were skipped (0) or
        // rejected (-1), so no stale edge count or state mask remains in the record.
        if (halls.result != 1) {
            EXPECT_EQ(data.positiveHallEdgeSync, -1);
            EXPECT_EQ(data.negativeHallEdgeSync, -1);
            EXPECT_EQ(data.hallStateMask, 255);
        }
        if (encoder == 0)
            EXPECT_EQ(data.countsPerCycle, 0);
        // An index result of 0 has several causes, and the cleared count is asserted for two of
        // them: a linear motor and missing captures. The fresh CleanRun supplies the flags as they
        // were before the case changed them.
        if (index == 0 && (c.linear || (CleanRun().checkFlags & kIndexCaptures) != (data.checkFlags & kIndexCaptures)))
            EXPECT_EQ(data.positiveIndexSync, -1);
    }
}

TEST(AutoCommEvaluation, AResolverProposesItsCoarseOrFineResolutionOrTheMeasuredCounts)
{
    struct Case {
        const char* name;
        int encoder;
        // Two resolutions in one word, as bit counts: coarse in the upper 16 bits, fine in the
        // lower 16. 0 means none is known.
        int resolution;
        std::int32_t countsPerCycle;
        const char* proposal;
    };
    // 8 poles: four cycles a turn; coarse 12 bits (4096), fine 14 (16384).
    const int bits = (12 << 16) | 14;
    // The measured counts a turn are compared with both resolutions. 1000 * 4 = 4000 is 2.3 % from
    // 4096, and 4000 * 4 = 16000 is as close to 16384, so the nominal value is proposed. 3000 * 4
    // = 12000 is near neither and is proposed as measured.
    const Case cases[] = {
        {"coarse within 5 %", 1, bits, 1000, "4096"},
        {"fine within 5 %", 1, bits, 4000, "16384"},
        {"neither: the measured counts", 1, bits, 3000, "12000"},
        {"no resolver resolution", 1, 0, 1000, "4000"},
        {"encoder not taken", 0, bits, 1000, "0"},
        {"encoder rejected: its counts dropped", -1, bits, 1000, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoCommutationData data = CleanRun();
        data.countsPerCycle = c.countsPerCycle;
        EXPECT_EQ(qvx_motor::ProposeResolverResolution(data, c.encoder, c.resolution, 1, 8), c.proposal);
        // A rejected encoder (-1) loses its counts here just as one that was not taken (0) does.
        if (c.encoder != 1)
            EXPECT_EQ(data.countsPerCycle, 0);
    }
}

TEST(AutoCommEvaluation, DifferencesFromTheMotorDataAndTheAdviceThatClosesTheMessage)
{
    std::string message;
    EXPECT_EQ(qvx_motor::HallPhasingChanged("120", "120", message), 0);
    EXPECT_EQ(qvx_motor::HallPhasingChanged("120", "60", message), 1);
    // The degree sign is the single byte B0, not its two-byte UTF-8 form. "Other" below gets no
    // degree sign but a closing full stop.
    EXPECT_EQ(message, "AutoCommutation Found 120\xB0 Hall Phasing");
    message.clear();
    EXPECT_EQ(qvx_motor::HallPhasingChanged("Other", "", message), 1);
    EXPECT_EQ(message, "AutoCommutation Found Other Hall Phasing.");

    struct Resolution {
        const char* proposed;
        const char* present;
        int optionCode;
        std::int32_t countsPerCycle;
        int changed;
    };
    // Small differences are not reported: 2060 against 2048 is 0.6 % and 62.5 against 62 is 0.8 %,
    // while 2100 against 2048 is 2.5 % and counts as a change. A present value of 0 accepts any
    // proposal as a change.
    const Resolution resolutions[] = {
        {"2100", "2048", 0, 2048, 1},  {"2048", "2100", 0, 2048, 1}, {"2060", "2048", 0, 2048, 0},
        {"62.5000", "62", 2, 4000, 0}, {"64.0000", "2", 2, 4000, 1}, {"2048", "2048", 0, 0, 0},
        {"2100", "0", 0, 0, 1},
    };
    for (const Resolution& r : resolutions) {
        SCOPED_TRACE(std::string(r.proposed) + " against " + r.present);
        message.clear();
        EXPECT_EQ(
            qvx_motor::ResolutionChanged(r.proposed, r.present, r.optionCode, r.countsPerCycle, "lines/rev", message),
            r.changed);
        EXPECT_EQ(message, r.changed ? "AutoCommutation Found " + std::string(r.proposed) + " lines/rev." : "");
    }

    // A process locale whose decimal mark is a comma reads the texts alike.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
    message.clear();
    // Parsing by the process locale would stop at the point and read 2, equal to the present
    // value, so the change would be missed.
    EXPECT_EQ(qvx_motor::ResolutionChanged("2.5", "2", 2, 4, "lines/rev", message), 1);
    EXPECT_EQ(qvx_motor::ResolutionTextValue("2048.5"), 2048.5);
    // A comma is not accepted even where the locale uses it, and the text is then worth 0, not the
    // 2048 before the comma.
    EXPECT_EQ(qvx_motor::ResolutionTextValue("2048,5"), 0.0);
    // The name was copied into a string because a later setlocale call may overwrite the buffer it
    // returned.
    std::setlocale(LC_NUMERIC, previous.c_str());

    message = "first";
    // An empty present polarity leaves nothing to compare, so the message stays "first"; the real
    // difference after it goes on a new line.
    EXPECT_EQ(qvx_motor::PolarityChanged("Standard", "", message), 0);
    EXPECT_EQ(qvx_motor::PolarityChanged("Standard", "Inverted", message), 1);
    EXPECT_EQ(message, "first\nAutoCommutation Found Primary Feedback Polarity\nis the opposite from the Motor Data "
                       "value.");

    // The pitch is cut to a whole number, 25.9 to 25, not rounded.
    EXPECT_EQ(qvx_motor::MotorDataAdvice(true, 25.9f, "mm"),
              "\n\nIf the Pole Pitch (25 mm) in the Motor Data window is correct,\nthen AutoCommutation has a high "
              "degree of probability for correct data.");
    EXPECT_EQ(qvx_motor::MotorDataAdvice(false, 8.0f, "mm"),
              "\n\nIf the Number of Poles (8) in the Motor Data window is correct,\nthen AutoCommutation has a high "
              "degree of probability for correct data.");
    // The arguments are the hall, encoder and index results, and -1 alone asks for advice. A
    // rejected index counts as encoder wiring, as the next row shows.
    EXPECT_EQ(qvx_motor::WiringAdvice(-1, -1, 0), "  Please verify Hall Sensor and Encoder wiring.");
    EXPECT_EQ(qvx_motor::WiringAdvice(-1, 1, -1), "  Please verify Hall Sensor and Encoder wiring.");
    EXPECT_EQ(qvx_motor::WiringAdvice(-1, 1, 1), "  Please verify Hall Sensor wiring.");
    EXPECT_EQ(qvx_motor::WiringAdvice(1, 1, -1), "  Please verify Encoder wiring.");
    EXPECT_EQ(qvx_motor::WiringAdvice(0, 0, 0), "");
    // A stuck-sensor list follows the message without a break.
    message = "Invalid Hall Sensor(s):";
    qvx_motor::AppendFinding(message, "Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.");
    EXPECT_EQ(message, "Invalid Hall Sensor(s):Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.");
    // Values no integer holds.
    EXPECT_EQ(qvx_motor::TruncateToInt(std::nan("")), 0);
    // Converting a double beyond the range of int is undefined in C++, so such values have to be
    // caught before the cast; this one is held at the largest int.
    EXPECT_EQ(qvx_motor::TruncateToInt(1e300), std::numeric_limits<int>::max());
    // Cut towards zero; rounding down would give -3.
    EXPECT_EQ(qvx_motor::TruncateToInt(-2.7), -2);
}

}  // namespace
