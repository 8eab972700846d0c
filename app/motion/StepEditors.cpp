/*
 * Presents the model objects of sequence steps as numbered fields that can be read, written and
 * listed, and gives each step a line of text. An editor handles the fields of its own kind of step
 * and passes the others to its base class, ending at ActionEditor. For a choice field,
 * GetEnumEntries offers values that GetEnum and SetEnum translate from and to masks, operators,
 * targets or registers, so these methods must agree on the values. Edits go straight into the
 * model object, and several constructors first supply a missing operator or comparison for the
 * fields to work on.
 */
#include "app/motion/StepEditors.h"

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

namespace kv_ii {
namespace {

constexpr int kMaskBits = 16;
// The operator modes of a Set/Clear step.
constexpr uint32_t kSetMode = 1;
constexpr uint32_t kClearMode = 2;

// The text starts empty and the function's result is not looked at, so a code without a name adds
// an empty word to the step text.
std::string Word(bool (*name)(int, std::string&, int*), int code)
{
    std::string text;
    name(code, text, nullptr);
    return text;
}

std::string WaitForWord()
{
    return Word(&GetSequenceKindName, 11);
}

std::string IfThenWord()
{
    return Word(&GetSequenceKindName, 15);
}

std::string Join(const std::string& first, const std::string& second)
{
    return first + " " + second;
}

void StateEntries(QVXDataEditor::EnumEntries& entries)
{
    entries = {{1, "Set"}, {0, "Clear"}};
}

// The entry's value is the bit position that SingleBit and FirstBit work with; only the visible
// number is moved by shown. A count of 0 leaves the list empty.
void BitEntries(const std::string& word, int count, int shown, QVXDataEditor::EnumEntries& entries)
{
    entries.clear();
    for (int n = 0; n < count; ++n) {
        entries.push_back({n, NumberedText(word, n + shown)});
    }
}

// The lowest set bit of a mask as a field value.
bool FirstBit(uint16_t mask, int& value)
{
    for (int n = 0; n < kMaskBits; ++n) {
        if ((mask & (1u << n)) != 0) {
            value = n;
            return true;
        }
    }
    return false;
}

// The range test comes before the shift because shifting by a negative or too large number is
// undefined. Bit 3 gives 0x0008; -1 and 16 give 0, the mask without a bit.
uint16_t SingleBit(int bit)
{
    return bit >= 0 && bit < kMaskBits ? static_cast<uint16_t>(1u << bit) : 0;
}

// A comparison's value as a state: 1 "Set" for value 0.
bool GetState(const qvx_drive::BitSetOperator* op, int& value)
{
    if (op == nullptr) {
        return false;
    }
    // Every kind other than 0 reads as 0, Clear.
    value = op->GetKind() == 0 ? 1 : 0;
    return true;
}

bool SetState(qvx_drive::BitSetOperator* op, int state)
{
    if (op == nullptr) {
        return false;
    }
    // Mirrors GetState: state 1 asks for kind 0, any other state for kind 1. The kind is written
    // only if it differs.
    const uint32_t wanted = state == 1 ? 0 : 1;
    if (op->GetKind() != wanted) {
        op->SetKind(wanted);
    }
    return true;
}

// Kind 0 is what GetState reads as Set, so a test or wait that had no operator starts out as
// "Set".
std::unique_ptr<qvx_drive::BitSetCompare> CompareWithValueZero()
{
    auto compare = std::make_unique<qvx_drive::BitSetCompare>();
    compare->SetKind(0);
    return compare;
}

// Set/Clear steps: the bit (field 1) and the state (field 2).
void GiveSetOperator(qvx_drive::BitSetUnary* action)
{
    // Ownership of the new operator passes to the step. Without one, the state field could be
    // neither read nor written.
    if (action != nullptr && action->GetOperator() == nullptr) {
        auto modify = std::make_unique<qvx_drive::BitSetModify>();
        modify->SetKind(kSetMode);
        action->SetOperator(std::move(modify));
    }
}

// False means that the field was not answered here: no step, an empty mask, no operator, or a
// field other than 1 and 2. The editors then try ActionEditor.
bool GetSetClear(const qvx_drive::BitSetUnary* action, int field, int& value)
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

// A bit outside 0 to 15 empties the mask and still counts as handled. For the state, 1 means Set
// and every other value Clear.
bool SetSetClear(qvx_drive::BitSetUnary* action, int field, int value)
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
        if (op->GetKind() != mode) {
            // Kind and flag describe the same choice and must change together: Clear sets the
            // flag, Set resets it.
            op->SetKind(mode);
            op->SetFlag(qvx_drive::OperatorFlags::kFlagA, mode == kClearMode);
        }
        return true;
    }
    return false;
}

