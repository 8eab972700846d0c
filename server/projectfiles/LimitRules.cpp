// The rule groups of the current, velocity, position and voltage sections.

#include <cmath>
#include <cstdint>
#include <string>

#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/VelocityIndicationData.h"
#include "server/blocks/VoltageProtectionData.h"
#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

// Checks the current, velocity, position and voltage limits of the store against the power board,
// the motor and each other, and adds a line of text for each rule that is broken. Every group
// opens a CRuleGroupText on the caller's messages, fetches its blocks, runs its rules and returns
// the group's Result. A missing power board, or a missing block that the group can't do without,
// ends the group before its rules run. Rules don't stop at the first failure, so one value can
// produce several lines. The limits themselves are left as they are; correcting them is separate
// work.
int32_t ValidateCurrentSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Current Section");
    CPowerBoardValues* power = rule_blocks::Power(store);
    CCurrentLoopControlData* loop = rule_blocks::CurrentLoop(store);
    CStoredMotorData* motor = rule_blocks::Motor(store);
    if (power == nullptr || loop == nullptr)
        return group.Result();

    // The ratings are held in tenths, so a stored 400 is compared as 40.0. The cast makes the word
    // signed before it is scaled.
    const double absPeak = 0.1 * static_cast<int32_t>(power->ratedPeakCurrent);
    const double absCont = 0.1 * static_cast<int32_t>(power->ratedContinuousCurrent);
    // Both currents go through the same truncation before they are compared with each other.
    // CorrectCurrentSection compares the fields untruncated, so the two can differ on digits that
    // the truncation removes.
    const double peak = TruncateMillionths(loop->peakCurrentLimit);
    const double cont = TruncateMillionths(loop->continuousCurrentLimit);
    const double peakTime = static_cast<int32_t>(loop->peakCurrentHoldTime) / 1000.0;
    const double foldback = static_cast<int32_t>(loop->peakToContinuousTransitionTime) / 1000.0;
    // The ratings are read through the accessors, which repair a value that
    // is not a number in the block.
    const double motorMax = motor != nullptr ? TruncateMillionths(motor->GetMaximumCurrent()) : 0.0;
    const double motorCont = motor != nullptr ? TruncateMillionths(motor->GetContinuousRatedCurrent()) : 0.0;

    // Two conditions: the store must report a data size for the rated line current, and motorType
    // must have the bit of value 4 set, so 4 to 7 qualify and 3 does not. The result selects
    // between the induction rules and the motor rating rules further down.
    const bool induction = HasDataSize(store, rule_blocks::kRatedLineCurrentId) && (loop->motorType & 4) != 0;
    const double noLoad = TruncateMillionths(loop->noLoadMagnetizationCurrent);
    const double ratedLine = loop->ratedLineCurrent;
    const uint32_t lineFrequency = loop->ratedLineFrequency != 0 ? 50 : 60;
    const uint32_t polePairs = loop->motorPolePairs;
    const uint32_t ratedSpeed = loop->ratedRotorBaseSpeed;
    const uint32_t fieldWeak = loop->fieldWeakeningThresholdSpeed;

    // Equality passes here and in the next two rules. With a peak of 50, a continuous current of
    // 55 and board limits of 40 and 30, all three lines are written.
    if (peak > absPeak)
        group.Line("Peak Current (%0.3lf)is greater than Absolute Peak Current (%0.3lf).\n", peak, absPeak);
    if (peak < cont)
        group.Line("Peak Current (%0.3lf) is less than the continuous current (%0.3lf).\n", peak, cont);
    if (cont > absCont)
        group.Line("Continuous Current (%0.3lf) is greater than Absolute Continuous Current (%0.3lf).\n", cont,
                   absCont);
    if (peakTime > 65.0)
        group.Line("Peak Current Time (%0.3lf) is greater than the max Peak Current Time (%0.3lf).\n", peakTime, 65.0);
    if (peakTime < 0)
        group.Line("Peak Current Time (%0.3lf) is less than min Peak Current Time(%0.3lf).\n", peakTime, 0.0);
    if (foldback > 65.0)
        group.Line("Foldback Time (%0.3lf) is greater than the max Foldback Time (%0.3lf).\n", foldback, 65.0);
    if (foldback < 0)
        group.Line("Foldback Time (%0.3lf) is less than min Foldback Time(%0.3lf).\n", foldback, 0.001);
    if (induction && cont < noLoad)
        group.Line("Continuous Current (%0.3lf) is less than No-Load Magnetization Current (%0.3lf).\n", cont, noLoad);
    if (induction && ratedLine <= noLoad)
        group.Line("Rated No-Load Line Current (%0.3lf) is less than or equal to No-Load Magnetization Current "
                   "(%0.3lf).\n",
                   ratedLine, noLoad);
    // No pole pairs give no bound: the rule is skipped rather than divide by
    // zero, and the correction before a save makes the same choice.
    if (induction && loop->ratedLineFrequency <= 1 && polePairs != 0) {
        // Whole-number division drops the remainder: at 60 with 7 pole pairs the bound is 3600 / 7
        // = 514, so a rated speed of 514 passes and 515 is reported.
        const uint32_t maximum = lineFrequency * 60 / polePairs;
        if (ratedSpeed > maximum)
            group.Line("Rated Speed (%u) is greater than the maximum value of (%u).\n", ratedSpeed, maximum);
    }
    // Equality is reported too, so the rated speed has to lie strictly above the threshold.
    // CorrectCurrentSection has no step for this rule, so the line can't be cleared there.
    if (induction && ratedSpeed <= fieldWeak)
        group.Line("Rated Speed (%u) is less than or equal to the Field Weakening Threshold Speed(%u).\n", ratedSpeed,
                   fieldWeak);
    // Both ratings are 0 when there is no motor block, so any positive current is then reported.
    // The correction differs in this case: it leaves the currents alone when the motor is absent.
    if (!induction && peak > motorMax)
        group.Line("Peak Current (%0.3lf)is greater than Motor Max Current (%0.3lf).\n", peak, motorMax);
    if (!induction && cont > motorCont)
        group.Line("Continuous Current (%0.3lf) is greater than Motor Rated Current (%0.3lf).\n", cont, motorCont);
    return group.Result();
}

