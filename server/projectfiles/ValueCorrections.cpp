// The corrections of the position, temperature, motor, command-profiler,
// analog-output, scope and unit groups: each reads the values it tests once at its start and
// overwrites an offending value with its bound or a fixed value.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

void CorrectPositionSection(IKdfProjectStore& store)
{
    CPowerBoardValues* power = rule_blocks::Power(store);
    if (power == nullptr)
        return;
    const double f = power->outputSwitchingFrequency * 500.0;
    const double vmaxh = (65536.0 - 0x1p-16) * f;
    const double amax = (1.0 - 0x1p-32) * f * f;
    if (CHomingConfigurationParameters* homing = rule_blocks::Homing(store)) {
        if (homing->acceleration > amax)
            homing->acceleration = amax;
        if (homing->speedDuringSearchForSwitch > vmaxh)
            homing->speedDuringSearchForSwitch = vmaxh;
        if (homing->speedDuringSearchForZero > vmaxh)
            homing->speedDuringSearchForZero = vmaxh;
    }
    if (CPositionIndicationData* position = rule_blocks::PositionIndication(store)) {
        if (position->positionLimitsControl > 3)
            position->positionLimitsControl = 0;
        if (position->upperMeasuredPositionLimit < position->lowerMeasuredPositionLimit)
            position->lowerMeasuredPositionLimit = position->upperMeasuredPositionLimit;
        if (position->upperTargetPositionLimit < position->lowerTargetPositionLimit)
            position->lowerTargetPositionLimit = position->upperTargetPositionLimit;
    }
}

void CorrectDriveParametersSection(IKdfProjectStore& store)
{
    CPowerBoardValues* power = rule_blocks::Power(store);
    CAmplifierTemperatureData* levels = rule_blocks::Temperature(store);
    if (power == nullptr || levels == nullptr)
        return;
    const double gain = 0.01 * static_cast<int32_t>(power->analogTemperatureGainConstant);
    const double offset = 0.01 * power->analogTemperatureOffsetConstant;
    const double inhibitLimit = static_cast<int32_t>(power->digitalTemperatureSensorInhibitValue);
    const double enableLimit = static_cast<int32_t>(power->digitalTemperatureSensorEnableValue);
    // The drive's levels are fractions of the sensor's range: a corrected
    // temperature goes back through the sensor's gain and offset.
    if (gain != 0) {
        const double g5 = 5 * gain;
        // Degrees as the group computes them, and the level for degrees.
        const auto degrees = [&](double level) { return level * 5 * gain + offset; };
        const auto levelOf = [&](double t) { return (t - offset) / g5; };
        const double disable = degrees(levels->driveAnalogTemperatureDisableLevel);
        const double enable = degrees(levels->driveAnalogTemperatureEnableLevel);
        if (disable > inhibitLimit)
            levels->driveAnalogTemperatureDisableLevel = levelOf(inhibitLimit);
        if (enable > std::min(disable - 5, enableLimit)) {
            double level = levelOf(disable - 5 < enableLimit ? disable - 5 : enableLimit);
            // The group compares ten-thousandths of a degree as doubles, and
            // its own disable - 5 (12.22 - 5) can lie an ulp below the enable
            // level written for it (7.22): then the level goes a
            // ten-thousandth lower, else the saved project would not open.
            if (disable - 5 < enableLimit) {
                const double bound = TruncateTenThousandths(disable) - 5;
                if (TruncateTenThousandths(degrees(level)) > bound)
                    level = levelOf(bound - 0.0001);
            }
            levels->driveAnalogTemperatureEnableLevel = level;
        }
    }
    CStoredMotorData2* motor = rule_blocks::Motor2(store);
    if (motor != nullptr && rule_blocks::DriveConfigurationValue(store, rule_blocks::kMotorTempFeedbackId) != 0) {
        const double disable = RoundHundredths(levels->externalAnalogTemperatureDisableLevel);
        const double enable = RoundHundredths(levels->externalAnalogTemperatureEnableLevel);
        const double motorMax = RoundHundredths(motor->motorMaximumTemperature);
        if (disable > motorMax)
            levels->externalAnalogTemperatureDisableLevel = motorMax;
        if (enable > std::min(disable, motorMax) - 5) {
            double level = enable > disable - 5 ? disable - 5 : motorMax - 5;
            // As above: the group rounds the level written (7.22) and compares
            // it with its own bound (12.22 - 5, an ulp below): a hundredth
            // lower then.
            if (RoundHundredths(level) > level)
                level -= 0.01;
            levels->externalAnalogTemperatureEnableLevel = level;
        }
    }
}