// Puts the state before the bit, as in "Set" followed by the output's name. An incomplete step
// falls back to a category word and the target's word, so the text still tells what the step is
// about.
void SetClearText(ActionEditor& editor, const qvx_drive::BitSetUnary* action, int target, std::string& text)
{
    std::string bit;
    std::string state;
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

std::string EventName(int event)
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
// Must match the rows above: it bounds the loops as well as the check in WaitEventEditor::SetEnum.
constexpr int kWaitEventRowCount = 8;

// The row is not checked here, so callers have to stay within 0 to kWaitEventRowCount - 1. Row 1
// has its own text because it shares event 80 with row 0 and would otherwise show the same name.
std::string WaitEventText(int row)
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

// The selector is the number stored in the step as its register. Null is the answer for a register
// that is not offered, such as 0.
SignalInfo* SourceSignal(int selector)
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
// This is 2^24 - 1, and the limit above is 2^16 - 1; the error texts name the next number as the
// exclusive bound.
constexpr int kMaxWaitTimeMs = 16777215;

// Rounds to the nearest millisecond, so a product that lands just below a whole number is not cut
// to the one before. A time of 1.5 s gives 1500.5 and then 1500. Negative times are not expected.
int Milliseconds(double seconds)
{
    return static_cast<int>(seconds * 1000.0 + 0.5);
}

}  // namespace

// ---- Set/Clear ----

CtrlOutputEditor::CtrlOutputEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_unary(action)
{
    // Merely creating the editor may thus change the step: one without an operator becomes a Set
    // step.
    GiveSetOperator(m_unary);
}

bool CtrlOutputEditor::GetEnum(int field, int& value)
{
    // The base class is asked only when the helper returns false, which includes a bit field whose
    // mask is empty.
    return GetSetClear(m_unary, field, value) || ActionEditor::GetEnum(field, value);
}

bool CtrlOutputEditor::SetEnum(int field, int value)
{
    return SetSetClear(m_unary, field, value) || ActionEditor::SetEnum(field, value);
}

bool CtrlOutputEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldBit) {
        // Outputs are numbered from 1 but stored from 0: the entry with number 1 has value 0 and
        // becomes mask 0x0001.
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
    // Target 0 selects the word for outputs, used when the step is not complete.
    SetClearText(*this, m_unary, 0, text);
}

CtrlLogicBitEditor::CtrlLogicBitEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_unary(action)
{
    GiveSetOperator(m_unary);
}

bool CtrlLogicBitEditor::GetEnum(int field, int& value)
{
    return GetSetClear(m_unary, field, value) || ActionEditor::GetEnum(field, value);
}

bool CtrlLogicBitEditor::SetEnum(int field, int value)
{
    return SetSetClear(m_unary, field, value) || ActionEditor::SetEnum(field, value);
}

bool CtrlLogicBitEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldBit) {
        // Logic bits are numbered from 0, unlike outputs, so the visible number equals the bit
        // position in the mask.
        BitEntries("Logic Bit", GetBitCount(), 0, entries);
        return true;
    }
    if (field == kFieldState) {
        StateEntries(entries);
        return true;
    }
    return ActionEditor::GetEnumEntries(field, entries);
}

void CtrlLogicBitEditor::GetStepText(std::string& text)
{
    // Target 1 selects the word for logic bits, the same one TestLogicBitEditor uses.
    SetClearText(*this, m_unary, 1, text);
}

// ---- Start ----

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
    // The field value is a position in the list of startable sequences, which is built anew on
    // each call. A position is therefore good only as long as that list stays the same; the step
    // itself keeps the pointer.
    std::vector<qvx_drive::Sequence*> list;
    BuildStartableSequences(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (m_start->GetTarget() != nullptr && list[i] == m_start->GetTarget()) {
            value = static_cast<int>(i);
            return true;
        }
    }
    // Reached when the step has no target or its target is no longer in the list; value is left as
    // it was.
    return false;
}

