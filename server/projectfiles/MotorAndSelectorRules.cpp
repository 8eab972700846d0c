// The rule groups of the temperature levels, the motor currents, the user
// units, the command profiler's change rates, the analog output sources and
// the scope selectors.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

// Checks temperature levels, user units, motor currents, command change rates, and the source
// numbers of the analog outputs and the scope, adding a line of text for each rule that fails.
// Each function opens its own CRuleGroupText, takes its blocks from the store and returns the
// group's Result, early if a block it depends on is missing. The functions don't call one another,
// and the rules with many similar fields run over small tables of bounds and texts. Most only read
// the block fields, but ValidateUnits also resets a motor commutation type that is out of range.
int32_t ValidateDriveParametersSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Drive Parameters Section");
    CPowerBoardValues* power = rule_blocks::Power(store);
    CAmplifierTemperatureData* levels = rule_blocks::Temperature(store);
    if (power == nullptr || levels == nullptr)
        return group.Result();

    const double gain = 0.01 * static_cast<int32_t>(power->analogTemperatureGainConstant);
    const double offset = 0.01 * power->analogTemperatureOffsetConstant;
    const double inhibitLimit = static_cast<int32_t>(power->digitalTemperatureSensorInhibitValue);
    const double enableLimit = static_cast<int32_t>(power->digitalTemperatureSensorEnableValue);
    // A gain of 0 would turn both levels into the bare offset, and the enable level would then
    // always break the rule of staying 5 degrees below the disable level. The index test leaves
    // the rule out when the store doesn't have the disable level.
    if (gain != 0 && HasDriveIndex(store, rule_blocks::kDriveTemperatureDisableLevelId)) {
        // The stored level is scaled to degrees before it is compared: a level of 0.5 with a gain
        // of 20 and an offset of 5 gives 0.5 * 5 * 20 + 5 = 55.
        const double disable = TruncateTenThousandths(levels->driveAnalogTemperatureDisableLevel * 5 * gain + offset);
        const double enable = TruncateTenThousandths(levels->driveAnalogTemperatureEnableLevel * 5 * gain + offset);
        if (disable > inhibitLimit)
            group.Line("Drive's Over Temperature Disable value (%0.2lf), exceeds internal limit(%0.2lf)\n", disable,
                       inhibitLimit);
        // The lower of two bounds applies, and the inner test picks the text that names it. With
        // disable at 70 and an internal limit of 70 the bound is 65, so 67 is reported against the
        // disable value. With disable at 80 the bound is 70, so 72 is reported against the
        // internal limit.
        if (enable > std::min(disable - 5, enableLimit)) {
            if (disable - 5 < enableLimit)
                group.Line("Drive's Over Temperature Enable value (%0.2lf) exceeds the Disable value - 5.0 degrees "
                           "(%0.2lf)\n",
                           enable, disable - 5);
            else
                group.Line("Drive's Over Temperature Enable value (%0.2lf), exceeds internal limit(%0.2lf)\n", enable,
                           enableLimit);
        }
    }

    CStoredMotorData2* motor = rule_blocks::Motor2(store);
    // The external levels are checked only if there is a motor block and the motor temperature
    // feedback setting is not 0. This part doesn't depend on the gain test above.
    if (motor != nullptr && rule_blocks::DriveConfigurationValue(store, rule_blocks::kMotorTempFeedbackId) != 0) {
        const double disable = RoundHundredths(levels->externalAnalogTemperatureDisableLevel);
        const double enable = RoundHundredths(levels->externalAnalogTemperatureEnableLevel);
        const double motorMax = RoundHundredths(motor->motorMaximumTemperature);
        if (disable > motorMax)
            group.Line("External Disable level (%0.2lf), exceeds the Max Motor Temperature level (%0.2lf)\n", disable,
                       motorMax);
        // The margin of 5 applies to the lower of the disable level and the motor maximum. With
        // disable at 130 and a maximum of 120 the bound is 115: an enable level of 118 is within
        // 125, so the text names the motor maximum, while 127 is reported against the disable
        // level.
        if (enable > std::min(disable, motorMax) - 5) {
            if (enable > disable - 5)
                group.Line("External Enable level (%0.2lf), exceeds the disable value - 5.0 degrees (%0.2lf)\n", enable,
                           disable - 5);
            else
                group.Line("External Enable level (%0.2lf), exceeds the Max Motor Temperature level - 5.0 degrees "
                           "(%0.2lf)\n",
                           enable, motorMax - 5);
        }
    }
    return group.Result();
}

