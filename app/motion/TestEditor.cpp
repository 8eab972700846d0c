/*
 * Edits a bit test of the If/Then steps: the bit, its state, the outcome and the outcome's target.
 * The action keeps bit and state as a mask and an operator, which are turned into enum values and
 * back here. The outcome decides whether a target applies, so setting it also resets the target.
 * Without an action the enum calls go to ActionEditor.
 */
#include "app/motion/TestEditor.h"

#include <cstdio>
#include <memory>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/DataCompare.h"
#include "app/model/motion/EventBitTable.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/WaitTime.h"
#include "app/motion/StepEditorSupport.h"
#include "app/motion/StepTypeNames.h"
#include "app/units/FixedPointFormat.h"

namespace kv_ii {

using namespace step_editor_support;

TestEditor::TestEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_test(action)
{
    // Opening a test that has no operator changes the test: it gets one here, since the state
    // field is read from and written to the operator.
    if (m_test != nullptr && m_test->GetOperator() == nullptr) {
        m_test->SetOperator(CompareWithValueZero());
    }
}

bool TestEditor::IsFieldEnabled(int field)
{
    if (field == kFieldTarget) {
        return m_test != nullptr && (m_test->GetOutcome() == qvx_drive::Test::kStartSequence ||
                                     m_test->GetOutcome() == qvx_drive::Test::kJumpTo);
    }
    return true;
}

bool TestEditor::GetEnum(int field, int& value)
{
    if (m_test == nullptr) {
        return ActionEditor::GetEnum(field, value);
    }
    switch (field) {
    case kFieldOutcome:
        value = static_cast<int>(m_test->GetOutcome());
        return true;
    case kFieldTarget:
        return GetTargetPosition(*m_test, value);
    case kFieldBit:
        return FirstBit(m_test->GetMask(), value);
    case kFieldState:
        return GetState(m_test->GetOperator(), value);
    default:
        return ActionEditor::GetEnum(field, value);
    }
}

bool TestEditor::SetEnum(int field, int value)
{
    if (m_test == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    switch (field) {
    case kFieldOutcome:
        // Checked before the cast, since -1 would turn into 4294967295 as a uint32_t.
        if (value >= 0) {
            m_test->SetOutcome(static_cast<uint32_t>(value));
        }
        // Position 0 replaces the target chosen under the previous outcome, so a caller that wants
        // another target must set it after the outcome.
        SetTargetPosition(*m_test, 0);
        return true;
    case kFieldTarget:
        return SetTargetPosition(*m_test, value);
    case kFieldBit:
        // Replaces the whole mask, so an earlier bit does not stay beside the new one.
        m_test->SetMask(SingleBit(value));
        return true;
    case kFieldState:
        return SetState(m_test->GetOperator(), value);
    default:
        return ActionEditor::SetEnum(field, value);
    }
}

bool TestEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (m_test == nullptr) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    switch (field) {
    case kFieldOutcome:
        GetOutcomeEntries(qvx_drive::Test::kError, qvx_drive::Test::kJumpTo, entries);
        return true;
    case kFieldTarget:
        GetTargetEntries(*m_test, entries);
        // An empty list is answered with false, so the caller can tell that there is nothing to
        // pick.
        return !entries.empty();
    case kFieldState:
        StateEntries(entries);
        return true;
    default:
        return ActionEditor::GetEnumEntries(field, entries);
    }
}

void TestEditor::GetStepText(std::string& text)
{
    std::string bit;
    std::string state;
    // The lookups run only for a valid test; if either text is missing, the shorter form below is
    // used rather than half a condition.
    if (m_test != nullptr && m_test->IsValid() && GetEnumText(kFieldBit, bit) && GetEnumText(kFieldState, state)) {
        text = IfThenWord() + " " + bit + " " + state;
        return;
    }
    text = Join(IfThenWord(), SourceWord());
}

}  // namespace kv_ii
