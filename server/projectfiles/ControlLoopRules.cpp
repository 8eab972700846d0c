// The control-loop source rules and their correction: which source code
// feeds each input of the drive's control structure, whether two inputs
// share one source, whether a named analog input exists, and whether
// following the chain of sources ends without coming back to where it
// started.

#include <cstdint>
#include <string>

#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

namespace {
namespace control_loop_rules {

// Added to a member's code to form its id: code 0x0D has id 0x2F000D.
constexpr uint32_t kConfigurationBase = 0x2F0000;

// The inputs in the order the rules visit them.
enum Stage : int {
    // The values index both kStages and Sources::code, so a new stage needs a table row at the
    // same place.
    kCurrentLoop,
    kMotorTemperature,
    kCommutationAngle,
    kVelocityLoop,
    kVelocityFeedback,
    kProfiler,
    kPositionLoop,
    kPositionFeedback,
    kCurrentLimit,
    kBiquad1,
    // The six filters are consecutive, which FlowTarget and IsBiquad rely on; the four between
    // have no name of their own.
    kBiquad6 = kBiquad1 + 5,
    // Stays last: the correction stops before it, and the search for shared sources has nothing to
    // compare after it.
    kDeadband,
    kStageCount
};

struct StageInfo {
    const char* name;
    uint32_t code;        // the member's code in the drive configuration block
    uint32_t visitedBit;  // 0: a walk never passes through the stage twice
    // Used as a format with the rejected code as its one value, so it must hold exactly one "%d".
    const char* invalidLine;
};

// Rows follow the Stage order, not the order of the member codes. The nonzero visited bits are
// distinct, so one mask can record the path of a walk.
constexpr StageInfo kStages[kStageCount] = {
    {"Current Loop Source", 0x00, 0x001, "The Current Loop Source is assigned an invalid value(%d).\n"},
    {"Motor Temperature Feedback", 0x01, 0, "The temperature Feedback is assigned an invalid value(%d).\n"},
    {"Commutation Angle Source", 0x0D, 0, "The Commutation Angle Source is assigned an invalid value(%d).\n"},
    {"Velocity Loop Source", 0x02, 0x002, "The Velocity Loop Source is assigned an invalid value(%d).\n"},
    {"Velocity Loop Feedback", 0x03, 0, "The Velocity Loop feedback is assigned an invalid value(%d).\n"},
    {"Command Profiler Source", 0x04, 0x004, "The Command Profiler Source is assigned an invalid value(%d).\n"},
    {"Position Loop Source", 0x05, 0x008, "The Position Loop Source is assigned an invalid value(%d).\n"},
    {"Position Loop Feedback", 0x06, 0, "The Position Loop feedback is assigned an invalid value(%d).\n"},
    {"Current Limit Source", 0x0E, 0, "The Current Limit Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 1 Source", 0x07, 0x010, "The Bi-quad 1 Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 2 Source", 0x08, 0x020, "The Bi-quad 2 Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 3 Source", 0x09, 0x040, "The Bi-quad 3 Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 4 Source", 0x0A, 0x080, "The Bi-quad 4 Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 5 Source", 0x0B, 0x100, "The Bi-quad 5 Source is assigned an invalid value(%d).\n"},
    {"Bi-quad 6 Source", 0x0C, 0x200, "The Bi-quad 6 Source is assigned an invalid value(%d).\n"},
    {"deadband Source", 0x12, 0, "The deadband Source is assigned an invalid value(%d).\n"},
};

constexpr uint32_t kFluxReferenceCode = 0x0F;
// The presence of this member marks the newer layout, whatever its value.
constexpr uint32_t kNewerLayoutMarkCode = 0x61;   // D_C_P_O_S_C0
constexpr uint32_t kVelocityFeedbackCode = 0x13;  // V_L_F_C
constexpr uint32_t kPositionFeedbackCode = 0x17;  // P_L_F_C
constexpr uint32_t kCommandSourceCode = 0x1B;     // C_S_C
constexpr uint32_t kControlModeCode = 0x27;       // D_C_M
constexpr uint32_t kQuickStopMaskId = 0x12000D;
constexpr uint32_t kPositionModeFlag = 4;

bool In(int32_t code, int32_t low, int32_t high)
{
    // Both ends are included.
    return code >= low && code <= high;
}

bool IsBiquad(int stage)
{
    return stage >= kBiquad1 && stage <= kBiquad6;
}

// The stage a followed code leads to.
int FlowTarget(int32_t code)
{
    // Codes 8 to 13 map to the six filters in order, so 12 leads to the fifth. The walks use the
    // result as an array index without testing for -1: a code added to a kFollow set below must
    // also get a target here.
    switch (code) {
    case 3:
        return kVelocityLoop;
    case 5:
        return kProfiler;
    case 6:
        return kPositionLoop;
    case 33:
        return kDeadband;
    default:
        return In(code, 8, 13) ? kBiquad1 + (code - 8) : -1;
    }
}

uint32_t CycleTestBits(int stage)
{
    // The bits that prove a loop when a walk arrives at the stage. The velocity loop also tests
    // the profiler and position bits, so reaching it after either counts as a loop although it was
    // not itself passed before. The current loop needs no test, since no code leads back to it.
    switch (stage) {
    case kVelocityLoop:
        return 0x00E;
    case kProfiler:
        return 0x004;
    case kPositionLoop:
        return 0x00C;
    default:
        return IsBiquad(stage) ? kStages[stage].visitedBit : 0;
    }
}

// The source codes of one store, with what decides the accepted sets.
struct Sources {
    // Indexed by Stage; a code that is not read stays 0.
    int32_t code[kStageCount] = {};
    int32_t fluxReference = 0;
    uint32_t analogInputs = 0;
    bool positioning = false;
    bool quickStop = false;