bool SeqStartEditor::SetEnum(int field, int value)
{
    if (field != kFieldTarget || m_start == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    std::vector<qvx_drive::Sequence*> list;
    BuildStartableSequences(list);
    // A position outside the list, such as -1 for no selection, removes the target and reports
    // failure. The step is then left without a target rather than with the old one.
    if (value < 0 || value >= static_cast<int>(list.size())) {
        m_start->SetTarget(nullptr);
        return false;
    }
    // The editor's area is stored along with the sequence, so the two always come from the same
    // edit.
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
    // The entries have to follow the order of this list, because GetEnum and SetEnum use positions
    // in it.
    FillSequenceEntries(list, entries);
    return true;
}

void SeqStartEditor::GetStepText(std::string& text)
{
    text = Word(&GetSequenceKindName, 6);
    if (m_start != nullptr && m_start->IsValid()) {
        // Dereferencing the target relies on IsValid being false for a step without one.
        text = Join(text, FormatSequenceName(*m_start->GetTarget()));
    }
}

// ---- Jump ----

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
    // As with the start step, the value is a position in a freshly built list, here of the steps
    // that carry labels. Adding or removing a label can shift the positions without touching the
    // stored target.
    std::vector<qvx_drive::Step*> list;
    BuildLabelList(list);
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
    // An invalid position clears the jump target before failing, so the old destination does not
    // survive.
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
    // The target is a general step, so two casts are needed: first to a step with an action, then
    // from the action to a label. If either fails, the text stays the plain jump word.
    auto* step = dynamic_cast<qvx_drive::ActionStep*>(m_jump->GetTarget());
    auto* label = step != nullptr ? dynamic_cast<qvx_drive::StepLabel*>(step->GetAction()) : nullptr;
    if (label != nullptr) {
        text = Join(text, label->GetLabelName());
    }
}

// ---- Label ----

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
    // Blanks at both ends are dropped, while those inside the name stay. For two spaces, "Home"
    // and a tab, first is 2 and last is 5, so substr(2, 4) gives "Home".
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        // Text that is empty or all blanks is refused, and the label keeps its former name.
        SetError("Please enter a label");
        return false;
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    m_label->SetLabelName(text.substr(first, last - first + 1));
    return true;
}

void StepLabelEditor::GetStepText(std::string& text)
{
    const std::string word = Word(&GetSequenceKindName, 9);
    // The label's name comes before the word here, the other way round from the jump text.
    text = m_label != nullptr && m_label->IsValid() ? Join(m_label->GetLabelName(), word) : word;
}

// ---- If/Then ----

TestEditor::TestEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_test(action)
{
    // Gives GetState and SetState an operator to work on, starting as Set; an existing one is
    // kept.
    if (m_test != nullptr && m_test->GetOperator() == nullptr) {
        m_test->SetOperator(CompareWithValueZero());
    }
}

bool TestEditor::IsFieldEnabled(int field)
{
    if (field == kFieldTarget) {
        // Only starting a sequence and jumping need a target. The answer follows the outcome
        // stored in the step, so it has to be asked again after the outcome changes.
        return m_test != nullptr && (m_test->GetOutcome() == qvx_drive::Test::kStartSequence ||
                                     m_test->GetOutcome() == qvx_drive::Test::kJumpTo);
    }
    return true;
}

bool TestEditor::GetEnum(int field, int& value)
{
    if (m_test == nullptr) {
        return ActionEditor::GetEnum(field, value);
    }
    switch (field) {
    case kFieldOutcome:
        value = static_cast<int>(m_test->GetOutcome());
        return true;
    case kFieldTarget:
        return GetTargetPosition(*m_test, value);
    case kFieldBit:
        return FirstBit(m_test->GetMask(), value);
    case kFieldState:
        return GetState(m_test->GetOperator(), value);
    default:
        return ActionEditor::GetEnum(field, value);
    }
}

