/*
 * Edits one action of a sequence step through numbered fields, reports changes to subscribers, and
 * works out which sequences and labels a step may target. Targets are offered to the user as
 * positions in lists that are rebuilt from the motion cache and the sequence on each call, so
 * SetContext must run before the target methods can find anything. A position is valid only as
 * long as those lists do not change. CreateActionEditor chooses the editor class from the action's
 * kind and, for bit actions, from the bit set or source it uses.
 */
#include "app/motion/ActionEditor.h"

#include <algorithm>

#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/WaitTime.h"
#include "app/motion/StepEditors.h"
#include "app/motion/StepTypeNames.h"

namespace kv_ii {

std::string NumberedText(const std::string& word, int number)
{
    return word + " " + std::to_string(number);
}

// ---- ActionEditor ----

ActionEditor::ActionEditor(qvx_drive::Action* action, IStepEditorContext* context)
    : ActionSource(action),
      m_action(action),
      m_context(context != nullptr ? context : &GetApplicationStepEditorContext())
{
}

// The subscribers are told null while they are still listed; clearing the list first would leave
// them holding the old action.
ActionEditor::~ActionEditor()
{
    SetAction(nullptr);
    ClearSubscribers();
}

bool ActionEditor::GetString(int field, std::string& text)
{
    if (field != kFieldComment || m_action == nullptr) {
        return QVXDataEditor::GetString(field, text);
    }
    text = m_action->GetComment();
    return true;
}

bool ActionEditor::SetString(int field, const std::string& text)
{
    if (field != kFieldComment || m_action == nullptr) {
        return QVXDataEditor::SetString(field, text);
    }
    m_action->SetComment(text);
    return true;
}

// The action is the same as before; SetAction is called for its notification. The cache is marked
// first, so a subscriber that looks at it already finds it modified.
void ActionEditor::OnModified()
{
    if (m_cache != nullptr) {
        m_cache->SetModified(true);
    }
    SetAction(m_action);
}

// Leaves the text empty when there is no action. The type name is looked up by category and kind,
// the category being derived from the kind.
void ActionEditor::GetStepText(std::string& text)
{
    text.clear();
    if (m_action != nullptr) {
        const int kind = static_cast<int>(m_action->GetKind());
        GetStepTypeName(static_cast<int>(qvx_drive::GetStepCategory(m_action->GetKind())), kind, text);
    }
}

// The number for the plain editor; derived editors override it, as CtrlLogicBitEditor does with
// 140.
int ActionEditor::GetTemplateId()
{
    return 143;
}

// The pointers are only borrowed, so the cache and the sequence must outlive their use here. A
// null cache gives an empty sequence list, a null sequence an empty label list.
void ActionEditor::SetContext(qvx_drive::MotionCache* cache, int area, qvx_drive::Sequence* sequence)
{
    m_cache = cache;
    m_area = area;
    m_sequence = sequence;
}

// Positions in this list are not sequence numbers, since unused slots, empty sequences and the
// edited sequence are left out. With sequence 0 being edited, 1 empty, and 2 and 3 holding steps,
// the list is {2, 3} and position 0 means sequence 2.
void ActionEditor::BuildStartableSequences(std::vector<qvx_drive::Sequence*>& list)
{
    list.clear();
    qvx_drive::SequenceArea* area = m_cache != nullptr ? m_cache->GetArea(m_area) : nullptr;
    if (area == nullptr) {
        return;
    }
    const int slots = m_cache->GetSequenceSlotCount(m_area);
    for (int number = 0; number < slots; ++number) {
        qvx_drive::Sequence* sequence = area->FindSequence(number);
        if (sequence != nullptr && sequence != m_sequence && sequence->GetStepCount() > 0) {
            list.push_back(sequence);
        }
    }
}

void ActionEditor::BuildLabelList(std::vector<qvx_drive::Step*>& list)
{
    list.clear();
    if (m_sequence == nullptr) {
        return;
    }
    for (int i = 0; i < m_sequence->GetStepCount(); ++i) {
        qvx_drive::Step* step = m_sequence->GetStep(i);
        auto* actionStep = dynamic_cast<qvx_drive::ActionStep*>(step);
        // The control kind alone is not enough: a label step whose action is absent or invalid
        // must not become a jump target.
        if (actionStep != nullptr && step->GetControlKind() == qvx_drive::kStepLabelKind &&
            actionStep->GetAction() != nullptr && actionStep->GetAction()->IsValid()) {
            list.push_back(step);
        }
    }
}

void ActionEditor::FillSequenceEntries(const std::vector<qvx_drive::Sequence*>& list, EnumEntries& entries)
{
    entries.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        entries.push_back({static_cast<int>(i), FormatSequenceName(*list[i])});
    }
}

