/*
 * Translates between a start step's target sequence and a position in the list of startable
 * sequences. Reading, writing and listing the entries each build that list afresh, so a position
 * is meaningful only while the list stays the same between calls. Other fields go to the base
 * editor.
 */
#include "app/motion/SeqStartEditor.h"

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

SeqStartEditor::SeqStartEditor(qvx_drive::SeqStart* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_start(action)
{
}

bool SeqStartEditor::GetEnum(int field, int& value)
{
    if (field != kFieldTarget || m_start == nullptr) {
        return ActionEditor::GetEnum(field, value);
    }
    std::vector<qvx_drive::Sequence*> list;
    BuildStartableSequences(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // With startable sequences A, B and C and target B, the value is 1. A missing target, or
        // one no longer in the list, gives false and leaves the value untouched.
        if (m_start->GetTarget() != nullptr && list[i] == m_start->GetTarget()) {
            value = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool SeqStartEditor::SetEnum(int field, int value)
{
    if (field != kFieldTarget || m_start == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    std::vector<qvx_drive::Sequence*> list;
    BuildStartableSequences(list);
    if (value < 0 || value >= static_cast<int>(list.size())) {
        // A position outside the list clears the target instead of keeping the old one; with three
        // entries, both -1 and 3 end here.
        m_start->SetTarget(nullptr);
        return false;
    }
    // The area is stored with the sequence, so both describe the same target.
    m_start->SetTargetArea(static_cast<uint32_t>(GetArea()));
    m_start->SetTarget(list[static_cast<std::size_t>(value)]);
    return true;
}

bool SeqStartEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldTarget) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    std::vector<qvx_drive::Sequence*> list;
    BuildStartableSequences(list);
    FillSequenceEntries(list, entries);
    return true;
}

void SeqStartEditor::GetStepText(std::string& text)
{
    text = Word(&GetSequenceKindName, 6);
    // The validity test has to come before the target is dereferenced; an invalid step shows just
    // the kind word.
    if (m_start != nullptr && m_start->IsValid()) {
        text = Join(text, FormatSequenceName(*m_start->GetTarget()));
    }
}

}  // namespace kv_ii