    // Codes 20 to 23 name analog inputs counted from zero: with two inputs, 20 and 21 exist while
    // 22 and 23 do not. The range test comes first, so the subtraction cannot go negative.
    bool Unavailable(int32_t c) const { return In(c, 20, 23) && static_cast<uint32_t>(c - 20) >= analogInputs; }
};

int32_t Read(IKdfProjectStore& store, uint32_t code)
{
    return rule_blocks::DriveConfigurationValue(store, kConfigurationBase + code);
}

void ReadCommon(IKdfProjectStore& store, Sources& s)
{
    s.fluxReference = Read(store, kFluxReferenceCode);
    const CControlBoardValues* board = rule_blocks::ControlBoard(store);
    // Without a control board block no analog input counts as present, so codes 20 to 23 are then
    // unavailable.
    s.analogInputs = board != nullptr ? board->analogInputs : 0;
    s.positioning = (store.GetDriveModeFlags() & kPositionModeFlag) != 0;
    s.quickStop = HasDataSize(store, kQuickStopMaskId);
}

// The sources as the rules see them: the stored members in the older
// layout, or derived from the control mode and the command source in the
// newer one.
Sources RuleSources(IKdfProjectStore& store)
{
    Sources s;
    ReadCommon(store, s);
    // The older layout holds the position feedback member and lacks the newer mark; both
    // conditions are needed.
    const bool older = HasDataSize(store, kConfigurationBase + kStages[kPositionFeedback].code) &&
                       !HasDataSize(store, kConfigurationBase + kNewerLayoutMarkCode);
    if (older) {
        for (int w = 0; w < kStageCount; ++w)
            s.code[w] = Read(store, kStages[w].code);
        return s;
    }
    // The profiler, the filters and the deadband are not read in this layout and keep code 0,
    // which each accepts when a walk starts there.
    s.code[kMotorTemperature] = Read(store, kStages[kMotorTemperature].code);
    s.code[kCommutationAngle] = Read(store, kStages[kCommutationAngle].code);
    s.code[kCurrentLimit] = Read(store, kStages[kCurrentLimit].code);
    s.code[kVelocityFeedback] = Read(store, kVelocityFeedbackCode);
    s.code[kPositionFeedback] = Read(store, kPositionFeedbackCode);
    // Keeps bits 6 to 11 and bit 13 of the stored value and drops bit 12. A value of 0x80 gives
    // mode 2, and 0xC0 gives mode 3. The unsigned cast makes the shift fill with zeros.
    const uint32_t mode = (static_cast<uint32_t>(Read(store, kControlModeCode)) >> 6) & 0xBF;
    const int32_t command = Read(store, kCommandSourceCode);
    // A mode beyond the four known ones feeds no loop: all three sources
    // stay 0, which every loop stage accepts.
    switch (mode) {
    case 0:
        s.code[kCurrentLoop] = command;
        break;
    case 1:
        // Code 3 leads to the velocity loop, which in turn takes the command.
        s.code[kCurrentLoop] = 3;
        s.code[kVelocityLoop] = command;
        break;
    case 2:
        // Code 6 leads straight to the position loop, leaving the velocity loop at 0.
        s.code[kCurrentLoop] = 6;
        s.code[kPositionLoop] = command;
        break;
    case 3:
        // The full cascade: the current loop follows the velocity loop, that one the position
        // loop, and the command enters there.
        s.code[kCurrentLoop] = 3;
        s.code[kVelocityLoop] = 6;
        s.code[kPositionLoop] = command;
        break;
    default:
        break;
    }
    return s;
}

// What a stage does with a code: accept it, follow it to another stage, or
// reject it. The rule group and the correction accept different sets.
enum class Step { kAccept, kFollow, kReject };

// Judges one link of a walk. The codes returned as kFollow must have a target in FlowTarget.
// `walkStart` is true only for the stage where the walk began.
Step RuleStep(const Sources& s, int stage, int32_t c, bool walkStart)
{
    const bool common = c == 0 || In(c, 8, 11) || In(c, 20, 28) || c == 30;
    switch (stage) {
    case kCurrentLoop:
        if (common || In(c, 16, 19))
            return Step::kAccept;
        return (c == 3 || c == 5 || c == 6 || c == 12 || c == 13 || c == 33) ? Step::kFollow : Step::kReject;
    case kMotorTemperature:
    case kCurrentLimit:
        return (c == 0 || In(c, 8, 11) || In(c, 20, 27)) ? Step::kAccept : Step::kReject;
    case kCommutationAngle:
        return c == 2 ? Step::kAccept : Step::kReject;
    case kVelocityLoop:
        if (common || c == 16 || c == 17)
            return Step::kAccept;
        return (c == 5 || c == 6 || c == 12 || c == 13 || c == 33) ? Step::kFollow : Step::kReject;
    case kVelocityFeedback:
        return (c == 4 || In(c, 8, 11) || In(c, 20, 27) || c == 29 || c == 34) ? Step::kAccept : Step::kReject;
    case kProfiler:
        // Code 18 needs a position loop that has a source.
        if (common || c == 16 || c == 17 || (c == 18 && s.code[kPositionLoop] != 0))
            return Step::kAccept;
        return (c == 12 || c == 13 || c == 33) ? Step::kFollow : Step::kReject;
    case kPositionLoop:
        if (common || In(c, 16, 19))
            return Step::kAccept;
        return (c == 5 || c == 12 || c == 13 || c == 33) ? Step::kFollow : Step::kReject;
    case kPositionFeedback:
        return (c == 7 || In(c, 8, 11) || c == 18 || In(c, 20, 27)) ? Step::kAccept : Step::kReject;
    case kDeadband:
        return (c == 0 || In(c, 20, 23)) ? Step::kAccept : Step::kReject;
    default:  // a bi-quad filter
        // An unassigned filter is fine on its own but not as part of a chain: with the current
        // loop at 12 and the fifth filter at 0, the walk from the current loop arrives there with
        // walkStart false and rejects the 0.
        if ((c == 0 && walkStart) || In(c, 20, 28) || c == 30 ||
            (c == 19 && s.positioning && (s.code[kProfiler] == 0 || s.code[kProfiler] == 27)))
            return Step::kAccept;
        // A filter follows codes 8 to 11, which the loop stages accept without looking further.
        return (c == 3 || c == 5 || c == 6 || In(c, 8, 13) || c == 33) ? Step::kFollow : Step::kReject;
    }
}

// Stricter than RuleStep in several stages, so a source the rules accept can still be replaced: 16
// in the velocity loop passes there and is rejected here. Code 33 is not followed, so a correction
// walk does not reach the deadband.
Step CorrectionStep(const Sources& s, int stage, int32_t c, bool walkStart)
{
    const bool common = c == 0 || In(c, 8, 11) || In(c, 20, 28) || c == 30;
    // For both feedbacks and the current limit, codes 8 to 11 count only where the store has the
    // quick stop mask.
    const bool filtered = s.quickStop && In(c, 8, 11);
    switch (stage) {
    case kCurrentLoop:
        if (common)
            return Step::kAccept;
        return (c == 3 || c == 5 || c == 6 || c == 12 || c == 13) ? Step::kFollow : Step::kReject;
    case kMotorTemperature:
        return (c == 0 || In(c, 8, 11) || In(c, 20, 27)) ? Step::kAccept : Step::kReject;
    case kCommutationAngle:
        return c == 2 ? Step::kAccept : Step::kReject;
    case kVelocityLoop:
        if (common)
            return Step::kAccept;
        return (c == 5 || c == 6 || c == 12 || c == 13) ? Step::kFollow : Step::kReject;
    case kVelocityFeedback:
        return (c == 4 || In(c, 20, 26) || c == 29 || filtered) ? Step::kAccept : Step::kReject;
    case kProfiler:
        if (common || (c == 18 && s.code[kPositionLoop] != 0))
            return Step::kAccept;
        return (c == 12 || c == 13) ? Step::kFollow : Step::kReject;
    case kPositionLoop:
        if (common || c == 18 || c == 19)
            return Step::kAccept;
        return (c == 5 || c == 12 || c == 13) ? Step::kFollow : Step::kReject;
    case kPositionFeedback:
        return (c == 7 || c == 18 || In(c, 20, 26) || filtered) ? Step::kAccept : Step::kReject;
    case kCurrentLimit:
        return (c == 0 || In(c, 20, 27) || filtered) ? Step::kAccept : Step::kReject;
    case kDeadband:
        return Step::kAccept;  // the correction leaves the deadband alone
    default:
        if ((c == 0 && walkStart) || In(c, 20, 28) || c == 30 ||
            (c == 19 && s.positioning && (s.code[kProfiler] == 0 || s.code[kProfiler] == 27)))
            return Step::kAccept;
        return (c == 3 || c == 5 || c == 6 || In(c, 8, 13)) ? Step::kFollow : Step::kReject;
    }
}

// Every stage that can be passed twice tests its own bit, so a walk ends
// within one pass over the stages; the bound is only a guard.
constexpr int kMaximumSteps = 2 * kStageCount + 2;

// Changes the block only, not the Sources copies, so tests later in the same correction still see
// the earlier codes. Without a block nothing is written.
void Write(IKdfProjectStore& store, int stage, int32_t value)
{
    if (CDriveConfigurationData* block = rule_blocks::DriveConfiguration(store))
        block->SetRawValue(kConfigurationBase + kStages[stage].code, static_cast<uint32_t>(value), store.UnitScaling());
}

// The sources of the command flow put back to a flow that ends at once.
void ResetCommandFlow(IKdfProjectStore& store, int32_t currentLoopSource)
{
    // The loop stages accept 0 at once, and the current loop accepts both values passed here, 0
    // and 27, so no chain remains to follow.
    Write(store, kVelocityLoop, 0);
    Write(store, kPositionLoop, 0);
    Write(store, kProfiler, 0);
    Write(store, kCurrentLoop, currentLoopSource);
}

// Each default is a code that CorrectionStep accepts when a walk starts at that stage; a change to
// the accepted sets must keep this true.
void WriteInvalidDefault(IKdfProjectStore& store, int stage)
{
    switch (stage) {
    case kCurrentLoop:
    case kVelocityLoop:
    case kProfiler:
    case kPositionLoop:
        Write(store, stage, 27);
        break;
    case kCommutationAngle:
        Write(store, stage, 2);
        break;
    case kVelocityFeedback:
        Write(store, stage, 4);
        break;
    case kPositionFeedback:
        Write(store, stage, 7);
        break;
    default:
        Write(store, stage, 0);
        break;  // temperature, current limit, bi-quads
    }
}

void WriteMissingInputDefault(IKdfProjectStore& store, const Sources& s, int stage)
{
    switch (stage) {
    case kCurrentLoop:
    case kVelocityLoop:
    case kProfiler:
    case kPositionLoop:
        // A missing input in one command stage resets all four, not just the stage that named it.
        ResetCommandFlow(store, s.quickStop ? 0 : 27);
        break;
    default:
        WriteInvalidDefault(store, stage);
        break;
    }
}

}  // namespace control_loop_rules
}  // namespace

