/*
 * Edits the time-out part that waits have in common: whether it is used, its length, the outcome
 * and the outcome's target. Lengths are milliseconds at the editor and seconds in the action. The
 * enum methods handle the choices and the int methods the length; unknown fields, and all fields
 * when there is no action, go to ActionEditor. Derived editors handle their own condition fields
 * first and pass the rest here.
 */
#include "app/motion/WaitLimiterEditor.h"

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

WaitLimiterEditor::WaitLimiterEditor(qvx_drive::WaitLimiter* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_limiter(action)
{
}

bool WaitLimiterEditor::IsFieldEnabled(int field)
{
    if (m_limiter == nullptr) {
        return true;
    }
    switch (field) {
    case kFieldTimeout:
    case kFieldOutcome:
        return m_limiter->IsTimeoutEnabled();
    case kFieldTarget:
        // A target matters only for outcomes that lead somewhere else, so it needs one of these
        // two as well as an active time-out.
        return m_limiter->IsTimeoutEnabled() && (m_limiter->GetOutcome() == qvx_drive::Test::kStartSequence ||
                                                 m_limiter->GetOutcome() == qvx_drive::Test::kJumpTo);
    default:
        return true;
    }
}

bool WaitLimiterEditor::GetEnum(int field, int& value)
{
    if (m_limiter == nullptr) {
        return ActionEditor::GetEnum(field, value);
    }
    switch (field) {
    case kFieldTimeoutUsed:
        value = m_limiter->IsTimeoutEnabled() ? 1 : 0;
        return true;
    case kFieldOutcome:
        value = static_cast<int>(m_limiter->GetOutcome());
        return true;
    case kFieldTarget:
        return GetTargetPosition(*m_limiter, value);
    default:
        return ActionEditor::GetEnum(field, value);
    }
}

bool WaitLimiterEditor::SetEnum(int field, int value)
{
    if (m_limiter == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    switch (field) {
    case kFieldTimeoutUsed:
        // Any nonzero value stores a time of 0.0, even if a time was set before, so the length has
        // to be entered afterwards through SetInt.
        if (value != 0) {
            m_limiter->SetTimeout(0.0);
        } else {
            m_limiter->ClearTimeout();
        }
        return true;
    case kFieldOutcome:
        if (value >= 0) {
            m_limiter->SetOutcome(static_cast<uint32_t>(value));
        }
        // The target belonged to the earlier outcome, so it goes back to position 0. This happens
        // even if a negative value left the outcome unchanged.
        SetTargetPosition(*m_limiter, 0);
        return true;
    case kFieldTarget:
        return SetTargetPosition(*m_limiter, value);
    default:
        return ActionEditor::SetEnum(field, value);
    }
}

bool WaitLimiterEditor::GetInt(int field, int& value)
{
    if (field != kFieldTimeout || m_limiter == nullptr) {
        return ActionEditor::GetInt(field, value);
    }
    value = Milliseconds(m_limiter->GetTimeout());
    return true;
}

bool WaitLimiterEditor::SetInt(int field, int value)
{
    if (field != kFieldTimeout || m_limiter == nullptr) {
        return ActionEditor::SetInt(field, value);
    }
    // Zero is refused here although SetEnum stores 0.0 when the time-out is switched on. A refused
    // value sets the error text and leaves the action unchanged.
    if (value <= 0 || value > kMaxTimeoutMs) {
        SetError("Valid range is 0 < Timeout < 65536 msec");
        return false;
    }
    // Dividing by 1000.0 keeps the fraction: 1500 is stored as 1.5, where integer division would
    // give 1.
    m_limiter->SetTimeout(value / 1000.0);
    return true;
}

bool WaitLimiterEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (m_limiter == nullptr) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    if (field == kFieldOutcome) {
        GetOutcomeEntries(qvx_drive::Test::kEnd, qvx_drive::Test::kContinue, entries);
        return true;
    }
    if (field == kFieldTarget) {
        GetTargetEntries(*m_limiter, entries);
        // An empty list counts as failure, so a caller can tell that there is no target to choose.
        return !entries.empty();
    }
    return ActionEditor::GetEnumEntries(field, entries);
}

}  // namespace kv_ii
