/*
 * Edits a wait for an event through the rows of kWaitEventRows. A row stands for two stored
 * things, the event's bit in the mask and the kind of the comparison operator, so reading must
 * match both and writing must set both. The row number is the value shared by GetEnum, SetEnum and
 * the entry list. Other fields go to WaitLimiterEditor.
 */
#include "app/motion/WaitEventEditor.h"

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

WaitEventEditor::WaitEventEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    // GetEnum fails without an operator, so an action that has none gets one here; an existing one
    // is kept.
    if (m_wait != nullptr && m_wait->GetOperator() == nullptr) {
        m_wait->SetOperator(CompareWithValueZero());
    }
}

bool WaitEventEditor::GetEnum(int field, int& value)
{
    if (field != kFieldEvent || m_wait == nullptr) {
        return WaitLimiterEditor::GetEnum(field, value);
    }
    int bit = 0;
    uint32_t event = 0;
    if (m_wait->GetOperator() == nullptr || !FirstBit(m_wait->GetMask(), bit) ||
        !qvx_drive::EventCodeAt(static_cast<uint32_t>(bit), event)) {
        return false;
    }
    for (int row = 0; row < kWaitEventRowCount; ++row) {
        // Comparing the event alone would not be enough: two rows with the same event and
        // different operator values would both match, and the first would win.
        if (kWaitEventRows[row].event == static_cast<int>(event) &&
            kWaitEventRows[row].value == m_wait->GetOperator()->GetKind()) {
            value = row;
            return true;
        }
    }
    // Reached when the event and operator value together fit no row; GetStepText then uses its
    // general text.
    return false;
}

bool WaitEventEditor::SetEnum(int field, int value)
{
    if (field != kFieldEvent || m_wait == nullptr) {
        return WaitLimiterEditor::SetEnum(field, value);
    }
    uint32_t bit = 0;
    // The range check protects the table access that follows. If the row is out of range or its
    // event has no bit, mask and operator both stay as they were, and the result is still true.
    if (value >= 0 && value < kWaitEventRowCount &&
        qvx_drive::EventIndexOf(static_cast<uint32_t>(kWaitEventRows[value].event), bit)) {
        m_wait->SetMask(SingleBit(static_cast<int>(bit)));
        // The constructor supplies an operator, but the action could have lost it since; then only
        // the mask changes.
        if (m_wait->GetOperator() != nullptr) {
            m_wait->GetOperator()->SetKind(kWaitEventRows[value].value);
        }
    }
    return true;
}

bool WaitEventEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldEvent) {
        return WaitLimiterEditor::GetEnumEntries(field, entries);
    }
    entries.clear();
    for (int row = 0; row < kWaitEventRowCount; ++row) {
        entries.push_back({row, WaitEventText(row)});
    }
    return true;
}

void WaitEventEditor::GetStepText(std::string& text)
{
    std::string row;
    if (m_wait != nullptr && m_wait->IsValid() && GetEnumText(kFieldEvent, row)) {
        text = Join(WaitForWord(), row);
        return;
    }
    // Without a valid action or a matching row, the text names just the source and no particular
    // event.
    std::string word;
    GetBitSourceName(3, word);
    text = Join(WaitForWord(), word);
}

}  // namespace kv_ii