// Starts one walk from each stage. Faults are added as lines to the group and checking goes on, so
// one call can report several.
int32_t ValidateControlLoopsConfiguration(IKdfProjectStore& store, std::string& messages)
{
    CRuleGroupText group(messages, "Control Loops Configuration Section");
    if (rule_blocks::DriveConfiguration(store) == nullptr)
        return group.Result();
    const control_loop_rules::Sources s = control_loop_rules::RuleSources(store);
    for (int w = 0; w < control_loop_rules::kStageCount; ++w) {
        const int32_t code = s.code[w];
        // 0 and 27 may be shared freely. Only the nearest later match is reported, so three stages
        // with one code give two lines: first with second, second with third.
        if (w < control_loop_rules::kDeadband && code != 0 && code != 27) {
            for (int later = w + 1; later < control_loop_rules::kStageCount; ++later) {
                if (s.code[later] == code) {
                    group.Line("%s assignment matches %s assignment.  Please verify all source assignments.\n",
                               control_loop_rules::kStages[w].name, control_loop_rules::kStages[later].name);
                    break;
                }
            }
        }
        // The message counts inputs from 1, so code 20 is shown as 1.
        if (s.Unavailable(code))
            group.Line("%s is assigned an unavailable analog input(%d).\n", control_loop_rules::kStages[w].name,
                       code - 19);

        // The bits of the stages this walk has followed so far; each walk starts with none.
        uint32_t visited = 0;
        int stage = w;
        for (int step = 0; step < control_loop_rules::kMaximumSteps; ++step) {
            const int32_t c = s.code[stage];
            // An empty mask identifies the start, because each stage that can follow a code has a
            // nonzero bit.
            const control_loop_rules::Step next = control_loop_rules::RuleStep(s, stage, c, visited == 0);
            if (next == control_loop_rules::Step::kAccept)
                break;
            // With the position loop at 12 and the fifth filter at 6, the walk from the position
            // loop collects 0x008 and 0x100. Back at the position loop, 0x00C meets 0x108 and the
            // loop is reported.
            if ((control_loop_rules::CycleTestBits(stage) & visited) != 0) {
                group.Line("%s", "The Command Flow's logic is false.\n");
                break;
            }
            if (next == control_loop_rules::Step::kReject) {
                // Names the stage where the walk stopped, not where it began, so one bad filter is
                // reported again by each walk that reaches it.
                group.Line(control_loop_rules::kStages[stage].invalidLine, c);
                break;
            }
            // Set only after the stage's own test, otherwise its first visit would already look
            // like a loop.
            visited |= control_loop_rules::kStages[stage].visitedBit;
            stage = control_loop_rules::FlowTarget(c);
        }
    }
    // The flux reference is no stage and is followed nowhere; only 1 and 31 are valid.
    if (s.fluxReference != 1 && s.fluxReference != 31)
        group.Line("The Flux Reference Current Loop Source is assigned an invalid value(%d).\n", s.fluxReference);
    return group.Result();
}

