/*
 * Edits the tested event of a BitSetTest as a position in the kTestEvents list, while the action
 * itself stores a bit mask. GetEnum goes from mask bit to event code to list position, SetEnum
 * goes the opposite way, and GetEnumEntries names the events under the same positions. Requests
 * for other fields go to TestEditor.
 */
#include "app/motion/TestEventEditor.h"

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

TestEventEditor::TestEventEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context)
    : TestEditor(action, context)
{
}

// If kTestEvents[2] held the event of bit 5, a mask with just bit 5 would give value 2. Returns
// false, with value untouched, when no bit is found, the bit has no event code or the event is not
// in the list.
bool TestEventEditor::GetEnum(int field, int& value)
{
    if (field != kFieldBit || m_test == nullptr) {
        return TestEditor::GetEnum(field, value);
    }
    int bit = 0;
    uint32_t event = 0;
    if (!FirstBit(m_test->GetMask(), bit) || !qvx_drive::EventCodeAt(static_cast<uint32_t>(bit), event)) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(std::size(kTestEvents)); ++i) {
        if (kTestEvents[i] == static_cast<int>(event)) {
            value = i;
            return true;
        }
    }
    return false;
}

bool TestEventEditor::SetEnum(int field, int value)
{
    if (field != kFieldBit || m_test == nullptr) {
        return TestEditor::SetEnum(field, value);
    }
    uint32_t bit = 0;
    // The range check has to come first because value indexes kTestEvents. A position outside the
    // list, or an event without a bit, leaves the mask as it was, and the call still returns true.
    if (value >= 0 && value < static_cast<int>(std::size(kTestEvents)) &&
        qvx_drive::EventIndexOf(static_cast<uint32_t>(kTestEvents[value]), bit)) {
        m_test->SetMask(SingleBit(static_cast<int>(bit)));
    }
    return true;
}

bool TestEventEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldBit) {
        return TestEditor::GetEnumEntries(field, entries);
    }
    entries.clear();
    for (int i = 0; i < static_cast<int>(std::size(kTestEvents)); ++i) {
        // The entry carries the list position and not the event code, since GetEnum and SetEnum
        // count in positions.
        entries.push_back({i, EventName(kTestEvents[i])});
    }
    return true;
}

std::string TestEventEditor::SourceWord()
{
    std::string word;
    GetBitSourceName(3, word);
    return word;
}

}  // namespace kv_ii