bool TestEditor::SetEnum(int field, int value)
{
    if (m_test == nullptr) {
        return ActionEditor::SetEnum(field, value);
    }
    switch (field) {
    case kFieldOutcome:
        // A negative value would turn into a huge outcome in the cast, so it leaves the outcome as
        // it is.
        if (value >= 0) {
            m_test->SetOutcome(static_cast<uint32_t>(value));
        }
        // Runs after the outcome is stored, so that the target is picked with the new outcome in
        // place and one belonging to the old outcome is not kept. The result is ignored: setting
        // the outcome succeeds even if no first target can be taken.
        SetTargetPosition(*m_test, 0);
        return true;
    case kFieldTarget:
        return SetTargetPosition(*m_test, value);
    case kFieldBit:
        m_test->SetMask(SingleBit(value));
        return true;
    case kFieldState:
        return SetState(m_test->GetOperator(), value);
    default:
        return ActionEditor::SetEnum(field, value);
    }
}

bool TestEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (m_test == nullptr) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    switch (field) {
    case kFieldOutcome:
        GetOutcomeEntries(qvx_drive::Test::kError, qvx_drive::Test::kJumpTo, entries);
        return true;
    case kFieldTarget:
        GetTargetEntries(*m_test, entries);
        // An empty list is reported as failure, so a caller can tell that there is no target to
        // choose.
        return !entries.empty();
    case kFieldState:
        StateEntries(entries);
        return true;
    // The bit field ends up here too: the derived editors answer it first, since each has its own
    // bits to offer.
    default:
        return ActionEditor::GetEnumEntries(field, entries);
    }
}

void TestEditor::GetStepText(std::string& text)
{
    std::string bit;
    std::string state;
    // IsValid is checked first, and both texts must be found; otherwise the text names only the
    // derived editor's SourceWord.
    if (m_test != nullptr && m_test->IsValid() && GetEnumText(kFieldBit, bit) && GetEnumText(kFieldState, state)) {
        text = IfThenWord() + " " + bit + " " + state;
        return;
    }
    text = Join(IfThenWord(), SourceWord());
}

TestEventEditor::TestEventEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context)
    : TestEditor(action, context)
{
}

bool TestEventEditor::GetEnum(int field, int& value)
{
    if (field != kFieldBit || m_test == nullptr) {
        return TestEditor::GetEnum(field, value);
    }
    int bit = 0;
    uint32_t event = 0;
    // Reading goes through two steps: the mask's lowest bit gives an index into the event table,
    // and that gives the event code. The loop below turns the code into a position in kTestEvents.
    if (!FirstBit(m_test->GetMask(), bit) || !qvx_drive::EventCodeAt(static_cast<uint32_t>(bit), event)) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(std::size(kTestEvents)); ++i) {
        if (kTestEvents[i] == static_cast<int>(event)) {
            value = i;
            return true;
        }
    }
    // An event that the list does not offer has no position, so the field reads as unset while the
    // mask is kept.
    return false;
}

bool TestEventEditor::SetEnum(int field, int value)
{
    if (field != kFieldBit || m_test == nullptr) {
        return TestEditor::SetEnum(field, value);
    }
    uint32_t bit = 0;
    // The reverse way: value 2 picks event 3, EventIndexOf finds its table bit, and the mask gets
    // that one bit. A position out of range or an event without a table bit leaves the mask alone,
    // yet the call still returns true.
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
        // The position is the entry's value, not the event code. As the step stores only the mask,
        // the list can be reordered without changing existing steps.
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

bool TestInputEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldBit) {
        return TestEditor::GetEnumEntries(field, entries);
    }
    // Inputs count from 1 on screen and from 0 in the mask, like the outputs.
    BitEntries("Input", GetInputCount(), 1, entries);
    return true;
}

std::string TestInputEditor::SourceWord()
{
    std::string word;
    GetBitSourceName(0, word);
    return word;
}

bool TestLogicBitEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != kFieldBit) {
        return TestEditor::GetEnumEntries(field, entries);
    }
    // Numbered from 0, as in CtrlLogicBitEditor, so the same bit has the same number in both kinds
    // of step.
    BitEntries("Logic Bit", GetBitCount(), 0, entries);
    return true;
}

std::string TestLogicBitEditor::SourceWord()
{
    std::string word;
    GetSetClearTargetName(1, word);
    return word;
}