// Tests six speed limits against one bound taken from the switching frequency, then compares the
// two direction limits with the over speed limit if the velocity loop source setting is not 0. The
// motor block is not needed for any of these comparisons.
int32_t ValidateVelocitySection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Velocity Section");
    CPowerBoardValues* power = rule_blocks::Power(store);
    CVelocityIndicationData* velocity = rule_blocks::VelocityIndication(store);
    // The returned speed is not used. The call is made for the accessor's effect on the block, and
    // it comes before the early return so that it also happens when the power board or the
    // velocity block is missing.
    if (CStoredMotorData* motor = rule_blocks::Motor(store))
        motor->GetMaximumSpeed();
    if (power == nullptr || velocity == nullptr)
        return group.Result();

    // The same expression as in CorrectVelocitySection; change both together, or a corrected value
    // could still be reported. A switching frequency of 20 gives a factor of 10000 and a bound of
    // about 327679999.85.
    const double vmax = (32768.0 - 0x1p-16) * (power->outputSwitchingFrequency * 1000.0 * 0.5);
    // Each text is used as the format of a Line call with two doubles, the value and the bound, so
    // a new entry needs exactly two floating-point conversions in that order.
    const struct {
        double value;
        const char* format;
    } ranges[] = {
        {velocity->motorOverSpeedLimit, "Motor Over Speed (%0.4lf) is out of range (%0.4lf).\n"},
        {velocity->zeroSpeedLimit, "Zero Speed Limit (%0.4lf) is out of range (%0.4lf).\n"},
        {velocity->velocityAtSpeedLimit, "Velocity At Speed Limit (%0.4lf) is out of range (%0.4lf).\n"},
        {velocity->velocityLoopFollowingErrorLimit,
         "Velocity Loop following Error Limit (%0.4lf) is out of range (%0.4lf).\n"},
        {velocity->positiveVelocityLimit, "Positive Velocity Limit (%0.4lf) is out of range (%0.4lf).\n"},
        {velocity->negativeVelocityLimit, "Negative Velocity Limit (%0.4lf) is out of range (%0.4lf).\n"},
    };
    for (const auto& range : ranges)
        if (range.value > vmax)
            group.Line(range.format, range.value, vmax);

    if (rule_blocks::DriveConfigurationValue(store, rule_blocks::kVelocityLoopSourceId) != 0) {
        const double overSpeed = velocity->motorOverSpeedLimit;
        // The negative limit is compared by magnitude: -6000 against an over speed limit of 5000
        // is reported as 6000.0000. A limit equal to the over speed passes.
        const double negative = std::fabs(velocity->negativeVelocityLimit);
        if (overSpeed < velocity->positiveVelocityLimit)
            group.Line("Positive Velocity Limits (%0.4lf) must be less than Motor Over Speed (%0.4lf).\n",
                       velocity->positiveVelocityLimit, overSpeed);
        if (overSpeed < negative)
            group.Line("The absolute value of Negative Velocity Limits (%0.4lf) must be less than Motor over Speed "
                       "(%0.4lf).\n",
                       negative, overSpeed);
    }
    return group.Result();
}

