#include "app/motor/AutoCommEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qvx_motor {

namespace {

constexpr double kAngleUnitsPerDegree = 182.04444;
constexpr int kSequenceLength = 6;
constexpr std::int32_t kNoHallTable = 255;

using Sequence = std::array<std::int32_t, kSequenceLength>;

constexpr Sequence kSixtyForward{1, 3, 7, 6, 4, 0};
constexpr Sequence kSixtyBackward{1, 0, 4, 6, 7, 3};
constexpr Sequence kOneTwentyForward{1, 5, 4, 6, 2, 3};
constexpr Sequence kOneTwentyBackward{1, 3, 2, 6, 4, 5};

bool NearSixtyMultiple(double angle, double tolerance)
{
    if (angle > 350.0)
        angle -= 360.0;
    for (int k = 0; k < 6; ++k) {
        if (std::fabs(angle - 60.0 * k) <= tolerance)
            return true;
    }
    return false;
}

}  // namespace

std::string ClassifyHallPhasing(const AutoCommutationData& data, double tolerance)
{
    const std::int32_t* begin = data.hallSequence;
    const std::int32_t* end = data.hallSequence + kSequenceLength;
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
    for (std::int32_t state : data.hallSequence) {
        if (state < 0 || state > 7 || !NearSixtyMultiple(data.hallStateAngle[state], tolerance))
            return "Other";
    }
    return phasing;
}

std::string ListStuckHallSensors(const std::int32_t* sequence, int count)
{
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
    data.hallStateMask = kNoHallTable;
    std::fill(std::begin(data.hallStateAngle), std::end(data.hallStateAngle), 0.0);
    return text;
}

int ConvertCountsToCommutationAngle(std::int32_t counts, std::int32_t countsPerCycle)
{
    if (countsPerCycle == 0)
        return 0;
    const double c = static_cast<double>(static_cast<std::uint32_t>(counts));
    const double perCycle = static_cast<double>(static_cast<std::uint32_t>(countsPerCycle));
    const double degrees = std::fmod(c * 65536.0 / perCycle / kAngleUnitsPerDegree + 270.0, 360.0);
    return static_cast<int>(degrees * kAngleUnitsPerDegree);
}

void ComputeCommutationModes(const CommutationModeInputs& inputs, int& motorType, int& syncMode)
{
    motorType = inputs.presentMotorType == 3 ? 3 : (inputs.presentMotorType & ~3) | (inputs.type & 3);
    switch (inputs.sync) {
    case 1:
        syncMode = 6;
        break;
    case 2:
        syncMode = inputs.hallsTicked ? 7 : (inputs.resolver ? 3 : 0x23);
        break;
    default:
        if (inputs.indexTicked)
            syncMode = 0x41;
        else if (inputs.hallsTicked || (inputs.presentMotorType & 4) != 0)
            syncMode = 0x40;
        else
            syncMode = 8;
        break;
    }
}

}  // namespace qvx_motor
