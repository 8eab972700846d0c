/*
 * Converts between the drive's cached encoder parameters and the members the motor pages edit,
 * with Resolution at the centre. SetMotor stores the motor and reads everything, since the motor's
 * kind, poles and pole pitch decide how cycle counts become a resolution. WriteToDrive reverses
 * this: the setters fill the cached parameters first, and the block writes follow. Derived classes
 * take part through the virtual counts-per-line methods, which scale the same arithmetic for their
 * encoder.
 */
#include "app/motor/MotorFeedbackObject.h"

#include <cmath>
#include <cstdint>

#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"

using namespace qvx_motor;
using qvx_drive::Rounding;
using qvx_drive::ToParameterInt;

namespace {

// Drops the fraction toward zero, so callers that want a non-negative value rounded add 0.5 first.
int Truncated(double value)
{
    return ToParameterInt(value, Rounding::kTruncate);
}

}  // namespace

// Needs x above zero; callers test for that beforehand.
double Log2(double x)
{
    return std::log(x) / std::log(2.0);
}

CMotorFeedbackObject::CMotorFeedbackObject() : OptionCode(qvx_motor::GetOptionCode()) {}

CMotorFeedbackObject::~CMotorFeedbackObject() = default;

void CMotorFeedbackObject::SetMotor(CMotorDataObject* motor)
{
    // The motor must be stored before the read, which asks it whether it is linear and for its
    // dimensions. With a null motor the read takes the rotary path with no poles, and Resolution
    // becomes 0.
    Motor = motor;
    ReadFromDrive();
    if (Motor != nullptr)
        Motor->EncoderLineCount = Truncated(Resolution);
}

bool CMotorFeedbackObject::MotorIsLinear() const
{
    return Motor != nullptr && Motor->IsLinear();
}

double CMotorFeedbackObject::MotorPoles() const
{
    return Motor != nullptr ? Motor->Poles : 0.0;
}

double CMotorFeedbackObject::MotorPolePitch() const
{
    return Motor != nullptr ? Motor->PolePitch : 0.0;
}

std::string CMotorFeedbackObject::PolePitchDistance() const
{
    if (Motor == nullptr)
        return {};
    // For "mm/e.c" the result is "mm".
    const std::string& units = Motor->PolePitchUnits;
    const std::size_t slash = units.find('/');
    return slash == std::string::npos ? std::string() : units.substr(0, slash);
}

bool CMotorFeedbackObject::PolePitchUnitsContain(const char* word) const
{
    return Motor != nullptr && Motor->PolePitchUnits.find(word) != std::string::npos;
}

std::string CMotorFeedbackObject::GetResolutionUnits()
{
    return "counts/rev";
}

int CMotorFeedbackObject::GetCommutationCountsPerLine()
{
    return 1;
}

int CMotorFeedbackObject::GetEncoderCountsPerLine()
{
    return 1;
}

double CMotorFeedbackObject::ResolutionForVelocityCounts(double counts)
{
    // The divisor is virtual: 8192 counts give 2048 lines for an encoder with four counts per
    // line, and 8192 in this class.
    return counts / GetEncoderCountsPerLine();
}

double CMotorFeedbackObject::ResolutionFieldValue()
{
    return Resolution;
}

void CMotorFeedbackObject::ReadFromDrive()
{
    ReadEncoderDirection();
    ReadSerialEncoderType();
    ReadPositionInterpolation();
    // Must come before ReadStepsPerRevolution, which multiplies by the Resolution set here.
    if (MotorIsLinear())
        ReadLinearCycleCounts();
    else
        ReadRotaryCycleCounts();
    ReadStepsPerRevolution();
    ReadSyncCounts();
    ReadNumberOfIndices();
}

void CMotorFeedbackObject::WriteToDrive()
{
    // The false leaves the block write out, because the same block is written below after all
    // setters have run.
    WriteEncoderDirection(false);
    WriteSerialEncoderType();
    WritePositionInterpolation();
    WriteElectricalCycleCounts();
    WriteStepsPerRevolution();
    WriteSyncCounts();
    WriteNumberOfIndices();

    WriteParameter(kCurrentLoopControlBlock);
    WriteParameter(kCommutationParametersBlock);
    WriteParameter(kMotorFeedbackBlock);
    WriteParameter(kStoredMotorData2Block);
    WriteParameter(kEncoderDirection);
    WriteParameter(kStoredSetupSoftwareBlock);

    WriteVerifiedAndWait(kEncoderDataBlock, 2000);
}