void CorrectControlLoopsConfiguration(IKdfProjectStore& store)
{
    if (rule_blocks::DriveConfiguration(store) == nullptr)
        return;
    // The stored members, whatever the layout, read once: every test below
    // looks at these copies, every write goes to the block.
    control_loop_rules::Sources s;
    // Also supplies the input count and the two flags that CorrectionStep depends on, so it must
    // precede the walks.
    control_loop_rules::ReadCommon(store, s);
    for (int w = 0; w < control_loop_rules::kStageCount; ++w)
        s.code[w] = control_loop_rules::Read(store, control_loop_rules::kStages[w].code);

    for (int w = 0; w < control_loop_rules::kDeadband; ++w) {
        // The walk below still sees the old code. Codes 20 to 23 are accepted at once by these
        // stages except the commutation angle, where the rejection writes the same default, 2,
        // again.
        if (s.Unavailable(s.code[w]))
            control_loop_rules::WriteMissingInputDefault(store, s, w);
        uint32_t visited = 0;
        int stage = w;
        for (int step = 0; step < control_loop_rules::kMaximumSteps; ++step) {
            const int32_t c = s.code[stage];
            const control_loop_rules::Step next = control_loop_rules::CorrectionStep(s, stage, c, visited == 0);
            if (next == control_loop_rules::Step::kAccept)
                break;
            if ((control_loop_rules::CycleTestBits(stage) & visited) != 0) {
                // Resets the command stages wherever the loop was found; a filter at which it
                // closed is cleared as well, since the reset does not touch filters.
                control_loop_rules::ResetCommandFlow(store, 27);
                if (control_loop_rules::IsBiquad(stage))
                    control_loop_rules::Write(store, stage, 0);
                break;
            }
            if (next == control_loop_rules::Step::kReject) {
                // The default goes to the stage that holds the bad code, which may lie further
                // along the chain than w.
                control_loop_rules::WriteInvalidDefault(store, stage);
                break;
            }
            visited |= control_loop_rules::kStages[stage].visitedBit;
            stage = control_loop_rules::FlowTarget(c);
        }
    }
    // Corrected apart from the stages, because it has no row in kStages and Write addresses
    // members by stage.
    if (s.fluxReference != 1 && s.fluxReference != 31)
        if (CDriveConfigurationData* block = rule_blocks::DriveConfiguration(store))
            block->SetRawValue(control_loop_rules::kConfigurationBase + control_loop_rules::kFluxReferenceCode, 31,
                               store.UnitScaling());
}