void CorrectMotorParametersSection(IKdfProjectStore& store)
{
    CStoredMotorData* motor = rule_blocks::Motor(store);
    if (motor == nullptr)
        return;
    // Through the accessors: a rating that is not a number becomes -1.0.
    const double motorMax = motor->GetMaximumCurrent();
    const double motorRated = motor->GetContinuousRatedCurrent();
    if (motorMax < motorRated)
        motor->motorContinuousRatedCurrent = static_cast<decltype(motor->motorContinuousRatedCurrent)>(motorMax);
    if (CMotorFeedbackParameters* feedback = rule_blocks::MotorFeedback(store))
        if (motorMax < feedback->maximumPhaseDetectionCurrent)
            feedback->maximumPhaseDetectionCurrent =
                static_cast<decltype(feedback->maximumPhaseDetectionCurrent)>(motorMax);
}

void CorrectCommandProfilerSection(IKdfProjectStore& store)
{
    CCommandProfilerParameters* profiler = rule_blocks::Profiler(store);
    if (profiler == nullptr)
        return;
    // Below the rule's bound, and positive whatever the sign of the rate.
    constexpr double kCorrected = 32767.999999994;
    // Only a rate beyond the rule's own bound is written: the largest limit
    // the drive holds (2^15 - 2^-32, every rate's initial value) lies above
    // kCorrected yet passes the rule, and a store the rules accept must be
    // saved as it is.
    for (auto& rate : profiler->changeLimits)
        if (std::fabs(rate) > CCommandProfilerParameters::kLargestLimit)
            rate = kCorrected;
}

void CorrectAnalogOutputSources(IKdfProjectStore& store)
{
    CAnalogOutputData* outputs = rule_blocks::AnalogOutput(store);
    if (outputs == nullptr)
        return;
    for (uint32_t* word : {&outputs->outputOneSource, &outputs->outputTwoSource})
        if ((*word & 0xFFFF) >= 161 || (*word >> 16) >= 161)
            *word = 0;
}

void CorrectScopeSelectors(IKdfProjectStore& store)
{
    CScopeData* scope = rule_blocks::Scope(store);
    if (scope == nullptr)
        return;
    // A byte of exactly 161 is left as it is.
    auto correct = [](auto& selector) {
        if ((selector & 0xFF) > 161 || ((selector >> 8) & 0xFF) > 161)
            selector = 0;
    };
    correct(scope->triggerSelector);
    for (auto& selector : scope->parameterSelectors)
        correct(selector);
}

void CorrectUnits(IKdfProjectStore& store)
{
    CStoredMotorData2* motor = rule_blocks::Motor2(store);
    if (motor != nullptr && motor->motorCommutationType > 5)
        motor->motorCommutationType = 0;
    CStoredUserUnits* units = rule_blocks::UserUnits(store);
    if (units == nullptr)
        return;
    const bool linear = motor != nullptr && (motor->motorCommutationType == 3 || motor->motorCommutationType == 5);
    // The same limits as the unit group's: an index at or beyond the end of
    // its unit table is not a unit.
    struct UnitWord {
        int32_t CStoredUserUnits::*word;
        uint32_t highLinear;
        uint32_t highRotary;
        uint32_t lowLinear;
        uint32_t lowRotary;
    };
    static constexpr UnitWord kWords[] = {
        {&CStoredUserUnits::baseDistanceMass, 0x900, 0x700, 4, 4},
        {&CStoredUserUnits::baseTemperatureTime, 0x400, 0x400, 5, 5},
        {&CStoredUserUnits::userPositionUnit, 0x900, 0x700, 9, 7},
        {&CStoredUserUnits::userVelocityDistanceUnit, 0x900, 0x700, 9, 7},
        {&CStoredUserUnits::userVelocityTimeUnit, 0x500, 0x500, 5, 5},
        {&CStoredUserUnits::userAccelerationVelocityDistanceUnit, 0x900, 0x700, 9, 7},
        {&CStoredUserUnits::userAccelerationVelocityTimeUnit, 0x500, 0x500, 5, 5},
        {&CStoredUserUnits::userAccelerationTimeUnit, 0x500, 0x500, 5, 5},
        {&CStoredUserUnits::userTorqueForce, 0x400, 0x400, 4, 4},
        {&CStoredUserUnits::userTorqueDistanceUnit, 0x900, 0x700, 9, 7},
    };
    for (const UnitWord& unit : kWords) {
        const uint32_t high = linear ? unit.highLinear : unit.highRotary;
        const uint32_t low = linear ? unit.lowLinear : unit.lowRotary;
        uint32_t word = static_cast<uint32_t>(units->*unit.word);
        bool changed = false;
        // An index beyond its table becomes the first unit of that table,
        // the other index is kept.
        if ((word & 0xFF00) >= high) {
            word = (word & 0xFF) | 0x100;
            changed = true;
        }
        if ((word & 0xFF) >= low) {
            word = (word & 0xFF00) | 1;
            changed = true;
        }
        // A word the group accepts is left as it is, bits above the two
        // indexes included.
        if (changed)
            units->*unit.word = static_cast<int32_t>(word & 0xFFFF);
    }
}