// Checks the two low bytes of each unit word against bounds that depend on whether the motor is
// linear or rotary. The commutation type has to be settled first, because it selects the column of
// bounds.
int32_t ValidateUnits(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Software Parameters Section");
    CStoredMotorData2* motor = rule_blocks::Motor2(store);
    CStoredUserUnits* units = rule_blocks::UserUnits(store);
    // This changes the stored motor block, not only a local copy. It stands before the test for
    // the units block, so the reset happens even when there are no units to check.
    if (motor != nullptr && motor->motorCommutationType > 5)
        motor->motorCommutationType = 0;
    if (units == nullptr)
        return group.Result();
    // Commutation types 3 and 5 select the linear bounds. Without a motor block the rotary bounds
    // apply.
    const bool linear = motor != nullptr && (motor->motorCommutationType == 3 || motor->motorCommutationType == 5);

    // One row per unit word: the member to read, the bounds of its two bytes for both motor kinds,
    // and the line to report. Bounds are exclusive, and the high ones are written in place, so
    // 0x700 allows 0 to 6 in the second byte.
    struct UnitWord {
        int32_t CStoredUserUnits::*word;
        uint32_t highLinear;
        uint32_t highRotary;
        uint32_t lowLinear;
        uint32_t lowRotary;
        const char* line;
    };
    static constexpr UnitWord kWords[] = {
        {&CStoredUserUnits::baseDistanceMass, 0x900, 0x700, 4, 4, "Base Distance/Mass parameter is out of range.\n"},
        {&CStoredUserUnits::baseTemperatureTime, 0x400, 0x400, 5, 5,
         "Base Temperature/Time parameter is out of range.\n"},
        {&CStoredUserUnits::userPositionUnit, 0x900, 0x700, 9, 7, "Motor/Load Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userVelocityDistanceUnit, 0x900, 0x700, 9, 7,
         "Motor/Load Velocity Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userVelocityTimeUnit, 0x500, 0x500, 5, 5,
         "Motor/Load Velocity Time parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationVelocityDistanceUnit, 0x900, 0x700, 9, 7,
         "Motor/Load Acceleration Velocity Distance parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationVelocityTimeUnit, 0x500, 0x500, 5, 5,
         "Motor/Load Acceleration Velocity Time parameter is out of range.\n"},
        {&CStoredUserUnits::userAccelerationTimeUnit, 0x500, 0x500, 5, 5,
         "Motor/Load Acceleration Time parameter is out of range.\n"},
        {&CStoredUserUnits::userTorqueForce, 0x400, 0x400, 4, 4,
         "Motor/Load Torque Force parameter is out of range.\n"},
        {&CStoredUserUnits::userTorqueDistanceUnit, 0x900, 0x700, 9, 7,
         "Motor/Load Torque Distance parameter is out of range.\n"},
    };
    for (const UnitWord& unit : kWords) {
        const uint32_t word = static_cast<uint32_t>(units->*unit.word);
        const uint32_t high = linear ? unit.highLinear : unit.highRotary;
        const uint32_t low = linear ? unit.lowLinear : unit.lowRotary;
        // For the position unit, 0x0306 passes with either kind of motor, while 0x0307 fails for a
        // rotary one (7 >= 7) and passes for a linear one (7 < 9). A word with both bytes out of
        // range still gives a single line, and bits above the low 16 are not looked at.
        if ((word & 0xFF00) >= high || (word & 0xFF) >= low)
            group.Line("%s", unit.line);
    }
    return group.Result();
}

// Compares the motor's own currents with each other. The feedback block is optional, and without
// it only the rated current is checked. Equal values pass in both rules.
int32_t ValidateMotorParametersSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Motor Parameters Section");
    CStoredMotorData* motor = rule_blocks::Motor(store);
    if (motor == nullptr)
        return group.Result();
    const double motorMax = motor->GetMaximumCurrent();
    const double motorRated = motor->GetContinuousRatedCurrent();
    if (motorMax < motorRated)
        group.Line("Motor Rated Current (%0.2lf), exceeds the Motor Max Current (%0.2lf)\n", motorRated, motorMax);
    if (CMotorFeedbackParameters* feedback = rule_blocks::MotorFeedback(store)) {
        const double phaseDetect = feedback->maximumPhaseDetectionCurrent;
        if (phaseDetect > motorMax)
            group.Line("Maximum Phase Detection Current (%0.2lf), exceeds the Motor Max Current (%0.2lf)\n",
                       phaseDetect, motorMax);
    }
    return group.Result();
}