// ---- Waits with a time-out ----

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
        // The target needs both: a time-out that is in use, and an outcome that goes somewhere.
        // With the time-out off, time, outcome and target are all disabled.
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
        if (value != 0) {
            // Writes a time of 0, so a time entered earlier is lost, even when the time-out was
            // already in use. SetInt accepts only 1 and up, so the 0 can be replaced but not
            // entered.
            m_limiter->SetTimeout(0.0);
        } else {
            m_limiter->ClearTimeout();
        }
        return true;
    case kFieldOutcome:
        if (value >= 0) {
            m_limiter->SetOutcome(static_cast<uint32_t>(value));
        }
        // As in TestEditor, the first target is chosen after the outcome is stored, and its result
        // does not affect the answer.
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
    // The model keeps seconds and the field shows milliseconds; rounding brings back the whole
    // number SetInt was given, as 250 is stored as 0.25.
    value = Milliseconds(m_limiter->GetTimeout());
    return true;
}

bool WaitLimiterEditor::SetInt(int field, int value)
{
    if (field != kFieldTimeout || m_limiter == nullptr) {
        return ActionEditor::SetInt(field, value);
    }
    // Accepts 1 to 65535. A refused number leaves the old time in the step and the reason in the
    // error text.
    if (value <= 0 || value > kMaxTimeoutMs) {
        SetError("Valid range is 0 < Timeout < 65536 msec");
        return false;
    }
    m_limiter->SetTimeout(value / 1000.0);
    return true;
}

bool WaitLimiterEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (m_limiter == nullptr) {
        return ActionEditor::GetEnumEntries(field, entries);
    }
    if (field == kFieldOutcome) {
        // The range of outcomes differs from that of the If/Then steps, so the two lists cannot be
        // shared.
        GetOutcomeEntries(qvx_drive::Test::kEnd, qvx_drive::Test::kContinue, entries);
        return true;
    }
    if (field == kFieldTarget) {
        GetTargetEntries(*m_limiter, entries);
        return !entries.empty();
    }
    return ActionEditor::GetEnumEntries(field, entries);
}

WaitBitEditor::WaitBitEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    if (m_wait != nullptr && m_wait->GetOperator() == nullptr) {
        // Both m_wait and the base's m_limiter point to the same step; this one gives access to
        // the mask and the operator.
        m_wait->SetOperator(CompareWithValueZero());
    }
}

bool WaitBitEditor::GetEnum(int field, int& value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::GetEnum(field, value);
    }
    if (field == kFieldBit) {
        // An empty mask gives false at once, without asking the base class, unlike in the
        // Set/Clear editors.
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
        m_wait->SetMask(SingleBit(value));
        return true;
    }
    if (field == kFieldState) {
        // Passes on the helper's false when there is no operator, so the caller learns that
        // nothing was stored.
        return SetState(m_wait->GetOperator(), value);
    }
    return WaitLimiterEditor::SetEnum(field, value);
}

bool WaitBitEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldBit) {
        // The word and the count come from the derived editor; the numbering from 1 is common to
        // all that use this method.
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
    if (m_wait != nullptr && m_wait->IsValid() && GetEnumText(kFieldBit, bit) && GetEnumText(kFieldState, state)) {
        text = WaitForWord() + " " + bit + " " + state;
        return;
    }
    // Without a complete bit and state the text names just the kind of bit waited for.
    text = Join(WaitForWord(), BitWord());
}

WaitEventEditor::WaitEventEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    if (m_wait != nullptr && m_wait->GetOperator() == nullptr) {
        // Each row of the event list includes an operator value, so an operator must exist before
        // GetEnum can find a row. The starting kind 0 fits every row except "Bridge Inactive".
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
    // The operator is tested first because the loop below reads its kind without a further check.
    if (m_wait->GetOperator() == nullptr || !FirstBit(m_wait->GetMask(), bit) ||
        !qvx_drive::EventCodeAt(static_cast<uint32_t>(bit), event)) {
        return false;
    }
    for (int row = 0; row < kWaitEventRowCount; ++row) {
        // Event and operator value must both match, since event 80 appears twice: kind 0 finds row
        // 0 and kind 1 finds row 1. Event 96 with kind 1 matches no row, and the field reads as
        // unset.
        if (kWaitEventRows[row].event == static_cast<int>(event) &&
            kWaitEventRows[row].value == m_wait->GetOperator()->GetKind()) {
            value = row;
            return true;
        }
    }
    return false;
}

