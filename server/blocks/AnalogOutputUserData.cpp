#include "server/blocks/AnalogOutputUserData.h"

#include <cmath>
#include <utility>

#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/RequestDescriptorSource.h"

namespace {
namespace analog_output_user_data {

// Source selection code (upper signal number << 16 | lower) -> the
// parameter that carries the same signal.
constexpr std::pair<uint32_t, uint32_t> kSourceReferences[] = {
    {0x00000000, 0x00000000},  // no source: id 0
    {0x00020001, 0x00020000},  // q-axis current target
    {0x004F0003, 0x00020001},  // q-axis current demand
    {0x004F0004, 0x00020002},  // q-axis current measured
    {0x00070006, 0x00020004},  // d-axis current target
    {0x004F0008, 0x00020005},  // d-axis current demand
    {0x004F0009, 0x00020006},  // d-axis current measured
    {0x004F0054, 0x00020006},  // d-axis current measured
    {0x000C000B, 0x00020008},  // present current limit
    {0x004F000D, 0x00020009},  // phase A current
    {0x004F000E, 0x0002000A},  // phase B current
    {0x004F000F, 0x0002000B},  // phase angle
    {0x0057000F, 0x0002000B},  // phase angle
    {0x004F0053, 0x0002000D},  // flux reference current demand
    {0x00520051, 0x0002000E},  // flux reference current measured
    {0x004F0055, 0x0002000F},  // flux reference current error
    {0x004F0056, 0x00020010},  // stator angle
    {0x00570056, 0x00020010},  // stator angle
    {0x004F0033, 0x00070000},  // DC bus voltage
    {0x00250024, 0x00080000},  // primary feedback position
    {0x002C0026, 0x00080002},  // synchronization error
    {0x004F0037, 0x000C0000},  // analog input 1
    {0x004F0038, 0x000C0001},  // analog input 2
    {0x004F0039, 0x000C0002},  // analog input 3
    {0x004F0050, 0x000C0003},  // analog input 4
    {0x004F003C, 0x00260000},  // amplifier temperature
    {0x003E003D, 0x00260001},  // motor temperature
    {0x00110010, 0x00320000},  // velocity feedback
    {0x00130012, 0x00320001},  // velocity measured
    {0x00150014, 0x00320002},  // velocity target
    {0x00170016, 0x00320003},  // velocity demand
    {0x00190018, 0x00320004},  // velocity error
    {0x00590058, 0x00340000},  // commanded input 1
    {0x005B005A, 0x00340001},  // commanded input 2
    {0x005D005C, 0x00340002},  // commanded input 3
    {0x005F005E, 0x00340003},  // commanded input 4
    {0x00610060, 0x00340004},  // commanded input 5
    {0x00630062, 0x00340005},  // commanded input 6
    {0x00650064, 0x00340006},  // commanded input 7
    {0x00670066, 0x00340007},  // commanded input 8
    {0x003B003A, 0x00360000},  // command limiter input (resolved through the configuration)
    {0x001B001A, 0x003B0000},  // position measured
    {0x001D001C, 0x003B0001},  // position target
    {0x001F001E, 0x003B0002},  // position demand
    {0x00210020, 0x003B0003},  // position error
    {0x006F006E, 0x00540000},  // deadband input
    {0x004F0076, 0x00580001},  // PWM input duty cycle
    {0x00780077, 0x005D0000},  // bi-quad filter 1 output (resolved through the configuration)
    {0x007A0079, 0x005D0001},  // bi-quad filter 2 output
    {0x007C007B, 0x005D0002},  // bi-quad filter 3 output
    {0x007E007D, 0x005D0003},  // bi-quad filter 4 output
    {0x0080007F, 0x005D0004},  // bi-quad filter 5 output
    {0x00820081, 0x005D0005},  // bi-quad filter 6 output
    {0x008A0089, 0x00630000},  // auxiliary feedback position
};
static_assert(std::size(kSourceReferences) == 54);

// The loop signals a command limiter input or a bi-quad filter output
// converts as.
constexpr uint32_t kCurrentTarget = 0x20000;
constexpr uint32_t kVelocityTarget = 0x320002;
constexpr uint32_t kPositionTarget = 0x3B0001;

constexpr uint32_t kCommandedInputFirst = 0x340000;
constexpr uint32_t kCommandedInputLast = 0x340007;
constexpr uint32_t kCommandLimiterInput = 0x360000;
constexpr uint32_t kBiQuadOutputFirst = 0x5D0000;
constexpr uint32_t kBiQuadOutputLast = 0x5D0005;

// Drive configuration values the references depend on.
constexpr uint32_t kDriveCommandMode = 0x2F0027;       // D_C_M
constexpr uint32_t kDriveCommandModeFirst = 0x2F0047;  // D_C_M_C0, the later layouts' form
constexpr uint32_t kCurrentLoopBiQuads = 0x2F0034;     // B_C_I_C (also B_C_I_C0)
constexpr uint32_t kVelocityLoopBiQuads = 0x2F0038;    // B_V_I_C (also B_V_I_C0)
constexpr uint32_t kPositionLoopBiQuads = 0x2F003B;    // B_P_I_C (also B_P_I_C0)

// The number of fractional bits of a reference scale (14 for 2^-14, 0 for
// 1), truncated towards zero; 0 for a scale that has none.
int32_t FractionalBits(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0;
    const double bits = std::log2(1.0 / scale) + 0.00001;
    if (!std::isfinite(bits) || std::fabs(bits) > 4096.0)
        return 0;
    return static_cast<int32_t>(std::trunc(bits));
}

// The first factor of a unit entry, 1 when the entry has none.
double FirstFactor(const UnitScalingTable::UnitEntry& unit)
{
    const double* factor = unit.pairs[0][0];
    return factor != nullptr ? *factor : 1.0;
}

}  // namespace analog_output_user_data
}  // namespace

