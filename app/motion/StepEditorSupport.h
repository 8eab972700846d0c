/*
 * Holds the small translations between what a step's model object stores and what an editor field
 * shows. Masks become bit numbers, operator kinds become the states Set and Clear, seconds become
 * milliseconds, and codes become words or lists of choices. The functions keep no state; those
 * that take a model object write straight into it. The getters and setters are inverse pairs and
 * have to be changed together.
 */
#pragma once

// The helpers the step editors share.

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
#include "app/motion/StepTypeNames.h"
#include "app/units/FixedPointFormat.h"

namespace kv_ii::step_editor_support {

constexpr int kMaskBits = 16;
// The operator modes of a Set/Clear step.
constexpr uint32_t kSetMode = 1;
constexpr uint32_t kClearMode = 2;

// The name function's result is dropped, so a code it writes no text for yields an empty word
// instead of an error.
inline std::string Word(bool (*name)(int, std::string&, int*), int code)
{
    std::string text;
    name(code, text, nullptr);
    return text;
}

inline std::string WaitForWord()
{
    return Word(&GetSequenceKindName, 11);
}

inline std::string IfThenWord()
{
    return Word(&GetSequenceKindName, 15);
}

inline std::string Join(const std::string& first, const std::string& second)
{
    return first + " " + second;
}

inline void StateEntries(QVXDataEditor::EnumEntries& entries)
{
    entries = {{1, "Set"}, {0, "Clear"}};
}

// The value of an entry stays zero-based while its number starts at shown: count 3 and shown 1
// give the values 0, 1, 2 with the numbers 1, 2, 3.
inline void BitEntries(const std::string& word, int count, int shown, QVXDataEditor::EnumEntries& entries)
{
    entries.clear();
    for (int n = 0; n < count; ++n) {
        entries.push_back({n, NumberedText(word, n + shown)});
    }
}

// The lowest set bit of a mask as a field value.
inline bool FirstBit(uint16_t mask, int& value)
{
    for (int n = 0; n < kMaskBits; ++n) {
        if ((mask & (1u << n)) != 0) {
            value = n;
            return true;
        }
    }
    return false;
}

// Inverse of FirstBit for the bits 0 to 15: bit 4 gives 0x0010. Any other number gives 0, which
// FirstBit reports as no bit.
inline uint16_t SingleBit(int bit)
{
    return bit >= 0 && bit < kMaskBits ? static_cast<uint16_t>(1u << bit) : 0;
}

// A comparison's value as a state: 1 "Set" for value 0.
inline bool GetState(const qvx_drive::BitSetOperator* op, int& value)
{
    if (op == nullptr) {
        return false;
    }
    value = op->GetKind() == 0 ? 1 : 0;
    return true;
}

inline bool SetState(qvx_drive::BitSetOperator* op, int state)
{
    if (op == nullptr) {
        return false;
    }
    // The sense is inverted, as in GetState: state 1 is stored as kind 0, and any other state as
    // kind 1.
    const uint32_t wanted = state == 1 ? 0 : 1;
    if (op->GetKind() != wanted) {
        op->SetKind(wanted);
    }
    return true;
}

inline std::unique_ptr<qvx_drive::BitSetCompare> CompareWithValueZero()
{
    auto compare = std::make_unique<qvx_drive::BitSetCompare>();
    compare->SetKind(0);
    return compare;
}

// Set/Clear steps: the bit (field 1) and the state (field 2).
inline void GiveSetOperator(qvx_drive::BitSetUnary* action)
{
    // Only a missing operator is filled in; a step that already says Clear keeps it.
    if (action != nullptr && action->GetOperator() == nullptr) {
        auto modify = std::make_unique<qvx_drive::BitSetModify>();
        modify->SetKind(kSetMode);
        action->SetOperator(std::move(modify));
    }
}

inline bool GetSetClear(const qvx_drive::BitSetUnary* action, int field, int& value)
{
    if (action == nullptr) {
        return false;
    }
    if (field == 1) {
        return FirstBit(action->GetMask(), value);
    }
    if (field == 2 && action->GetOperator() != nullptr) {
        value = action->GetOperator()->GetKind() == kSetMode ? 1 : 0;
        return true;
    }
    return false;
}

inline bool SetSetClear(qvx_drive::BitSetUnary* action, int field, int value)
{
    if (action == nullptr) {
        return false;
    }
    if (field == 1) {
        action->SetMask(SingleBit(value));
        return true;
    }
    if (field == 2 && action->GetOperator() != nullptr) {
        qvx_drive::BitSetModify* op = action->GetOperator();
        const uint32_t mode = value == 1 ? kSetMode : kClearMode;
        // The flag goes with the mode, set for Clear and reset for Set. Both are written only when
        // the mode really changes, so choosing the current state again leaves the operator
        // untouched.
        if (op->GetKind() != mode) {
            op->SetKind(mode);
            op->SetFlag(qvx_drive::OperatorFlags::kFlagA, mode == kClearMode);
        }
        return true;
    }
    return false;
}

inline void SetClearText(ActionEditor& editor, const qvx_drive::BitSetUnary* action, int target, std::string& text)
{
    std::string bit;
    std::string state;
    // The literals 1 and 2 are the bit and state fields of GetSetClear. If the step is not valid
    // or either text is missing, the general wording below is used instead.
    if (action != nullptr && action->IsValid() && editor.GetEnumText(1, bit) && editor.GetEnumText(2, state)) {
        text = Join(state, bit);
        return;
    }
    std::string setup;
    std::string word;
    GetCategoryName(2, setup);
    GetSetClearTargetName(target, word);
    text = Join(setup, word);
}

// The events of the If/Then event step, in the order offered.
constexpr int kTestEvents[] = {80, 96, 3, 4, 16, 17, 22};

inline std::string EventName(int event)
{
    const qvx_events::IoFunctionInfo* info = qvx_events::GetEventInfo(event);
    return info != nullptr && info->name != nullptr ? std::string(info->name) : std::string();
}

// The rows of the wait-for-event step: the event and the operator value.
struct WaitEventRow {
    int event;
    uint32_t value;
    const char* text;  // null: the catalog's name
};
constexpr WaitEventRow kWaitEventRows[] = {
    {80, 0, nullptr}, {80, 1, "Bridge Inactive"}, {96, 0, nullptr}, {3, 0, nullptr},
    {4, 0, nullptr},  {16, 0, nullptr},           {17, 0, nullptr}, {22, 0, nullptr},
};
// Has to equal the number of rows above, since loops and range checks rely on it.
constexpr int kWaitEventRowCount = 8;

inline std::string WaitEventText(int row)
{
    const WaitEventRow& entry = kWaitEventRows[row];
    return entry.text != nullptr ? std::string(entry.text) : EventName(entry.event);
}

// The wait-for-value sources: selector and signal id.
struct ValueSource {
    int selector;
    int signal;
};
constexpr ValueSource kValueSources[] = {{1, 9}, {2, 5}};

// Selector 1 leads to signal 9 and selector 2 to signal 5; any other selector gives null, which
// callers must expect.
inline SignalInfo* SourceSignal(int selector)
{
    for (const ValueSource& source : kValueSources) {
        if (source.selector == selector) {
            return SignalCategories::GetSignal(source.signal);
        }
    }
    return nullptr;
}

// The comparison codes in the order offered.
constexpr QVXDataEditor::EnumEntry kCompareCodes[] = {{1, "<"}, {3, "<="}, {4, "=="}, {2, ">="}, {0, ">"}, {5, "!="}};

constexpr int kMaxTimeoutMs = 65535;
constexpr int kMaxWaitTimeMs = 16777215;

// The added 0.5 makes the cast round to the nearest millisecond instead of cutting off: 0.25 s
// gives 250.5 and so 250. This holds for times that are not negative.
inline int Milliseconds(double seconds)
{
    return static_cast<int>(seconds * 1000.0 + 0.5);
}

}  // namespace kv_ii::step_editor_support
