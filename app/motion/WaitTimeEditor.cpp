/*
 * Edits a wait step's duration in whole milliseconds over a model that takes it in seconds, and
 * composes the text that describes the step. Requests for another field, or without an action,
 * fall through to ActionEditor.
 */
#include "app/motion/WaitTimeEditor.h"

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

WaitTimeEditor::WaitTimeEditor(qvx_drive::WaitTime* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_time(action)
{
    // A plain wait does not branch, so an outcome or target left in the action is reset here;
    // merely constructing the editor therefore changes the model.
    if (m_time != nullptr) {
        m_time->SetOutcome(qvx_drive::Test::kContinue);
        m_time->SetTargetSequence(nullptr);
        m_time->SetTargetStep(nullptr);
    }
}

bool WaitTimeEditor::GetInt(int field, int& value)
{
    if (field != kFieldTime || m_time == nullptr) {
        return ActionEditor::GetInt(field, value);
    }
    value = Milliseconds(m_time->GetTimeout());
    return true;
}

bool WaitTimeEditor::SetInt(int field, int value)
{
    if (field != kFieldTime || m_time == nullptr) {
        return ActionEditor::SetInt(field, value);
    }
    // A refused value leaves the stored time as it was and sets an error for the caller.
    if (value <= 0 || value > kMaxWaitTimeMs) {
        SetError("Valid range is 0 < Wait Time < 16,777,216 msec");
        return false;
    }
    // Dividing by a double keeps the fraction: 1500 is stored as 1.5, not 1.
    m_time->SetTimeout(value / 1000.0);
    return true;
}

void WaitTimeEditor::GetStepText(std::string& text)
{
    if (m_time != nullptr && m_time->IsValid()) {
        text = WaitForWord() + " " + std::to_string(Milliseconds(m_time->GetTimeout())) + " msec";
        return;
    }
    // A missing or invalid action still gets a text, with a general word in place of the duration.
    text = Join(WaitForWord(), Word(&GetSequenceKindName, 14));
}

}  // namespace kv_ii