uint32_t CAnalogOutputUserData::FindSourceReference(uint32_t code)
{
    for (const auto& [source, reference] : analog_output_user_data::kSourceReferences)
        if (source == code)
            return reference;
    return 0;
}

bool CAnalogOutputUserData::IsKnownSource(uint32_t code)
{
    for (const auto& entry : analog_output_user_data::kSourceReferences)
        if (entry.first == code)
            return true;
    return false;
}

double CAnalogOutputUserData::ConvertGainToUserUnits(double gain, double referenceScale,
                                                     const UnitScalingTable::UnitEntry& unit, int32_t rightShift)
{
    const int32_t n = analog_output_user_data::FractionalBits(referenceScale);
    const UnitScalingTable::CellPair& pair = unit.pairs[0];
    const double h = pair[0] != nullptr && pair[1] != nullptr ? *pair[0] - *pair[1] : 1.0;
    if (gain == 0.0)
        return 0.0;
    return std::ldexp(10.0 * h * gain, n - rightShift - 16);
}

int32_t CAnalogOutputUserData::ConvertGainFromUserUnits(double userGain, double referenceScale,
                                                        const UnitScalingTable::UnitEntry& unit, double& gain,
                                                        int32_t& rightShift)
{
    const double f = analog_output_user_data::FirstFactor(unit);
    // A gain that is not a number, or a unit without a factor, has no
    // exponent to take: nothing is converted.
    if (!std::isfinite(userGain) || !std::isfinite(f) || f == 0.0)
        return 1;
    const double v = userGain == 0.0 ? 0.001 : userGain;
    const double a = std::fabs(v / 10.0 * (1.0 / f));
    if (!std::isfinite(a) || a == 0.0)
        return 1;
    const int32_t r = static_cast<int32_t>(std::ceil(std::log2(a)));
    const double mantissa = std::ldexp(a, -r);
    const int32_t k = r - analog_output_user_data::FractionalBits(referenceScale) + 16;
    int32_t result = 0;
    if (k >= 0 && k <= 15) {
        gain = std::ldexp(mantissa, k);
        rightShift = 0;
    } else if (k >= -15 && k <= -1) {
        gain = mantissa;
        rightShift = -k;
    } else {
        gain = mantissa;
        rightShift = 0;
        result = 1;
    }
    if (v < 0.0)
        gain = -gain;
    return result;
}

ParameterEntry CAnalogOutputUserData::Descriptor(uint32_t id) const
{
    return descriptors != nullptr ? descriptors->GetRequestDescriptor(1, id) : ParameterEntry{};
}

void CAnalogOutputUserData::ResolveReferenceEntry(ParameterEntry& entry, uint32_t referenceId)
{
    if (referenceId >= analog_output_user_data::kCommandedInputFirst &&
        referenceId <= analog_output_user_data::kCommandedInputLast) {
        entry.binding.scale = 1.0;
        return;
    }
    if (driveConfiguration == nullptr)
        return;
    if (referenceId == analog_output_user_data::kCommandLimiterInput) {
        uint32_t mode = 0;
        driveConfiguration->GetRawValue(analog_output_user_data::kDriveCommandMode, mode);
        uint32_t loop = analog_output_user_data::kCurrentTarget;
        if (Descriptor(analog_output_user_data::kDriveCommandModeFirst).address != 0) {
            const uint32_t m = (mode >> 1) & 7;
            if (m == 2)
                loop = analog_output_user_data::kVelocityTarget;
            else if (m == 3 || m == 4)
                loop = analog_output_user_data::kPositionTarget;
        } else if ((mode & 0x80) != 0) {
            loop = analog_output_user_data::kPositionTarget;
        } else if ((mode & 0x40) != 0) {
            loop = analog_output_user_data::kVelocityTarget;
        }
        entry = Descriptor(loop);
        return;
    }
    if (referenceId >= analog_output_user_data::kBiQuadOutputFirst &&
        referenceId <= analog_output_user_data::kBiQuadOutputLast) {
        const uint32_t mask = 1u << (referenceId - analog_output_user_data::kBiQuadOutputFirst);
        uint32_t position = 0;
        uint32_t velocity = 0;
        uint32_t current = 0;
        driveConfiguration->GetRawValue(analog_output_user_data::kPositionLoopBiQuads, position);
        driveConfiguration->GetRawValue(analog_output_user_data::kVelocityLoopBiQuads, velocity);
        driveConfiguration->GetRawValue(analog_output_user_data::kCurrentLoopBiQuads, current);
        if ((position & mask) != 0)
            entry = Descriptor(analog_output_user_data::kPositionTarget);
        else if ((velocity & mask) != 0)
            entry = Descriptor(analog_output_user_data::kVelocityTarget);
        else if ((current & mask) != 0)
            entry = Descriptor(analog_output_user_data::kCurrentTarget);
    }
}

