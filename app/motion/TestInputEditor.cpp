/*
 * Supplies what an input test needs beyond TestEditor: the list of inputs to choose from and the
 * word for the source. Reading and writing the chosen bit stays with TestEditor, so the entries
 * built here must carry values that its GetEnum and SetEnum understand.
 */
#include "app/motion/TestInputEditor.h"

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

bool TestInputEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldBit) {
        return TestEditor::GetEnumEntries(field, entries);
    }
    // The input count is asked for on each call and not kept, and m_test is not read here.
    BitEntries("Input", GetInputCount(), 1, entries);
    return true;
}

std::string TestInputEditor::SourceWord()
{
    std::string word;
    // The word starts empty and is returned just as this call leaves it.
    GetBitSourceName(0, word);
    return word;
}

}  // namespace kv_ii