void CMotorFeedbackObject::ReadEncoderDirection()
{
    // Two independent flags share one parameter: a value of 2 gives EncoderDirection0 = 0 and
    // EncoderDirection1 = 1.
    const int direction = GetInt(kEncoderDirection);
    EncoderDirection0 = direction & 1;
    EncoderDirection1 = (direction >> 1) & 1;
}

void CMotorFeedbackObject::WriteEncoderDirection(bool writeBlock)
{
    // The masks keep each flag to its own bit, so an odd member value cannot spill into the other
    // one.
    SetInt(kEncoderDirection, ((EncoderDirection1 & 1) << 1) | (EncoderDirection0 & 1));
    if (writeBlock)
        WriteParameter(kCurrentLoopControlBlock);
}

void CMotorFeedbackObject::ReadSerialEncoderType()
{
    const int type = GetInt(kSerialEncoderType);
    // Values outside 0 to 2 read as 0, and a later write then stores that 0 in place of the old
    // value.
    SerialEncoderType = type >= 0 && type <= 2 ? type : 0;
}

void CMotorFeedbackObject::WriteSerialEncoderType()
{
    SetInt(kSerialEncoderType, SerialEncoderType);
}

void CMotorFeedbackObject::ReadPositionInterpolation()
{
    const int interpolation = GetInt(kPositionInterpolation);
    // The accepted range is 0 to 16; other values read as 0.
    PositionInterpolation = interpolation >= 0 && interpolation <= 16 ? interpolation : 0;
}

void CMotorFeedbackObject::WritePositionInterpolation()
{
    SetInt(kPositionInterpolation, PositionInterpolation);
}

void CMotorFeedbackObject::ReadRotaryCycleCounts()
{
    // The drive keeps the counts per electrical cycle as a whole number plus a fraction, and a
    // revolution has one cycle per pole pair. With 6 poles and 1333 + 1/3 counts, the total is 3 *
    // 1333 + 3 * 1 / 3 = 4000 counts, or 1000 lines at four counts each.
    const int whole = GetInt(kEncoderCountsPerElectricalCycle);
    const int numerator = GetInt(kEncoderCountsAdjustAmount);
    const int denominator = GetInt(kElectricalCycleAdjustCount);
    // The pole pairs, rounded.
    const double pairs = Truncated(MotorPoles() * 0.5 + 0.5);
    double total = pairs * whole;
    // Multiplying by the pairs before dividing lets the fraction come out whole. A zero
    // denominator means there is no fraction.
    if (denominator != 0)
        total += pairs * numerator / denominator;
    // Whole lines; halves go to the even neighbour as printed numbers do.
    Resolution = std::nearbyint(total / GetCommutationCountsPerLine());
}

void CMotorFeedbackObject::ReadLinearCycleCounts()
{
    const int whole = GetInt(kEncoderCountsPerElectricalCycle);
    const int numerator = GetInt(kEncoderCountsAdjustAmount);
    const int denominator = GetInt(kElectricalCycleAdjustCount);
    double counts = whole;
    if (denominator != 0)
        counts += static_cast<double>(numerator) / denominator;
    const double pitch = MotorPolePitch();
    // A motor without a pole pitch has no resolution per length.
    Resolution = pitch != 0.0 ? counts / GetCommutationCountsPerLine() / pitch : 0.0;
    // A quarter of Resolution in whole lines, which the digital encoder class multiplies by 4
    // again when it writes: 4000 gives 1000.
    LinearLineCount = Truncated(Resolution * 0.25);
}

