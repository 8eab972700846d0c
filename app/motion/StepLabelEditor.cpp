/*
 * Reads, checks and writes the name of a label step, and builds its step text. A name is trimmed
 * before it is stored, and one made of blanks alone is refused with an error. Other string fields,
 * or a missing action, are left to ActionEditor.
 */
#include "app/motion/StepLabelEditor.h"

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

StepLabelEditor::StepLabelEditor(qvx_drive::StepLabel* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_label(action)
{
}

bool StepLabelEditor::GetString(int field, std::string& text)
{
    if (field != kFieldLabel || m_label == nullptr) {
        return ActionEditor::GetString(field, text);
    }
    text = m_label->GetLabelName();
    return true;
}

bool StepLabelEditor::SetString(int field, const std::string& text)
{
    if (field != kFieldLabel || m_label == nullptr) {
        return ActionEditor::SetString(field, text);
    }
    static const char kBlanks[] = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // Covers the empty text too, as nothing is found in it either; returning here keeps the stored
    // name.
    if (first == std::string::npos) {
        SetError("Please enter a label");
        return false;
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    // Blanks inside the name stay: two blanks, "Loop 1" and a tab give first 2 and last 7, so six
    // characters are stored.
    m_label->SetLabelName(text.substr(first, last - first + 1));
    return true;
}

void StepLabelEditor::GetStepText(std::string& text)
{
    const std::string word = Word(&GetSequenceKindName, 9);
    // The name is passed ahead of the word, the reverse of a jump's text; without a valid label
    // the word stands alone.
    text = m_label != nullptr && m_label->IsValid() ? Join(m_label->GetLabelName(), word) : word;
}

}  // namespace kv_ii