// An element that is not a label still gets an entry, with empty text. Skipping it would shift the
// later entries away from their list positions.
void ActionEditor::FillLabelEntries(const std::vector<qvx_drive::Step*>& list, EnumEntries& entries)
{
    entries.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* step = dynamic_cast<qvx_drive::ActionStep*>(list[i]);
        auto* label = step != nullptr ? dynamic_cast<qvx_drive::StepLabel*>(step->GetAction()) : nullptr;
        entries.push_back({static_cast<int>(i), label != nullptr ? label->GetLabelName() : std::string()});
    }
}

int ActionEditor::GetInputCount()
{
    return m_context->GetInputCount();
}

int ActionEditor::GetOutputCount()
{
    return m_context->GetOutputCount();
}

// Returns false with value 0 when the outcome takes no target, none is set, or the target has
// dropped out of the list, for instance a sequence that has lost its steps. With the list {2, 3}
// and sequence 3 as target, the value is 1.
bool ActionEditor::GetTargetPosition(const qvx_drive::Test& test, int& value)
{
    value = 0;
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        const auto found = std::find(list.begin(), list.end(), test.GetTargetSequence());
        if (test.GetTargetSequence() == nullptr || found == list.end()) {
            return false;
        }
        value = static_cast<int>(found - list.begin());
        return true;
    }
    if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        const auto found = std::find(list.begin(), list.end(), test.GetTargetStep());
        if (test.GetTargetStep() == nullptr || found == list.end()) {
            return false;
        }
        value = static_cast<int>(found - list.begin());
        return true;
    }
    return false;
}

// The outcome must be set before the position, because it decides which list the position refers
// to.
bool ActionEditor::SetTargetPosition(qvx_drive::Test& test, int position)
{
    // Both targets are cleared first, so none is left over from another outcome. A position out of
    // range therefore leaves the test with no target at all.
    test.SetTargetSequence(nullptr);
    test.SetTargetStep(nullptr);
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        if (position < 0 || position >= static_cast<int>(list.size())) {
            return false;
        }
        test.SetTargetSequence(list[static_cast<std::size_t>(position)]);
        return true;
    }
    if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        if (position < 0 || position >= static_cast<int>(list.size())) {
            return false;
        }
        test.SetTargetStep(list[static_cast<std::size_t>(position)]);
        return true;
    }
    // An outcome without a target accepts only position 0.
    return position == 0;
}

void ActionEditor::GetTargetEntries(const qvx_drive::Test& test, EnumEntries& entries)
{
    entries.clear();
    if (test.GetOutcome() == qvx_drive::Test::kStartSequence) {
        std::vector<qvx_drive::Sequence*> list;
        BuildStartableSequences(list);
        FillSequenceEntries(list, entries);
    } else if (test.GetOutcome() == qvx_drive::Test::kJumpTo) {
        std::vector<qvx_drive::Step*> list;
        BuildLabelList(list);
        FillLabelEntries(list, entries);
    }
}

// Outcomes index the text table, so first and last must lie within 0 to 4. Each entry keeps its
// outcome number when others are skipped: for 0 to 4 with startable sequences but no labels, the
// values are 0, 1, 2 and 4.
void ActionEditor::GetOutcomeEntries(int first, int last, EnumEntries& entries)
{
    static const char* const kOutcomes[] = {"Error", "End", "Start Sequence", "Jump to", "Continue"};
    entries.clear();
    std::vector<qvx_drive::Sequence*> sequences;
    BuildStartableSequences(sequences);
    std::vector<qvx_drive::Step*> labels;
    BuildLabelList(labels);
    for (int outcome = first; outcome <= last; ++outcome) {
        if ((outcome == qvx_drive::Test::kStartSequence && sequences.empty()) ||
            (outcome == qvx_drive::Test::kJumpTo && labels.empty())) {
            continue;
        }
        entries.push_back({outcome, kOutcomes[outcome]});
    }
}