void CMotorFeedbackObject::WriteElectricalCycleCounts()
{
    const int countsPerLine = GetCommutationCountsPerLine();
    // A negative resolution has no counts.
    const double resolution = Resolution > 0.0 ? Resolution : 0.0;
    double cyclesPerUnit = 0.0;
    int denominator = 0;
    if (MotorIsLinear()) {
        cyclesPerUnit = 1.0 / MotorPolePitch();
        // The linear fraction is kept in tenths of a count, while a rotary one uses the pole pairs
        // as its denominator, since counts per revolution divided by the pairs leave a remainder
        // in exactly those parts.
        denominator = 10;
    } else {
        cyclesPerUnit = MotorPoles() * 0.5;
        denominator = Truncated(cyclesPerUnit + 0.5);
    }
    // For 1000 lines at four counts and 6 poles this is 4000 / 3 = 1333.33, stored as whole 1333,
    // numerator 1 and denominator 3.
    const double counts = countsPerLine * resolution / cyclesPerUnit;
    double wholePart = 0.0;
    const double fraction = std::modf(counts, &wholePart);
    const int whole = Truncated(wholePart + 0.5);
    // Rounding can lift the numerator to the denominator: a linear fraction of 0.97 becomes 10/10,
    // reduced to 5/5 below, which reads back as one full count.
    int numerator = Truncated(fraction * denominator + 0.5);

    // Reduce the fraction by the factors up to the denominator's rounded
    // square root.
    for (int n = Truncated(std::sqrt(static_cast<double>(denominator)) + 0.5); n >= 2; --n) {
        if (numerator % n != 0)
            continue;
        // Repeats for a factor contained more than once, so 4/8 becomes 2/4 and then 1/2. The
        // inner test stops as soon as the numerator can no longer be divided exactly.
        while (denominator != 0 && denominator % n == 0) {
            denominator /= n;
            numerator /= n;
            if (numerator % n != 0)
                break;
        }
    }

    SetInt(kElectricalCycleAdjustCount, denominator);
    SetInt(kEncoderCountsPerElectricalCycle, whole);
    SetInt(kEncoderCountsAdjustAmount, numerator);

    // The float parameter keeps a fractional resolution; the integer one rounds to whole lines
    // before multiplying. At four counts, 1000.6 lines give 4002.4 or 4004.
    if (IsAvailable(kEncoderResolutionFloat))
        SetFloat(kEncoderResolutionFloat, static_cast<float>(GetEncoderCountsPerLine() * resolution));
    else
        SetInt(kEncoderResolution, Truncated(GetEncoderCountsPerLine() * std::trunc(resolution + 0.5)));
}

void CMotorFeedbackObject::ReadStepsPerRevolution()
{
    StepsPerRevolution = 0;
    if (IsAvailable(kEncoderStepsPerSinePeriod)) {
        const double lines = std::trunc(Resolution);
        // The member counts steps over a whole revolution, the parameter counts them per sine
        // period: 1000 lines of 256 steps give 256000.
        StepsPerRevolution = Truncated(lines * GetInt(kEncoderStepsPerSinePeriod));
    }
}

void CMotorFeedbackObject::WriteStepsPerRevolution()
{
    int steps = StepsPerRevolution;
    const int lines = Truncated(Resolution);
    // Back to steps per period by integer division, which drops a remainder. The test avoids a
    // division by zero when there is no whole line.
    if (lines > 0)
        steps /= lines;
    if (IsAvailable(kEncoderStepsPerSinePeriod))
        SetInt(kEncoderStepsPerSinePeriod, steps);
}

void CMotorFeedbackObject::ReadSyncCounts()
{
    const int clockwise = GetInt(kEncoderClockwiseSyncCount);
    const int counterClockwise = GetInt(kEncoderCounterClockwiseSyncCount);
    // One negative count is enough to make the pair count as not set.
    SyncCountsSet = clockwise >= 0 && counterClockwise >= 0;
}

void CMotorFeedbackObject::WriteSyncCounts()
{
    // The counts themselves are not kept, only whether they are set, so a write replaces both by 0
    // or by -1, which reads back as not set.
    const int value = SyncCountsSet ? 0 : -1;
    SetInt(kEncoderClockwiseSyncCount, value);
    SetInt(kEncoderCounterClockwiseSyncCount, value);
}

void CMotorFeedbackObject::ReadNumberOfIndices()
{
    NumberOfIndices = GetInt(kMotorNumberOfIndices);
}

void CMotorFeedbackObject::WriteNumberOfIndices()
{
    SetInt(kMotorNumberOfIndices, NumberOfIndices);
}
