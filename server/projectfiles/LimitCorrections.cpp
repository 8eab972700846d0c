// The corrections of the current, velocity and voltage groups. Each reads
// the values it tests once at its start; where several steps write the
// same member, the last write wins.

#include <cmath>
#include <cstdint>

#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

// Pulls the current, velocity and voltage limits in the store back inside what the power board and
// the stored motor allow. Each function fetches its blocks through rule_blocks and returns without
// correcting anything when the power board or its own block is absent, while the motor may be
// missing. New values are written straight into the blocks and nothing is reported. Since tests
// use the values read at the start, a later step doesn't see an earlier correction, so the order
// of the writes decides the result. None reads a limit that another one corrects.
void CorrectCurrentSection(IKdfProjectStore& store)
{
    CPowerBoardValues* power = rule_blocks::Power(store);
    CCurrentLoopControlData* loop = rule_blocks::CurrentLoop(store);
    CStoredMotorData* motor = rule_blocks::Motor(store);
    if (power == nullptr || loop == nullptr)
        return;
    const double absPeak = 0.1 * static_cast<int32_t>(power->ratedPeakCurrent);
    const double absCont = 0.1 * static_cast<int32_t>(power->ratedContinuousCurrent);
    const double peak = loop->peakCurrentLimit;
    const double cont = loop->continuousCurrentLimit;
    // Stored 65000 becomes 65.0 here. The signed cast lets a word such as 0xFFFFFFFF read as
    // -0.001, which the test below zero then catches.
    const double peakTime = static_cast<int32_t>(loop->peakCurrentHoldTime) / 1000.0;
    const double foldback = static_cast<int32_t>(loop->peakToContinuousTransitionTime) / 1000.0;
    const double motorMax = motor != nullptr ? motor->GetMaximumCurrent() : 0.0;
    const double motorCont = motor != nullptr ? motor->GetContinuousRatedCurrent() : 0.0;
    const bool induction = HasDataSize(store, rule_blocks::kRatedLineCurrentId) && (loop->motorType & 4) != 0;
    const double noLoad = loop->noLoadMagnetizationCurrent;
    const double ratedLine = loop->ratedLineCurrent;
    const uint32_t selector = loop->ratedLineFrequency;
    const uint32_t lineFrequency = selector != 0 ? 50 : 60;
    const uint32_t polePairs = loop->motorPolePairs;
    const uint32_t ratedSpeed = loop->ratedRotorBaseSpeed;

    // With peak 50, board limit 40 and motor maximum 30, this step writes 40 and the motor step
    // then replaces it with 30. Moving the steps changes which bound wins.
    if (peak > absPeak)
        loop->peakCurrentLimit = absPeak;
    if (cont > peak)
        loop->peakCurrentLimit = cont;
    if (motor != nullptr && motorMax < peak)
        loop->peakCurrentLimit = motorMax;
    if (absCont < cont)
        loop->continuousCurrentLimit = absCont;
    if (motor != nullptr && motorCont < cont)
        loop->continuousCurrentLimit = motorCont;
    if (peakTime > 65.0)
        loop->peakCurrentHoldTime = 65000;
    if (peakTime < 0)
        loop->peakCurrentHoldTime = 0;
    if (foldback > 65.0)
        loop->peakToContinuousTransitionTime = 65000;
    if (foldback < 0)
        loop->peakToContinuousTransitionTime = 0;
    if (!induction)
        return;
    if (cont < noLoad)
        loop->noLoadMagnetizationCurrent = cont;
    // The step of 0.01 keeps the value strictly below the rated line current, because the rule
    // also reports equality. With a no-load current of 6, a continuous current of 5 and a rated
    // line current of 4, the step above writes 5 and this one ends at 3.99.
    if (noLoad >= ratedLine)
        loop->noLoadMagnetizationCurrent = ratedLine - 0.01;
    // No pole pairs give no bound (as in the rule): the speed is left.
    if (selector <= 1 && polePairs != 0) {
        // Whole-number division: selector 0 means 60, so two pole pairs give 3600 / 2 = 1800, and
        // selector 1 means 50, giving 1500.
        const uint32_t maximum = lineFrequency * 60 / polePairs;
        if (ratedSpeed > maximum)
            loop->ratedRotorBaseSpeed = maximum;
    }
}