bool CAnalogOutputUserData::OutputOf(uint32_t index, Output& output) const
{
    if (analogOutputs == nullptr || index > 1)
        return false;
    CAnalogOutputData& b = *analogOutputs;
    if (index == 0)
        output = {&b.outputOneSource, &b.outputOneSourceUpper, &b.outputOneSourceLower, 0x140000,
                  &b.outputOneOffset, &b.outputOneGain,        &b.outputOneRightShift};
    else
        output = {&b.outputTwoSource, &b.outputTwoSourceUpper, &b.outputTwoSourceLower, 0x140004,
                  &b.outputTwoOffset, &b.outputTwoGain,        &b.outputTwoRightShift};
    return true;
}

uint32_t CAnalogOutputUserData::SourceCode(const Output& output) const
{
    if (Descriptor(output.sourceId).address != 0)
        return *output.source;
    return (*output.sourceUpper << 16) + (*output.sourceLower & 0xFFFF);
}

ParameterEntry CAnalogOutputUserData::ReferenceOf(const Output& output)
{
    const uint32_t reference = FindSourceReference(SourceCode(output));
    ParameterEntry entry = Descriptor(reference);
    ResolveReferenceEntry(entry, reference);
    return entry;
}

int32_t CAnalogOutputUserData::GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable&)
{
    Output output;
    if ((id != kOutputOneSource && id != kOutputTwoSource) || !OutputOf(id - kOutputOneSource, output))
        return 1;
    value = SourceCode(output);
    return 0;
}

int32_t CAnalogOutputUserData::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable&)
{
    Output output;
    if ((id != kOutputOneSource && id != kOutputTwoSource) || !OutputOf(id - kOutputOneSource, output))
        return 1;
    if (!IsKnownSource(value))
        return 1;
    if (Descriptor(output.sourceId).address != 0) {
        *output.source = value;
    } else {
        *output.sourceUpper = value >> 16;
        *output.sourceLower = value & 0xFFFF;
    }
    return 0;
}

int32_t CAnalogOutputUserData::GetDoubleValue(uint32_t id, double& value, const UnitScalingTable& units)
{
    Output output;
    if (id == kOutputOneOffset || id == kOutputTwoOffset) {
        if (!OutputOf(id - kOutputOneOffset, output))
            return 0;
        if (std::isnan(*output.offset))
            *output.offset = 0.0;
        value = *output.offset;
    } else if (id == kOutputOneGain || id == kOutputTwoGain) {
        if (!OutputOf(id - kOutputOneGain, output))
            return 0;
        if (std::isnan(*output.gain))
            *output.gain = CAnalogOutputData::kDefaultGain;
        const ParameterEntry reference = ReferenceOf(output);
        value = ConvertGainToUserUnits(*output.gain, reference.binding.scale, units.Unit(reference.binding.unitClass),
                                       static_cast<int32_t>(*output.rightShift));
    }
    return 0;
}

int32_t CAnalogOutputUserData::SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units)
{
    Output output;
    if (id == kOutputOneOffset || id == kOutputTwoOffset) {
        if (!OutputOf(id - kOutputOneOffset, output))
            return 1;
        *output.offset = value;
        return 0;
    }
    if ((id != kOutputOneGain && id != kOutputTwoGain) || !OutputOf(id - kOutputOneGain, output))
        return 1;
    const ParameterEntry reference = ReferenceOf(output);
    // The conversion leaves the gain alone when it cannot convert at all
    // (a gain that is not finite, a unit factor of 0): the block keeps its
    // gain then.
    double gain = std::nan("");
    int32_t rightShift = 0;
    const int32_t result = ConvertGainFromUserUnits(value, reference.binding.scale,
                                                    units.Unit(reference.binding.unitClass), gain, rightShift);
    if (std::isnan(gain))
        return 1;
    *output.gain = gain;
    *output.rightShift = static_cast<uint32_t>(rightShift);
    return result;
}
