/*
 * Checks a project's blocks against the rule groups and corrects the groups that fail.
 * ValidateProject gathers the messages of its groups, while CorrectProjectValues runs the same
 * groups in another order, each paired with its correction, and discards the text. The comparison
 * of the header with the board blocks is in neither sequence, so a caller runs it separately. All
 * of them work on the blocks held by the store, and a group result of 0 means that it found a
 * problem.
 */
#include "server/projectfiles/ProjectRules.h"

#include <mutex>

#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

namespace {
namespace project_rules {

using Group = int32_t (*)(IKdfProjectStore&, std::string&);

}  // namespace project_rules
}  // namespace

// Compares what the header repeats from the two board blocks and changes neither side. A block
// that the store does not have is skipped without a message, so with both absent nothing is
// compared. It must run before the header is moved into the board, since after that the ratings
// would agree by construction.
int32_t ValidateDriveConfigurationSection(IKdfProjectStore& store, const KdfProjectHeader& header,
                                          std::string& messages)
{
    CRuleGroupText group(messages, "Drive Configuration Section");
    // The internal shunt inductance is not compared: the power board section
    // does not carry it, so the board's member still holds what the store
    // held before this project, and the header is the project's only value
    // (it is moved into the board after this check).
    if (CPowerBoardValues* power = rule_blocks::Power(store)) {
        // Each row pairs the header's value with the board's. The last one takes bit 1 of the
        // shunt configuration: 2 and 3 give 1, 0 and 1 give 0, so a header flag above 1 matches no
        // board.
        const struct {
            uint32_t held;
            uint32_t board;
            const char* line;
        } ratings[] = {
            {header.ratedPeakCurrent, power->ratedPeakCurrent,
             "Rated Peak Current does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.ratedContinuousCurrent, power->ratedContinuousCurrent,
             "Rated Continuous Current does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.busOverVoltage, power->busOverVoltage,
             "Bus Over Voltage does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.busUnderVoltage, power->busUnderVoltage,
             "Bus Under Voltage does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.maxSwitchingFrequency, power->maximumSwitchingFrequency,
             "Max Switching Freq does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.ratedShuntPower, power->shuntRegulatorRatedPower,
             "Rated Shunt Power does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.internalShuntResistance, power->internalShuntResistance,
             "Internal Shunt Resistance does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.maxShuntFrequency, power->internalShuntRegulatorMaximumFrequency,
             "Max Shunt Freq does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.internalShuntMaxContinuousCurrent, power->internalShuntMaximumContinuousCurrent,
             "Internal Shunt Max Cont Current does not match the PowerBoard Section's corresponding parameter.\n"},
            {header.externalShunt, (power->shuntConfiguration >> 1) & 1,
             "Shunt Configuration does not match the PowerBoard Section's corresponding parameter.\n"},
        };
        // A mismatch does not end the loop, so one run reports every rating that differs.
        for (const auto& rating : ratings)
            if (rating.held != rating.board)
                group.Line("%s", rating.line);
        if (header.powerBoardName != power->GetName())
            group.Line("%s", "Powerboard name does not match the PowerBoard Section's corresponding parameter.\n");
    }
    if (CControlBoardValues* control = rule_blocks::ControlBoard(store))
        if (header.controlBoardName != control->GetName())
            group.Line("%s", "Controlboard name does not match the ControlBoard Section's corresponding parameter.\n");
    return group.Result();
}

int32_t ValidateProject(IKdfProjectStore& store, std::string& messages)
{
    // The caller's string may already hold text, so success is judged by growth and not by
    // emptiness: entering and leaving with 40 characters gives 1. The groups' own results are not
    // used here, which means a group must write a message to make the project fail.
    const std::string::size_type entry = messages.size();
    ValidateCurrentSection(store, messages);
    ValidateVelocitySection(store, messages);
    ValidatePositionSection(store, messages);
    ValidateVoltageSection(store, messages);
    ValidateDriveParametersSection(store, messages);
    ValidateUnits(store, messages);
    ValidateMotorParametersSection(store, messages);
    ValidateControlLoopsConfiguration(store, messages);
    ValidateCommandProfilerSection(store, messages);
    ValidateCommutation(store, messages);
    ValidateAnalogOutputSources(store, messages);
    ValidateScopeSelectors(store, messages);
    // Despite being a check, this changes the store: a baud rate of 0 becomes 50. No message is
    // added, so the result stays the same.
    if (CCommTwoParameters* comm = rule_blocks::CommTwo(store))
        if (comm->baudRate == 0)
            comm->baudRate = 50;
    return messages.size() == entry ? 1 : 0;
}

void CorrectProjectValues(IKdfProjectStore& store)
{
    // The corrections change the blocks in place: nothing may unpack a reply
    // into them meanwhile. The rules find their blocks through the store's
    // table directly, never through a call that takes this lock again.
    const std::unique_lock<std::recursive_mutex> lock = store.LockValues();
    using Correction = void (*)(IKdfProjectStore&);
    // Each group runs on the values the earlier corrections left.
    const struct {
        // A null result is not expected from either pointer: both are called without a test, so a
        // new row needs a validator and a correction.
        project_rules::Group validate;
        Correction correct;
    } pairs[] = {
        {ValidateVoltageSection, CorrectVoltageSection},
        {ValidateVelocitySection, CorrectVelocitySection},
        {ValidateCurrentSection, CorrectCurrentSection},
        {ValidatePositionSection, CorrectPositionSection},
        {ValidateDriveParametersSection, CorrectDriveParametersSection},
        {ValidateMotorParametersSection, CorrectMotorParametersSection},
        {ValidateControlLoopsConfiguration, CorrectControlLoopsConfiguration},
        {ValidateCommandProfilerSection, CorrectCommandProfilerSection},
        {ValidateCommutation, CorrectCommutation},
        {ValidateAnalogOutputSources, CorrectAnalogOutputSources},
        {ValidateScopeSelectors, CorrectScopeSelectors},
        {ValidateUnits, CorrectUnits},
    };
    // Only needed because the validators take a string; its text is never read.
    std::string scratch;
    // One pass only: a group is not checked again after its own correction or after a later one,
    // so a caller who needs to know whether the project now passes has to validate it again.
    for (const auto& pair : pairs)
        if (pair.validate(store, scratch) == 0)
            pair.correct(store);
}
