/*
 * Edits the target of a jump step and builds its step text. The action stores the target as a step
 * pointer, while callers see it as a position in the list that BuildLabelList makes. The list is
 * built afresh in each enum call for the target, so a position holds only while the labels stay
 * the same.
 */
#include "app/motion/StepJumpEditor.h"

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

StepJumpEditor::StepJumpEditor(qvx_drive::StepJump* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_jump(action)
{
}

bool StepJumpEditor::GetEnum(int field, int& value)
{
    if (field != kFieldTarget || m_jump == nullptr) {
        return ActionEditor::GetEnum(field, value);
    }
    std::vector<qvx_drive::Step*> list;
    BuildLabelList(list);
    // Searches by pointer: with three labels and the second as target, value becomes 1. With no
    // target, or one that is not in the list, value is left untouched and the answer is false.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (m_jump->GetTarget() != nullptr && list[i] == m_jump->GetTarget()) {
            value = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool StepJumpEditor::SetEnum(int field, int value)
{
    if (field != kFieldTarget || m_jump == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    std::vector<qvx_drive::Step*> list;
    BuildLabelList(list);
    // A position outside the list clears the target instead of keeping the old one: with three
    // labels, 3 or -1 leaves the jump without a target.
    if (value < 0 || value >= static_cast<int>(list.size())) {
        m_jump->SetTarget(nullptr);
        return false;
    }
    m_jump->SetTarget(list[static_cast<std::size_t>(value)]);
    return true;
}

bool StepJumpEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldTarget) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    std::vector<qvx_drive::Step*> list;
    BuildLabelList(list);
    FillLabelEntries(list, entries);
    return true;
}

void StepJumpEditor::GetStepText(std::string& text)
{
    text = Word(&GetSequenceKindName, 10);
    if (m_jump == nullptr || !m_jump->IsValid()) {
        return;
    }
    // A dynamic_cast of a null pointer gives null, so a missing target, or a step that holds no
    // label action, leaves just the word in the text.
    auto* step = dynamic_cast<qvx_drive::ActionStep*>(m_jump->GetTarget());
    auto* label = step != nullptr ? dynamic_cast<qvx_drive::StepLabel*>(step->GetAction()) : nullptr;
    if (label != nullptr) {
        text = Join(text, label->GetLabelName());
    }
}

}  // namespace kv_ii
