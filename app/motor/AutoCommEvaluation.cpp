/*
 * Turns the record of a run into verdicts, proposals and message texts for Hall sensors, encoder,
 * index, resolution and commutation modes. The Hall, encoder and index checks return 1 for
 * accepted, 0 for not taken and -1 for rejected; WiringAdvice builds its text from the -1 results.
 * Several functions also change the record, clearing what they do not accept, so a later call sees
 * what an earlier one left: a zeroed countsPerCycle, for example, alters the line count test.
 * Findings gather in a message string owned by the caller, and nothing is kept here between calls.
 */
#include "app/motor/AutoCommEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/ui/NumberText.h"

namespace qvx_motor {

namespace {

// 65536 angle units make a full turn, so one degree is 65536 / 360 units.
constexpr double kAngleUnitsPerDegree = 182.04444;
constexpr int kSequenceLength = 6;
// All eight state bits set at once marks a record without a Hall table.
constexpr std::int32_t kNoHallTable = 255;

using Sequence = std::array<std::int32_t, kSequenceLength>;

// One cycle of Hall states, with bits 0 to 2 standing for sensors 1 to 3. Each table starts at
// state 1, neighbours differ in a single bit, and the backward table is the forward one read in
// reverse.
constexpr Sequence kSixtyForward{1, 3, 7, 6, 4, 0};
constexpr Sequence kSixtyBackward{1, 0, 4, 6, 7, 3};
constexpr Sequence kOneTwentyForward{1, 5, 4, 6, 2, 3};
constexpr Sequence kOneTwentyBackward{1, 3, 2, 6, 4, 5};

bool NearSixtyMultiple(double angle, double tolerance)
{
    // Angles just below a full turn become small negative ones, so that 358 counts as -2 and lies
    // near 0 instead of 58 away from 300.
    if (angle > 350.0)
        angle -= 360.0;
    for (int k = 0; k < 6; ++k) {
        if (std::fabs(angle - 60.0 * k) <= tolerance)
            return true;
    }
    return false;
}

}  // namespace

// Rotates the six captured states until state 1 leads and compares them with the four tables. A
// capture of 4, 6, 2, 3, 1, 5 becomes 1, 5, 4, 6, 2, 3 and is named 120.
std::string ClassifyHallPhasing(const AutoCommutationData& data, double tolerance)
{
    const std::int32_t* begin = data.hallSequence;
    const std::int32_t* end = data.hallSequence + kSequenceLength;
    // All four tables contain state 1, so a capture without it cannot match any of them.
    const std::int32_t* first = std::find(begin, end, 1);
    if (first == end)
        return "Other";
    Sequence states{};
    const auto start = static_cast<std::size_t>(first - begin);
    for (std::size_t i = 0; i < states.size(); ++i)
        states[i] = data.hallSequence[(start + i) % kSequenceLength];
    std::string phasing = "Other";
    if (states == kSixtyForward || states == kSixtyBackward)
        phasing = "60";
    else if (states == kOneTwentyForward || states == kOneTwentyBackward)
        phasing = "120";
    // The right order alone is not enough: the angle of each state must also lie near a multiple
    // of 60 degrees. The range test comes first because the state indexes the angle table.
    for (std::int32_t state : data.hallSequence) {
        if (state < 0 || state > 7 || !NearSixtyMultiple(data.hallStateAngle[state], tolerance))
            return "Other";
    }
    return phasing;
}

// Counts for each sensor in how many states its bit is set: none means always off, all of them
// always on. For 1, 3, 1, 3 sensor 1 is always on, sensor 3 always off and sensor 2 is not listed.
std::string ListStuckHallSensors(const std::int32_t* sequence, int count)
{
    // At least two entries are read even for a smaller count, so the array has to hold two or
    // more.
    count = std::clamp(count, 2, kSequenceLength);
    std::string text;
    for (int sensor = 0; sensor < 3; ++sensor) {
        const std::int32_t bit = 1 << sensor;
        int set = 0;
        for (int i = 0; i < count; ++i)
            set += (sequence[i] & bit) != 0 ? 1 : 0;
        const std::string name = "-  Hall Sensor " + std::to_string(sensor + 1);
        if (set == 0)
            text += "\n" + name + " is always off.";
        else if (set == count)
            text += "\n" + name + " is always on.";
    }
    return text;
}

std::string DescribeHallError(AutoCommutationData& data)
{
    int valid = 0;
    std::array<int, 3> set{};
    // Bit n of the mask says that state n was seen. States 1, 3 and 5 give valid = 3 with sensor 1
    // set in all three, so the text names stuck sensors instead of inconsistent transitions.
    for (int state = 0; state < 8; ++state) {
        if ((data.hallStateMask & (1 << state)) == 0)
            continue;
        ++valid;
        for (int sensor = 0; sensor < 3; ++sensor)
            set[sensor] += (state & (1 << sensor)) != 0 ? 1 : 0;
    }
    const bool everySensorMoves = std::all_of(set.begin(), set.end(), [valid](int n) { return n != 0 && n != valid; });
    std::string text = everySensorMoves ? "AutoCommutation has detected inconsistent Hall transitions."
                                        : "Invalid Hall Sensor(s):" + ListStuckHallSensors(data.hallSequence, valid);
    // The mask is overwritten only after it was counted. CheckHalls tests for this value before
    // calling here, so a rejected table is described once.
    data.hallStateMask = kNoHallTable;
    std::fill(std::begin(data.hallStateAngle), std::end(data.hallStateAngle), 0.0);
    return text;
}

// Converts a position within the electrical cycle to angle units, shifted by 270 degrees and
// wrapped to one turn. With 2000 of 4000 counts the position is 180 degrees, the shift makes it
// 450, the wrap 90, and the result is 16384.
int ConvertCountsToCommutationAngle(std::int32_t counts, std::int32_t countsPerCycle)
{
    if (countsPerCycle == 0)
        return 0;
    // Going through the unsigned type keeps counts above the signed 32-bit range positive.
    const double c = static_cast<double>(static_cast<std::uint32_t>(counts));
    const double perCycle = static_cast<double>(static_cast<std::uint32_t>(countsPerCycle));
    const double degrees = std::fmod(c * 65536.0 / perCycle / kAngleUnitsPerDegree + 270.0, 360.0);
    return static_cast<int>(degrees * kAngleUnitsPerDegree);
}

namespace {

constexpr double kResolutionTolerance = 0.015;

std::string FormatNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Whether a proposal differs from the present value by more than the
// tolerance; a present value of 0 always differs.
bool Differs(double proposal, double present)
{
    // The test for 0 comes first and keeps the division from running with a zero divisor. Against
    // a present 1000, a proposal of 1010 is the same and 1020 differs.
    return present == 0.0 || std::fabs(1.0 - proposal / present) > kResolutionTolerance;
}

}  // namespace

// Returns the resolution text to propose, and the present text unchanged when nothing can be
// computed or the difference is within tolerance; ResolutionChanged then finds equal texts and
// reports nothing. It also writes to the record and to the inputs.
std::string ProposeEncoderResolution(AutoCommutationData& data, ResolutionInputs& inputs)
{
    if (inputs.encoderResult != 1)
        data.countsPerCycle = 0;
    const double counts = static_cast<double>(static_cast<std::uint32_t>(data.countsPerCycle));
    const double present = std::trunc(ResolutionTextValue(inputs.presentText));
    const double polePairs = static_cast<double>(inputs.poles / 2);
    const bool pitchUsable = inputs.polePitch > 0.0 && std::isfinite(inputs.polePitch);
    if (!inputs.optionCode2Or3) {
        // A linear motor without a usable pole pitch has nothing to propose.
        double lines = std::numeric_limits<double>::quiet_NaN();
        // A measured index period wins over the count per cycle: 8192 counts between indices give
        // 2048 lines. Without it, 2048 counts per cycle and 4 pole pairs lead to the same 2048.
        if (!inputs.linear && inputs.indexResult != 0 && data.indexPeriod != 0.0)
            lines = std::trunc(data.indexPeriod * 0.25 + 0.5);
        else if (!inputs.linear)
            lines = std::trunc(counts * 0.25 * polePairs + 0.5);
        else if (pitchUsable)
            lines = std::trunc(counts * 0.25 / inputs.polePitch + 0.5);
        // NaN stands for no proposal, which is why it is the starting value.
        if (!std::isfinite(lines))
            return inputs.presentText;
        if (lines <= 0.0)
            return "0";
        // Here the present text is an exponent of two, so the comparison is made in counts and the
        // answer goes back to an exponent: 262144 lines are 1048576 counts, proposed as 20.
        if ((inputs.optionCode == 6 || inputs.optionCode == 7) && !inputs.linear) {
            if (Differs(4.0 * lines, std::exp2(present)))
                return FormatNumber("%.0f", std::trunc(std::log2(4.0 * lines) + 0.5));
            return inputs.presentText;
        }
        return Differs(lines, present) ? FormatNumber("%.0f", lines) : inputs.presentText;
    }
    double perCycle = counts;
    double proposal = std::numeric_limits<double>::quiet_NaN();
    if (!inputs.linear) {
        // A measured count within 1 percent of the present one is replaced by it, in the record
        // too, so that small scatter does not change the proposal: 1008 against 1000 becomes 1000.
        // A larger deviation, such as 1020, is kept and becomes the new present count.
        if (inputs.presentCountsPerCycle > 0.0 &&
            std::fabs(perCycle - inputs.presentCountsPerCycle) <= 0.01 * inputs.presentCountsPerCycle) {
            perCycle = std::trunc(inputs.presentCountsPerCycle);
            data.countsPerCycle = static_cast<std::int32_t>(static_cast<std::uint32_t>(perCycle));
        } else {
            inputs.presentCountsPerCycle = perCycle;
        }
        proposal = perCycle * polePairs / 256.0;
    } else if (pitchUsable) {
        proposal = perCycle / 256.0 / inputs.polePitch;
    }
    if (!std::isfinite(proposal))
        return inputs.presentText;
    if (proposal <= 0.0)
        return "0";
    return Differs(proposal, present) ? FormatNumber("%0.4f", proposal) : inputs.presentText;
}

void ComputeCommutationModes(const CommutationModeInputs& inputs, int& motorType, int& syncMode)
{
    // Type 3 is left as it is. Otherwise the lowest two bits come from the chosen type and the
    // higher ones stay: present type 5 with choice 2 gives 4 | 2 = 6.
    motorType = inputs.presentMotorType == 3 ? 3 : (inputs.presentMotorType & ~3) | (inputs.type & 3);
    switch (inputs.sync) {
    case 1:
        syncMode = 6;
        break;
    case 2:
        syncMode = inputs.hallsTicked ? 7 : (inputs.resolver ? 3 : 0x23);
        break;
    default:
        // The index tick takes precedence over the Halls; bit 2 of the present motor type counts
        // like a Halls tick.
        if (inputs.indexTicked)
            syncMode = 0x41;
        else if (inputs.hallsTicked || (inputs.presentMotorType & 4) != 0)
            syncMode = 0x40;
        else
            syncMode = 8;
        break;
    }
}

// Clamps before converting because casting a double outside the int range is undefined. NaN is
// tested first, since it fails both comparisons and would reach the cast.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// AppendFinding recognises the stuck sensor text by this prefix, so it has to match the wording in
// DescribeHallError.
constexpr char kStuckSensors[] = "Invalid Hall Sensor(s):";
// Hall transitions consistent: bits 0, 1, 3, 4 and 5 of the second check word.
constexpr std::int32_t kHallsConsistent = 0x3B;
// What the line-count test needs of the first check word: bits 0, 2, 5 and 6.
constexpr std::int32_t kLineCountChecks = (1 << 6) | (1 << 5) | check::kIndexCaptures | check::kEdgeSyncComputed;

void DropHallTable(AutoCommutationData& data)
{
    data.hallStateMask = kNoHallTable;
    std::fill(std::begin(data.hallStateAngle), std::end(data.hallStateAngle), 0.0);
}

// Text is cut at 511 characters. The values go through C variable arguments, so strings must be
// passed as c_str().
std::string Format(const char* format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// True only if all the asked bits are set; one of several is not enough.
bool Has(std::int32_t word, std::int32_t bits)
{
    return (word & bits) == bits;
}

}  // namespace

void AppendFinding(std::string& message, const std::string& finding)
{
    // The first finding and the stuck sensor text are added without a line break in front.
    if (message.empty() || finding.starts_with(kStuckSensors))
        message += finding;
    else
        message += "\n" + finding;
}

// Returns 0 when no Hall sequence was found or the option code is neither 0 nor 3, 1 with the
// phasing when the transitions are consistent, and -1 otherwise. Only the accepted case keeps the
// table and the edge positions.
HallCheck CheckHalls(AutoCommutationData& data, int optionCode, double tolerance, std::string& message)
{
    HallCheck check;
    if (!Has(data.checkFlags2, check2::kHallSequenceFound) || (optionCode != 0 && optionCode != 3)) {
        DropHallTable(data);
        data.positiveHallEdgeSync = -1;
        data.negativeHallEdgeSync = -1;
        check.result = 0;
        return check;
    }
    if (Has(data.checkFlags2, kHallsConsistent)) {
        check.result = 1;
        check.phasing = ClassifyHallPhasing(data, tolerance);
        return check;
    }
    data.positiveHallEdgeSync = -1;
    data.negativeHallEdgeSync = -1;
    // A mask of 0 or 255 holds no seen states to describe, so the Halls are then rejected without
    // a finding.
    if (data.hallStateMask != kNoHallTable && data.hallStateMask != 0)
        AppendFinding(message, DescribeHallError(data));
    else
        DropHallTable(data);
    check.result = -1;
    return check;
}

int CheckEncoder(AutoCommutationData& data, std::string& message)
{
    // Without the edge sync there is no count to judge, which is 0 and not a rejection; a bad line
    // fit is one and adds a finding.
    if (!Has(data.checkFlags, check::kEdgeSyncComputed)) {
        data.countsPerCycle = 0;
        return 0;
    }
    if (Has(data.checkFlags, check::kLineFit))
        return 1;
    AppendFinding(message, kInconsistentEncoder);
    return -1;
}

bool CheckLineCount(const AutoCommutationData& data, const LineCountInputs& inputs, std::string& message)
{
    bool passes = Has(data.checkFlags, kLineCountChecks);
    // With a count of 0 there is no expected period, so the flags alone decide.
    if (passes && data.countsPerCycle != 0) {
        const double counts = static_cast<double>(static_cast<std::uint32_t>(data.countsPerCycle));
        const float factor = inputs.linear ? inputs.poles * 4.0f : inputs.poles * 0.5f;
        const int indices = inputs.indices > 0 ? inputs.indices : 1;
        // For 2048 counts, 8 poles and one index a rotary motor should show 2048 * 4 = 8192 counts
        // between indices. The tolerance is in degrees of that period: 3.6 allows less than 81.92
        // counts either way.
        const double expected = counts * static_cast<double>(factor) / indices;
        passes = std::fabs(data.indexPeriod - expected) < expected * data.lineCountTolerance / 360.0;
    }
    if (!passes)
        AppendFinding(message, inputs.linear ? kLinearLineCountWrong : kRotaryLineCountWrong);
    return passes;
}

// Accepts the index only if both directions, the encoder fit and the line count agree.
// Contradicting directions give -1, while a failed fit or line count gives 0.
int CheckIndex(AutoCommutationData& data, const LineCountInputs& inputs, std::string& message)
{
    if (!inputs.linear && Has(data.checkFlags, check::kEdgeSyncComputed | check::kIndexCaptures)) {
        if (Has(data.checkFlags, check::kForwardIndex | check::kReverseIndex)) {
            const bool taken = Has(data.checkFlags, check::kEdgeSyncComputed | check::kLineFit) &&
                               CheckLineCount(data, inputs, message);
            return taken ? 1 : 0;
        }
        AppendFinding(message, kInconsistentIndex);
        return -1;
    }
    // Clearing this bit also makes a later CheckLineCount on the same record fail, because it is
    // among the bits required there.
    data.checkFlags &= ~check::kIndexCaptures;
    data.positiveIndexSync = -1;
    data.negativeIndexSync = -1;
    return 0;
}

std::string ProposeResolverResolution(AutoCommutationData& data, int encoderResult, int resolution, int indices,
                                      int poles)
{
    if (encoderResult != 1)
        data.countsPerCycle = 0;
    if (encoderResult == 0)
        return FormatNumber("%0.0f", 0.0);
    const double base = static_cast<double>(indices);
    // The resolution packs two exponents of two, one in each 16-bit half. With 12 above, 14 below
    // and one index the candidates are 4096 and 16384; 1000 counts and 4 pole pairs measure 4000,
    // within 5 percent of 4096, so 4096 is proposed.
    const unsigned bits = static_cast<unsigned>(resolution);
    const double coarse = resolution != 0 ? std::exp2(static_cast<double>((bits >> 16) & 0xFFFF)) * base : 0.0;
    const double fine = resolution != 0 ? std::exp2(static_cast<double>(bits & 0xFFFF)) * base : 0.0;
    const double measured =
        static_cast<double>(static_cast<std::uint32_t>(data.countsPerCycle)) * static_cast<double>(poles / 2);
    auto near = [measured](double value) { return value * 0.95 <= measured && measured <= value * 1.05; };
    if (near(coarse))
        return FormatNumber("%0.0f", coarse);
    // The upper half was tried first and wins if both fit; if neither does, the measured value
    // itself is proposed.
    if (near(fine))
        return FormatNumber("%0.0f", fine);
    return FormatNumber("%0.0f", measured);
}

std::string MotorDataAdvice(bool linearCommutation, float poles, const std::string& positionUnit)
{
    // The same argument fills the pole pitch or the number of poles, depending on the motor, and
    // is cut to a whole number.
    const int p = TruncateToInt(poles);
    if (linearCommutation)
        return Format("\n\nIf the Pole Pitch (%d %s) in the Motor Data window is correct,\nthen AutoCommutation has a "
                      "high degree of probability for correct data.",
                      p, positionUnit.c_str());
    return Format("\n\nIf the Number of Poles (%d) in the Motor Data window is correct,\nthen AutoCommutation has a "
                  "high degree of probability for correct data.",
                  p);
}

std::string WiringAdvice(int halls, int encoder, int index)
{
    // A rejected index points to the encoder wiring as well. Results of 0 lead to no advice.
    const bool encoderRejected = encoder == -1 || index == -1;
    if (halls == -1 && encoderRejected)
        return "  Please verify Hall Sensor and Encoder wiring.";
    if (halls == -1)
        return "  Please verify Hall Sensor wiring.";
    if (encoderRejected)
        return "  Please verify Encoder wiring.";
    return {};
}

int HallPhasingChanged(const std::string& proposed, const std::string& present, std::string& message)
{
    if (proposed == present)
        return 0;
    // The degree sign as a single byte of the Windows ANSI code page; it is left out when the
    // phasing is not a number.
    const char* degree = proposed.empty() || proposed.find("Other") != std::string::npos ? "" : "\xB0";
    AppendFinding(message, Format(present.empty() ? "AutoCommutation Found %s%s Hall Phasing."
                                                  : "AutoCommutation Found %s%s Hall Phasing",
                                  proposed.c_str(), degree));
    return 1;
}

// Reports a change when the difference exceeds 1.5 percent of the counts per cycle, not of the
// present value: with 2048 counts, 2100 against 2048 is reported and 2060 is not. Fractions count
// only for the option codes listed in reals.
int ResolutionChanged(const std::string& proposed, const std::string& present, int optionCode,
                      std::int32_t countsPerCycle, const std::string& unit, std::string& message)
{
    if (proposed == present)
        return 0;
    const bool reals = optionCode == 2 || optionCode == 3 || optionCode == 6 || optionCode == 7;
    const double proposedValue = ResolutionTextValue(proposed);
    const double presentValue = ResolutionTextValue(present);
    const double difference =
        reals ? proposedValue - presentValue : std::trunc(proposedValue) - std::trunc(presentValue);
    // A smaller proposal is as much a change as a larger one.
    const double ratio = std::fabs(difference) / static_cast<double>(static_cast<std::uint32_t>(countsPerCycle));
    // The negated comparison also catches NaN: equal values with a count of 0 give 0 / 0 and count
    // as unchanged, while a real difference gives infinity and is reported.
    if (!(ratio > kResolutionTolerance))
        return 0;
    AppendFinding(message, Format("AutoCommutation Found %s %s.", proposed.c_str(), unit.c_str()));
    return 1;
}

int PolarityChanged(const std::string& proposed, const std::string& present, std::string& message)
{
    // An empty present polarity offers nothing to compare with, so it is not a change.
    if (present.empty() || proposed == present)
        return 0;
    AppendFinding(message,
                  "AutoCommutation Found Primary Feedback Polarity\nis the opposite from the Motor Data value.");
    return 1;
}

// Text that does not parse gives 0, which Differs treats as different from any proposal.
double ResolutionTextValue(const std::string& text)
{
    double value = 0.0;
    return ParseDouble(text, value) ? value : 0.0;
}

}  // namespace qvx_motor