// Only the power board is required here. The homing and position blocks are tested separately, so
// one that is missing skips its own rules and leaves the other's running.
int32_t ValidatePositionSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Position Section");
    CPowerBoardValues* power = rule_blocks::Power(store);
    CHomingConfigurationParameters* homing = rule_blocks::Homing(store);
    CPositionIndicationData* position = rule_blocks::PositionIndication(store);
    if (power == nullptr)
        return group.Result();

    // Half the switching frequency times 1000, used once for speeds and squared for the
    // acceleration. A frequency of 20 gives f = 10000, a speed bound of about 655359999.85 and an
    // acceleration bound of about 99999999.98.
    const double f = power->outputSwitchingFrequency * 500.0;
    const double vmaxh = (65536.0 - 0x1p-16) * f;
    const double amax = (1.0 - 0x1p-32) * f * f;
    if (homing != nullptr) {
        if (homing->acceleration > amax)
            group.Line("Homing Acceleration exceeded the maximum value (%0.5lf).\n", amax);
        if (homing->speedDuringSearchForSwitch > vmaxh)
            group.Line("Homing speed during search for switch exceeded the maximum value (%0.5lf).\n", vmaxh);
        if (homing->speedDuringSearchForZero > vmaxh)
            group.Line("Homing speed during search for Zero exceeded the maximum value (%0.5lf).\n", vmaxh);
    }
    if (position != nullptr) {
        if (position->positionLimitsControl > 3)
            group.Line("Position Limits Control exceeded the maximum value (%d).\n", 3);
        // Equal limits pass; only an upper limit below the lower one is reported, as in the target
        // position rule that follows.
        if (position->upperMeasuredPositionLimit < position->lowerMeasuredPositionLimit)
            group.Line("Max Measured Position Limit(%d) must be greater than Min Measured Position Limit(%d).\n",
                       position->upperMeasuredPositionLimit, position->lowerMeasuredPositionLimit);
        if (position->upperTargetPositionLimit < position->lowerTargetPositionLimit)
            group.Line("Max Position Command Limit(%d) must be greater than Min Position Command Limit(%d).\n",
                       position->upperTargetPositionLimit, position->lowerTargetPositionLimit);
    }
    return group.Result();
}

