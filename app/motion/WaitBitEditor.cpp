/*
 * Edits a wait for one bit to reach a state. The bit lives in the action's mask and the state in
 * its comparison operator, so the two fields are read and written separately. Derived editors
 * supply the number of bits and the word for them, and the time-out fields fall through to
 * WaitLimiterEditor.
 */
#include "app/motion/WaitBitEditor.h"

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

WaitBitEditor::WaitBitEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    // The state field reads and writes the operator, so a new action needs one. An operator
    // already present is kept, and with it the stored state.
    if (m_wait != nullptr && m_wait->GetOperator() == nullptr) {
        m_wait->SetOperator(CompareWithValueZero());
    }
}

bool WaitBitEditor::GetEnum(int field, int& value)
{
    // The base was given the same action, so its pointer is null too and the request ends up in
    // ActionEditor.
    if (m_wait == nullptr) {
        return WaitLimiterEditor::GetEnum(field, value);
    }
    if (field == kFieldBit) {
        return FirstBit(m_wait->GetMask(), value);
    }
    if (field == kFieldState) {
        return GetState(m_wait->GetOperator(), value);
    }
    return WaitLimiterEditor::GetEnum(field, value);
}

bool WaitBitEditor::SetEnum(int field, int value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::SetEnum(field, value);
    }
    if (field == kFieldBit) {
        // Replaces the whole mask, so the bit chosen before does not remain set beside the new
        // one.
        m_wait->SetMask(SingleBit(value));
        return true;
    }
    if (field == kFieldState) {
        return SetState(m_wait->GetOperator(), value);
    }
    return WaitLimiterEditor::SetEnum(field, value);
}

bool WaitBitEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // The wait is not needed for the lists, so unlike GetEnum this has no null check.
    if (field == kFieldBit) {
        BitEntries(BitWord(), BitCount(), 1, entries);
        return true;
    }
    if (field == kFieldState) {
        StateEntries(entries);
        return true;
    }
    return WaitLimiterEditor::GetEnumEntries(field, entries);
}

void WaitBitEditor::GetStepText(std::string& text)
{
    std::string bit;
    std::string state;
    // The full text needs a valid action and a text for both fields. If one is lacking, only the
    // general words are joined, without a bit or state.
    if (m_wait != nullptr && m_wait->IsValid() && GetEnumText(kFieldBit, bit) && GetEnumText(kFieldState, state)) {
        text = WaitForWord() + " " + bit + " " + state;
        return;
    }
    text = Join(WaitForWord(), BitWord());
}

}  // namespace kv_ii