bool WaitEventEditor::SetEnum(int field, int value)
{
    if (field != kFieldEvent || m_wait == nullptr) {
        return WaitLimiterEditor::SetEnum(field, value);
    }
    uint32_t bit = 0;
    // One choice sets two things: row 1 stores the bit of event 80 and the operator kind 1. If the
    // row or its table bit cannot be found, neither is changed, though the call returns true.
    if (value >= 0 && value < kWaitEventRowCount &&
        qvx_drive::EventIndexOf(static_cast<uint32_t>(kWaitEventRows[value].event), bit)) {
        m_wait->SetMask(SingleBit(static_cast<int>(bit)));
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
    // The general word has the same code as in TestEventEditor::SourceWord, so both kinds of event
    // step use the same term.
    std::string word;
    GetBitSourceName(3, word);
    text = Join(WaitForWord(), word);
}

WaitValueEditor::WaitValueEditor(qvx_drive::RegisterWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    if (m_wait != nullptr && m_wait->GetComparison() == nullptr) {
        // The default comparison gives the compare field something to read and set; a comparison
        // already in the step is kept.
        m_wait->SetComparison(std::make_unique<qvx_drive::DataCompare>());
    }
}

bool WaitValueEditor::GetFieldUnits(int field, std::string& text)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::GetFieldUnits(field, text);
    }
    const SignalInfo* signal = SourceSignal(static_cast<int>(m_wait->GetRegister()));
    // A register outside kValueSources has no signal and so gets the neutral word. SetDouble also
    // puts this text into its error message.
    text = signal != nullptr ? signal->unit : std::string("Unit");
    return true;
}

bool WaitValueEditor::GetEnum(int field, int& value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::GetEnum(field, value);
    }
    if (field == kFieldSource) {
        // The register number itself is the field value, not a position in the list, so one that
        // is not offered is still returned.
        value = static_cast<int>(m_wait->GetRegister());
        return true;
    }
    if (field == kFieldCompare) {
        if (m_wait->GetComparison() == nullptr) {
            return false;
        }
        value = static_cast<int>(m_wait->GetComparison()->GetKind());
        return true;
    }
    return WaitLimiterEditor::GetEnum(field, value);
}

bool WaitValueEditor::SetEnum(int field, int value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::SetEnum(field, value);
    }
    if (field == kFieldSource) {
        // The sign is tested before the cast to unsigned. Beyond that the model decides whether it
        // takes the register, and its answer is returned.
        return value >= 0 && m_wait->SetRegister(static_cast<uint32_t>(value));
    }
    if (field == kFieldCompare) {
        return value >= 0 && m_wait->GetComparison() != nullptr &&
               m_wait->GetComparison()->SetKind(static_cast<uint32_t>(value));
    }
    return WaitLimiterEditor::SetEnum(field, value);
}

bool WaitValueEditor::IsPositionSource()
{
    // Asks the stored register each time, so choosing another source changes at once how the value
    // is converted and checked.
    const SignalInfo* signal = m_wait != nullptr ? SourceSignal(static_cast<int>(m_wait->GetRegister())) : nullptr;
    return signal != nullptr && signal->kind == kSignalPosition;
}

double WaitValueEditor::ToDisplay(double value)
{
    // Only positions have units of the user's choice; other values pass unchanged in both
    // directions.
    return IsPositionSource() ? Context().ToUserPosition(value) : value;
}

double WaitValueEditor::FromDisplay(double value)
{
    return IsPositionSource() ? Context().FromUserPosition(value) : value;
}

bool WaitValueEditor::GetDouble(int field, double& value)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::GetDouble(field, value);
    }
    if (!IsPositionSource()) {
        value = m_wait->GetValue();
        return true;
    }
    const FixedPointFormat* format = GetFixedPointFormat(true, 32, 0);
    // The stored value is in the drive's units. ToDisplay(1.0) serves as the factor to the user's
    // units, which assumes that the conversion is a plain multiplication without an offset.
    value = format->QuantizeScaled(m_wait->GetValue(), Context().GetPositionScale(), ToDisplay(1.0));
    return true;
}

