// The corrections of the position, motor, command-profiler, analog-output
// and scope groups: each reads the values it tests once at its start and
// overwrites an offending value with its bound or a fixed value.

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
    for (auto& rate : profiler->changeLimits)
        if (std::fabs(rate) > kCorrected)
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