void CorrectVelocitySection(IKdfProjectStore& store)
{
    CPowerBoardValues* power = rule_blocks::Power(store);
    CVelocityIndicationData* velocity = rule_blocks::VelocityIndication(store);
    CStoredMotorData* motor = rule_blocks::Motor(store);
    const double motorMaxSpeed = motor != nullptr ? motor->GetMaximumSpeed() : 0.0;
    if (power == nullptr || velocity == nullptr)
        return;
    const double vmax = (32768.0 - 0x1p-16) * (power->outputSwitchingFrequency * 1000.0 * 0.5);
    // Copies taken before the clamp below, so the comparison with the over speed limit works on
    // the values as they were stored.
    const double overSpeed = velocity->motorOverSpeedLimit;
    const double positive = velocity->positiveVelocityLimit;
    const double negative = velocity->negativeVelocityLimit;
    for (double* value : {&velocity->motorOverSpeedLimit, &velocity->zeroSpeedLimit, &velocity->velocityAtSpeedLimit,
                          &velocity->velocityLoopFollowingErrorLimit, &velocity->positiveVelocityLimit,
                          &velocity->negativeVelocityLimit})
        if (*value > vmax)
            *value = vmax;
    // Runs after the clamp so that the motor's speed replaces a clamped limit. With an over speed
    // limit of 5000, a motor maximum of 4500 and limits of 6000 and -6000, the results are 4500
    // and -4500; the sign has to be put back because the test uses the magnitude.
    if (rule_blocks::DriveConfigurationValue(store, rule_blocks::kVelocityLoopSourceId) != 0) {
        if (positive > overSpeed)
            velocity->positiveVelocityLimit = motorMaxSpeed;
        if (std::fabs(negative) > overSpeed)
            velocity->negativeVelocityLimit = -motorMaxSpeed;
    }
}

void CorrectVoltageSection(IKdfProjectStore& store)
{
    CPowerBoardValues* power = rule_blocks::Power(store);
    CVoltageProtectionData* voltage = rule_blocks::Voltage(store);
    if (power == nullptr || voltage == nullptr)
        return;
    const double buv = 0.1 * static_cast<int32_t>(power->busUnderVoltage);
    const double bov = 0.1 * static_cast<int32_t>(power->busOverVoltage);
    const uint32_t ovl = RuleUnsigned(voltage->overVoltageLimit + 0.9);
    const uint32_t uvl = RuleUnsigned(voltage->underVoltageLimit + 0.9);
    if (ovl > bov)
        voltage->overVoltageLimit = bov;
    if (ovl < buv)
        voltage->overVoltageLimit = buv;
    if (uvl < buv)
        voltage->underVoltageLimit = buv;
    if (uvl > bov)
        voltage->underVoltageLimit = bov;
    // With bus bounds of 100 and 400, an over limit of 300 and an under limit of 350, both pass
    // the bus tests and only this step acts, lowering the under limit to 300.
    if (uvl > ovl)
        voltage->underVoltageLimit = ovl;

    const uint32_t cfg = power->shuntConfiguration;
    const uint32_t r = power->internalShuntResistance;
    const int32_t imax = static_cast<int32_t>(power->internalShuntMaximumContinuousCurrent);
    const uint32_t reg = voltage->shuntRegulatorConfiguration;
    const uint32_t rext = voltage->externalShuntResistance;
    if (cfg == 0 || reg == 0)
        return;
    // Both words are nonzero here, so neither subtraction wraps. Configuration 3 takes the mode
    // from the regulator word (1, 2, 3 give 0, 1, 2); otherwise configuration 1 gives 0 and 2
    // gives 1.
    const int32_t mode = static_cast<int32_t>(cfg == 3 ? reg - 1 : cfg - 1);
    if (rext == 0) {
        if (mode > 0 || cfg == 2)
            voltage->externalShuntResistance = 10;
        return;
    }
    const double ilim = 1.5 * imax;
    // As in the rule: a sum that wraps to 0 gives no parallel resistance
    // (an infinite parallel current) rather than a division by zero.
    const uint32_t sum = r + rext;
    const uint32_t rpar = sum == 0 ? 0 : rext * r / sum;
    // Floating-point division, so a parallel resistance of 0 gives an infinite current for a
    // positive bus voltage instead of a trap.
    const double ipar = bov / rpar;
    const double iext = bov / rext;
    if (ipar > ilim && mode == 2 && cfg == 3) {
        voltage->externalShuntInductance = 10;
        voltage->externalShuntResistance = 10;
    }
    // The resistance goes through the saturating conversion: Ilim can be
    // negative or tiny, the quotient anything.
    if (iext > ilim && imax != 0 && ((mode == 1 && cfg == 3) || cfg == 2))
        voltage->externalShuntResistance = RuleUnsigned(bov / ilim);
}