bool WaitValueEditor::SetDouble(int field, double value)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::SetDouble(field, value);
    }
    if (!IsPositionSource()) {
        // Values of other sources are stored as given, without rounding or a range check.
        m_wait->SetValue(value);
        return true;
    }
    const FixedPointFormat* format = GetFixedPointFormat(true, 32, 0);
    const double scale = Context().GetPositionScale();
    const double factor = ToDisplay(1.0);
    // Undoes both factors to get the count. With scale 0.5 and factor 4, an entered 10 gives 10 /
    // 2 = 5.
    const double count = value / (scale * factor);
    // Both bounds are exclusive. Written as a negated "inside the range", the test also refuses a
    // count that is not a number, because every comparison with it is false.
    if (!(format->minimum < count && count < format->maximum)) {
        std::string units;
        GetFieldUnits(kFieldValue, units);
        char text[256];
        // The limits are turned back into the user's units to match what was typed. snprintf cuts
        // the text to the buffer if it gets too long.
        std::snprintf(text, sizeof text, "Value must be between %f and %f %s.", format->minimum * scale * factor,
                      format->maximum * scale * factor, units.c_str());
        SetError(text);
        return false;
    }
    // Stores whole steps of the format in the drive's units, without the user's factor. A count of
    // 5 that Quantize leaves as it is gives 0.5 * 5 = 2.5, which GetDouble shows with the factor 4
    // as 10.
    m_wait->SetValue(scale * format->Quantize(count));
    return true;
}

bool WaitValueEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldSource) {
        entries.clear();
        for (const ValueSource& source : kValueSources) {
            const SignalInfo* signal = SignalCategories::GetSignal(source.signal);
            // The value is the selector, so it can go straight into the register. A signal that is
            // not found still gets its entry, with an empty name.
            entries.push_back({source.selector, signal != nullptr ? signal->name : std::string()});
        }
        return true;
    }
    if (field == kFieldCompare) {
        // These entries carry the comparison's code, not their place in the list: the third one,
        // "==", has the value 4, which SetEnum stores as the kind.
        entries.assign(std::begin(kCompareCodes), std::end(kCompareCodes));
        return true;
    }
    return WaitLimiterEditor::GetEnumEntries(field, entries);
}

void WaitValueEditor::GetStepText(std::string& text)
{
    std::string source;
    // Only the source is named; the comparison and the value do not appear in the step text.
    if (m_wait != nullptr && m_wait->IsValid() && GetEnumText(kFieldSource, source)) {
        text = Join(WaitForWord(), source);
        return;
    }
    text = Join(WaitForWord(), Word(&GetSequenceKindName, 13));
}

// ---- Wait for a time ----

WaitTimeEditor::WaitTimeEditor(qvx_drive::WaitTime* action, IStepEditorContext* context)
    : ActionEditor(action, context),
      m_time(action)
{
    if (m_time != nullptr) {
        // Runs whenever an editor is made for the step: after the wait the sequence is to go on,
        // so any other outcome and any target stored before are overwritten.
        m_time->SetOutcome(qvx_drive::Test::kContinue);
        m_time->SetTargetSequence(nullptr);
        m_time->SetTargetStep(nullptr);
    }
}

bool WaitTimeEditor::GetInt(int field, int& value)
{
    if (field != kFieldTime || m_time == nullptr) {
        return ActionEditor::GetInt(field, value);
    }
    value = Milliseconds(m_time->GetTimeout());
    return true;
}

bool WaitTimeEditor::SetInt(int field, int value)
{
    if (field != kFieldTime || m_time == nullptr) {
        return ActionEditor::SetInt(field, value);
    }
    // Works like the time-out check but with the larger limit: 16777215 is still accepted and
    // 16777216 is refused. The old time stays when the number is refused.
    if (value <= 0 || value > kMaxWaitTimeMs) {
        SetError("Valid range is 0 < Wait Time < 16,777,216 msec");
        return false;
    }
    m_time->SetTimeout(value / 1000.0);
    return true;
}

void WaitTimeEditor::GetStepText(std::string& text)
{
    if (m_time != nullptr && m_time->IsValid()) {
        // Uses the same rounding as GetInt, so the text and the field agree: 2.5 s reads as 2500
        // msec.
        text = WaitForWord() + " " + std::to_string(Milliseconds(m_time->GetTimeout())) + " msec";
        return;
    }
    text = Join(WaitForWord(), Word(&GetSequenceKindName, 14));
}

}  // namespace kv_ii