namespace {
namespace limit_rules {

constexpr const char* kShuntLine =
    "Values for external power and resistance exceeded the power rating of the shunt device\n";

// Reports an external shunt resistor that lets through more current than the internal shunt rating
// allows. The bus over voltage arrives already scaled from tenths. The three current tests exclude
// one another by mode and configuration, so at most one line is added per call.
// CorrectVoltageSection repeats this selection and has to stay in step with it.
void CheckShunt(const CPowerBoardValues& power, const CVoltageProtectionData& voltage, double bov,
                CRuleGroupText& group)
{
    const uint32_t cfg = power.shuntConfiguration;
    const uint32_t r = power.internalShuntResistance;
    const int32_t imax = static_cast<int32_t>(power.internalShuntMaximumContinuousCurrent);
    const uint32_t reg = voltage.shuntRegulatorConfiguration;
    const uint32_t rext = voltage.externalShuntResistance;
    // A 0 in either word ends the check, which also keeps the subtractions below from wrapping.
    if (cfg == 0 || reg == 0)
        return;
    const int32_t mode = static_cast<int32_t>(cfg == 3 ? reg - 1 : cfg - 1);
    // No external resistance leaves no current to compute, so the mode alone decides.
    // Configuration 1 always has mode 0 and passes; configuration 3 with regulator word 2 or 3 is
    // reported.
    if (rext == 0) {
        if (mode > 0 || cfg == 2)
            group.Line("%s", kShuntLine);
        return;
    }
    const double ilim = 1.5 * imax;
    // The sum wraps to 0 for an internal resistance of 2^32 - Rext (a
    // damaged project or a value set by a client): no parallel resistance
    // then, which makes the parallel current infinite.
    const uint32_t sum = r + rext;
    const uint32_t rpar = sum == 0 ? 0 : rext * r / sum;
    // With 20 internal, 30 external, a bus voltage of 400 and a rating of 10, the limit is 15, the
    // parallel resistance 600 / 50 = 12, the parallel current 33.3 and the external current 13.3.
    // Mode 2 of configuration 3 is reported, mode 1 is not. An internal resistance of 0 makes the
    // divisor 0, and the floating-point result is infinite.
    const double ipar = bov / rpar;
    const double iext = bov / rext;
    if (ipar > ilim && mode == 2 && cfg == 3)
        group.Line("%s", kShuntLine);
    if (iext > ilim && mode == 1 && cfg == 3)
        group.Line("%s", kShuntLine);
    if (iext > ilim && cfg == 2)
        group.Line("%s", kShuntLine);
}

}  // namespace limit_rules
}  // namespace

// Holds the over and under voltage limits to the bus range of the power board and to each other,
// then passes the same group to CheckShunt so that the shunt line appears under the voltage
// heading.
int32_t ValidateVoltageSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Voltage Section");
    CPowerBoardValues* power = rule_blocks::Power(store);
    CVoltageProtectionData* voltage = rule_blocks::Voltage(store);
    if (power == nullptr || voltage == nullptr)
        return group.Result();

    const double buv = 0.1 * static_cast<int32_t>(power->busUnderVoltage);
    const double bov = 0.1 * static_cast<int32_t>(power->busOverVoltage);
    const uint32_t ovl = RuleUnsigned(voltage->overVoltageLimit + 0.4);
    const uint32_t uvl = RuleUnsigned(voltage->underVoltageLimit + 0.9);
    if (ovl > bov)
        group.Line("Over Voltage Limit(%u) can not exceed %0.0lf.\n", ovl, bov);
    if (ovl < buv)
        group.Line("Over Voltage Limit(%u) can not drop below %0.0lf.\n", ovl, buv);
    if (uvl < buv)
        group.Line("Under Voltage Limit(%u) can not drop below %0.0lf.\n", uvl, buv);
    if (uvl > bov)
        group.Line("Under Voltage Limit(%u) can not exceed %0.0lf.\n", uvl, bov);
    // Tested apart from the bus range, since two limits can both lie inside it in the wrong order:
    // with a range of 100 to 400, an under limit of 350 and an over limit of 300 break only this
    // rule. Equal limits pass.
    if (uvl > ovl)
        group.Line("Under Voltage Limit(%u) can not exceed Over Voltage Limit (%u).\n", uvl, ovl);
    limit_rules::CheckShunt(*power, *voltage, bov, group);
    return group.Result();
}