// ---- the factory ----

std::unique_ptr<ActionEditor> CreateActionEditor(qvx_drive::Action* action, IStepEditorContext* context)
{
    if (action == nullptr) {
        return nullptr;
    }
    // The kind picks the class to cast to. If the object turns out not to be of that class, the
    // result is null and not a plain editor.
    switch (action->GetKind()) {
    case qvx_drive::kSeqStartKind:
        if (auto* start = dynamic_cast<qvx_drive::SeqStart*>(action)) {
            return std::make_unique<SeqStartEditor>(start, context);
        }
        return nullptr;
    case qvx_drive::kStepLabelKind:
        if (auto* label = dynamic_cast<qvx_drive::StepLabel*>(action)) {
            return std::make_unique<StepLabelEditor>(label, context);
        }
        return nullptr;
    case qvx_drive::kStepJumpKind:
        if (auto* jump = dynamic_cast<qvx_drive::StepJump*>(action)) {
            return std::make_unique<StepJumpEditor>(jump, context);
        }
        return nullptr;
    case qvx_drive::kBitSetWaitKind: {
        auto* wait = dynamic_cast<qvx_drive::BitSetWait*>(action);
        if (wait == nullptr) {
            return nullptr;
        }
        // Three editors share this kind, so the bit set decides; a set other than 0, 2 or 3 has no
        // editor.
        switch (wait->GetBitSet()) {
        case 0:
            return std::make_unique<WaitInputEditor>(wait, context);
        case 2:
            return std::make_unique<WaitUserBitEditor>(wait, context);
        case 3:
            return std::make_unique<WaitEventEditor>(wait, context);
        default:
            return nullptr;
        }
    }
    case qvx_drive::kRegisterWaitKind:
        if (auto* wait = dynamic_cast<qvx_drive::RegisterWait*>(action)) {
            return std::make_unique<WaitValueEditor>(wait, context);
        }
        return nullptr;
    case qvx_drive::kWaitTimeKind:
        if (auto* wait = dynamic_cast<qvx_drive::WaitTime*>(action)) {
            return std::make_unique<WaitTimeEditor>(wait, context);
        }
        return nullptr;
    case qvx_drive::kBitSetTestKind: {
        auto* test = dynamic_cast<qvx_drive::BitSetTest*>(action);
        if (test == nullptr) {
            return nullptr;
        }
        // Source A is tested before source B, so an action with A = 0 and B = 1 gets the input
        // editor, not the logic bit editor.
        if (test->GetSourceA() == 0) {
            return std::make_unique<TestInputEditor>(test, context);
        }
        if (test->GetSourceA() == 3) {
            return std::make_unique<TestEventEditor>(test, context);
        }
        if (test->GetSourceB() == 1) {
            return std::make_unique<TestLogicBitEditor>(test, context);
        }
        return nullptr;
    }
    case qvx_drive::kBitSetUnaryKind: {
        auto* unary = dynamic_cast<qvx_drive::BitSetUnary*>(action);
        if (unary == nullptr) {
            return nullptr;
        }
        switch (unary->GetBitSet()) {
        case 0:
            return std::make_unique<CtrlOutputEditor>(unary, context);
        case 1:
            return std::make_unique<CtrlLogicBitEditor>(unary, context);
        default:
            return nullptr;
        }
    }
    // Moves are listed apart so that they do not reach the default, which would give them the
    // plain editor.
    case qvx_drive::kMoveKind:
        return nullptr;
    // Other kinds get the base editor, in which only the comment can be edited.
    default:
        return std::make_unique<ActionEditor>(action, context);
    }
}

}  // namespace kv_ii
