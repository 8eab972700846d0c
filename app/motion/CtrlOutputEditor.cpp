/*
 * Edits a step that sets or clears one output bit, by putting the shared step editor helpers in
 * front of the ActionEditor base. Reads, writes and choice lists for the bit and state fields go
 * to the helpers, and what these do not answer goes on to the base. The editor keeps its own typed
 * pointer to the same action the base was given.
 */
#include "app/motion/CtrlOutputEditor.h"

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

CtrlOutputEditor::CtrlOutputEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_unary(action)
{
    // Constructing an editor can therefore change the action, before any field is read or written.
    GiveSetOperator(m_unary);
}

bool CtrlOutputEditor::GetEnum(int field, int& value)
{
    // The base is asked only when the helper returns false.
    return GetSetClear(m_unary, field, value) || ActionEditor::GetEnum(field, value);
}

bool CtrlOutputEditor::SetEnum(int field, int value)
{
    return SetSetClear(m_unary, field, value) || ActionEditor::SetEnum(field, value);
}

bool CtrlOutputEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldBit) {
        BitEntries("Output", GetOutputCount(), 1, entries);
        return true;
    }
    if (field == kFieldState) {
        StateEntries(entries);
        return true;
    }
    return ActionEditor::GetEnumEntries(field, entries);
}

void CtrlOutputEditor::GetStepText(std::string& text)
{
    SetClearText(*this, m_unary, 0, text);
}

}  // namespace kv_ii
