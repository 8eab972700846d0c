// The corrections of the position, temperature, motor, command-profiler,
// analog-output and scope groups: each reads the values it tests once at its start and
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
        const double disable = levels->driveAnalogTemperatureDisableLevel * g5 + offset;
        const double enable = levels->driveAnalogTemperatureEnableLevel * g5 + offset;
        if (disable > inhibitLimit)
            levels->driveAnalogTemperatureDisableLevel = (inhibitLimit - offset) / g5;
        if (enable > std::min(disable - 5, enableLimit))
            levels->driveAnalogTemperatureEnableLevel =
                disable - 5 < enableLimit ? (disable - 5 - offset) / g5 : (enableLimit - offset) / g5;
    }
    CStoredMotorData2* motor = rule_blocks::Motor2(store);
    if (motor != nullptr && rule_blocks::DriveConfigurationValue(store, rule_blocks::kMotorTempFeedbackId) != 0) {
        const double disable = RoundHundredths(levels->externalAnalogTemperatureDisableLevel);
        const double enable = RoundHundredths(levels->externalAnalogTemperatureEnableLevel);
        const double motorMax = RoundHundredths(motor->motorMaximumTemperature);
        if (disable > motorMax)
            levels->externalAnalogTemperatureDisableLevel = motorMax;
        if (enable > std::min(disable, motorMax) - 5)
            levels->externalAnalogTemperatureEnableLevel = enable > disable - 5 ? disable - 5 : motorMax - 5;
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