// Checks the magnitude of the change rates, four to a set. Which sets are read depends on the
// drive indexes the store has.
int32_t ValidateCommandProfilerSection(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Command Profiler Section");
    CCommandProfilerParameters* profiler = rule_blocks::Profiler(store);
    if (profiler == nullptr)
        return group.Result();
    constexpr double kBound = 32768.0 - 0x1p-32;
    // Offsets of the four rates within a set of changeLimits, in the order
    // they are reported, with their names.
    static constexpr struct {
        // The offset is the place in the set, while the order of the rows is the order of the
        // report, which is why 3 comes before 2. Sorting the rows would reorder the lines;
        // changing an offset would put the wrong name on a value.
        uint32_t offset;
        const char* name;
    } kRates[] = {
        {0, "Positive Target Increase"},
        {1, "Positive Target Decrease"},
        {3, "Negative Target Decrease"},
        {2, "Negative Target Increase"},
    };
    // Start of each set in changeLimits and the word added to its name. The negative decrease of
    // the torque set is element 8 + 3 = 11, and the last element read is 16 + 3 = 19, so the array
    // needs at least 20 entries.
    static constexpr struct {
        uint32_t first;
        const char* suffix;
    } kBasic[] = {{0, ""}}, kModes[] = {{4, " Custom"}, {8, " Torque"}, {12, " Velocity"}, {16, " Position"}};
    // Either index is enough to select the four mode sets. Elements 0 to 3 are then not checked,
    // as the basic set is the alternative and not an addition.
    const bool modes = HasDriveIndex(store, rule_blocks::kCustomNegativeChangeId) ||
                       HasDriveIndex(store, rule_blocks::kConfigZeroNegativeChangeId);
    // A generic lambda, because the two tables are arrays of different length and the range loop
    // needs the length in the type.
    auto check = [&](const auto& sets) {
        for (const auto& set : sets)
            for (const auto& rate : kRates) {
                const double value = std::fabs(profiler->changeLimits[set.first + rate.offset]);
                if (value > kBound)
                    group.Line("%s%s (%lf) exceeds the maximum value.\n", rate.name, set.suffix, value);
            }
    };
    if (modes)
        check(kModes);
    else
        check(kBasic);
    return group.Result();
}

// Each source word carries two numbers of 16 bits, and each number has to be below 161. The halves
// are reported separately, so one word can give two lines.
int32_t ValidateAnalogOutputSources(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "I/O Section");
    CAnalogOutputData* outputs = rule_blocks::AnalogOutput(store);
    if (outputs == nullptr)
        return group.Result();
    const struct {
        uint32_t word;
        const char* lower;
        const char* upper;
    } sources[] = {
        {outputs->outputOneSource, "AnalogOutput One Source enum - lower value (%d) is invalid.\n",
         "AnalogOutput One Source enum - upper value (%d) is invalid.\n"},
        {outputs->outputTwoSource, "AnalogOutput Two Source enum - lower value (%d) is invalid.\n",
         "AnalogOutput Two Source enum - upper value (%d) is invalid.\n"},
    };
    for (const auto& source : sources) {
        // For 0x00A10005 the lower half is 5 and passes, and the upper half is 0xA1 = 161, the
        // first value that is reported.
        const int lower = static_cast<int>(source.word & 0xFFFF);
        const int upper = static_cast<int>(source.word >> 16);
        if (lower >= 161)
            group.Line(source.lower, lower);
        if (upper >= 161)
            group.Line(source.upper, upper);
    }
    return group.Result();
}

// Checks the trigger selector and the eight parameter selectors of the scope. Here the two numbers
// are single bytes in the low 16 bits, unlike the 16-bit halves of the analog output sources, and
// higher bits are ignored.
int32_t ValidateScopeSelectors(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Scope Data Section");
    CScopeData* scope = rule_blocks::Scope(store);
    if (scope == nullptr)
        return group.Result();
    const int triggerLow = static_cast<int>(scope->triggerSelector & 0xFF);
    const int triggerHigh = static_cast<int>((scope->triggerSelector >> 8) & 0xFF);
    if (triggerLow >= 161)
        group.Line("Trigger selector's low BYTE(%d) is out of range (%d - %d).\n", triggerLow, 0, 161);
    if (triggerHigh >= 161)
        group.Line("Trigger selector's high BYTE(%d) is out of range (%d - %d).\n", triggerHigh, 0, 161);
    // Counts from 1 because n is printed in the message; the array is read at n - 1, elements 0 to
    // 7. A selector of 0xA003 splits into 3 and 160 and passes, while 0xA103 has 161 in its high
    // byte and is reported.
    for (int n = 1; n <= 8; ++n) {
        const uint32_t selector = scope->parameterSelectors[n - 1];
        const int low = static_cast<int>(selector & 0xFF);
        const int high = static_cast<int>((selector >> 8) & 0xFF);
        if (low >= 161)
            group.Line("Parameter %d selector's low BYTE(%d) is out of range (%d - %d).\n", n, low, 0, 161);
        if (high >= 161)
            group.Line("Parameter %d selector's high BYTE(%d) is out of range (%d - %d).\n", n, high, 0, 161);
    }
    return group.Result();
}
