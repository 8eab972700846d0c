// Dialogs 138 to 145, 809, 810, 1053, 1054, 1061 and 1063 (the sequence
// step panes, 133 x 301 each) and 1062 (the wait steps' time-out sub-pane).

#include "app/resources/StepResources.h"

namespace kv_resources {

namespace {

// Builds the dialog templates of the step panes as compile-time data and hands them to the shared
// resource table. Each pane is an array of controls wrapped by StepTemplate, which gives it the
// common size, style and font; macros supply the rows that several panes share. The wait panes
// with a time-out only reserve a hidden place for the sub-pane, which has a template of its own.
// Nothing reaches the table until RegisterStepResources runs, and templates hold views of the
// arrays, so both stay at namespace scope.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// CBS_SORT orders the list by text, so an item's index need not match the order in which it was
// added.
constexpr DWORD kSortedCombo = kCombo | CBS_SORT;
// There is no ES_NUMBER here, so the edit also takes letters; the comment and label edits rely on
// that.
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_TABSTOP;
// WS_GROUP starts a new radio group at "Set"; "Clear" leaves it out and so joins the same group,
// which makes the two exclude each other.
constexpr DWORD kFirstRadio = WS_GROUP | WS_TABSTOP;

// In dialog units. The usual group box starts at 2 and is 129 wide, so it ends at 131 and leaves a
// margin of 2 on both sides.
constexpr short kWidth = 133;
constexpr short kHeight = 301;

// The comment under the group box of the plain panes, and lower down on
// the panes with a time-out or an outcome.
#define STEP_COMMENT(y)                                                                                                \
    dlg::LTEXT("Comment:", IDC_STEP_COMMENT_LABEL, 4, (y), 60, 8),                                                     \
        dlg::EDITTEXT(IDC_STEP_COMMENT, 4, static_cast<short>((y) + 10), 125, 14, kNumber)

// The span does not own the controls, so the array passed in must have static storage. WS_CHILD
// without a caption or border makes the pane a part of its parent window.
constexpr DlgTemplate StepTemplate(UINT id, std::span<const DlgControl> controls)
{
    return DlgTemplate{id, "", 0, 0, kWidth, kHeight, WS_CHILD, "MS Shell Dlg", 8, controls};
}

// The comment starts 6 units below the group box, a gap that the other panes keep too: the box
// ends at 2 + 24 = 26, the label is at 32 and the edit at 42.
constexpr DlgControl kActionControls[] = {
    dlg::GROUPBOX("Action", IDC_STEP_GROUP, 2, 2, 129, 24),
    STEP_COMMENT(32),
};
constexpr DlgTemplate kAction = StepTemplate(IDD_ACTION_STEP, kActionControls);

constexpr DlgControl kCtrlOutputControls[] = {
    dlg::GROUPBOX("Control Output", IDC_STEP_GROUP, 2, 2, 129, 60),
    dlg::LTEXT("Output:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_CTRL_OUTPUT, 44, 14, 80, 100, kCombo),
    dlg::AUTORADIOBUTTON("Set", IDC_CTRL_OUTPUT_SET, 44, 32, 60, 10, kFirstRadio),
    dlg::AUTORADIOBUTTON("Clear", IDC_CTRL_OUTPUT_CLEAR, 44, 45, 60, 10),
    STEP_COMMENT(68),
};
constexpr DlgTemplate kCtrlOutput = StepTemplate(IDD_CTRL_OUTPUT_STEP, kCtrlOutputControls);

// Same layout as the output pane but with ids of its own, so code for one pane cannot look up its
// controls through the other's ids.
constexpr DlgControl kCtrlLogicBitControls[] = {
    dlg::GROUPBOX("Control Logic Bit", IDC_STEP_GROUP, 2, 2, 129, 60),
    dlg::LTEXT("Bit:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_CTRL_LOGIC_BIT, 44, 14, 80, 100, kCombo),
    dlg::AUTORADIOBUTTON("Set", IDC_CTRL_LOGIC_BIT_SET, 44, 32, 60, 10, kFirstRadio),
    dlg::AUTORADIOBUTTON("Clear", IDC_CTRL_LOGIC_BIT_CLEAR, 44, 45, 60, 10),
    STEP_COMMENT(68),
};
constexpr DlgTemplate kCtrlLogicBit = StepTemplate(IDD_CTRL_LOGIC_BIT_STEP, kCtrlLogicBitControls);

// IDC_STEP_TARGET is also the id in the jump and If/Then panes, so it identifies a control only
// together with its pane.
constexpr DlgControl kSeqStartControls[] = {
    dlg::GROUPBOX("Start Sequence", IDC_STEP_GROUP, 2, 2, 129, 34),
    dlg::LTEXT("Sequence:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_STEP_TARGET, 44, 14, 80, 100, kCombo),
    STEP_COMMENT(42),
};
constexpr DlgTemplate kSeqStart = StepTemplate(IDD_SEQ_START_STEP, kSeqStartControls);

// The target list is sorted here, while the start pane above keeps the order in which its items
// are added.
constexpr DlgControl kStepJumpControls[] = {
    dlg::GROUPBOX("Jump to Step", IDC_STEP_GROUP, 2, 2, 129, 34),
    dlg::LTEXT("Target:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_STEP_TARGET, 44, 14, 80, 100, kSortedCombo),
    STEP_COMMENT(42),
};
constexpr DlgTemplate kStepJump = StepTemplate(IDD_STEP_JUMP_STEP, kStepJumpControls);

constexpr DlgControl kStepLabelControls[] = {
    dlg::GROUPBOX("Label Step", IDC_STEP_GROUP, 2, 2, 129, 34),
    dlg::LTEXT("Label:", IDC_STATIC, 8, 16, 34, 8),
    dlg::EDITTEXT(IDC_STEP_LABEL, 44, 14, 80, 12, kNumber),
    STEP_COMMENT(42),
};
constexpr DlgTemplate kStepLabel = StepTemplate(IDD_STEP_LABEL_STEP, kStepLabelControls);

// This wait has no TIMEOUT_PLACE, so there is nowhere for the time-out sub-pane and the comment
// follows the box directly.
constexpr DlgControl kWaitTimeControls[] = {
    dlg::GROUPBOX("Wait for Time", IDC_STEP_GROUP, 2, 2, 129, 34),
    dlg::LTEXT("Time:", IDC_STATIC, 8, 16, 34, 8),
    dlg::EDITTEXT(IDC_WAIT_TIME, 44, 14, 56, 12, kNumber),
    dlg::LTEXT("ms", IDC_STATIC, 104, 16, 20, 8),
    STEP_COMMENT(42),
};
constexpr DlgTemplate kWaitTime = StepTemplate(IDD_WAIT_TIME_STEP, kWaitTimeControls);

// The waits with a time-out: the condition, then the sub-pane's place.
#define TIMEOUT_PLACE(y) dlg::LTEXT("", IDC_WAIT_TIMEOUT_PLACE, 2, (y), 129, 78, NOT_WS_VISIBLE)

// The rows stack by sums: the box ends at 62, the hidden place runs from 66 to 66 + 78 = 144, and
// the comment starts at 150. If the sub-pane changes height, the comment must move with it in each
// wait pane that has a place.
constexpr DlgControl kWaitInputControls[] = {
    dlg::GROUPBOX("Wait for Input", IDC_STEP_GROUP, 2, 2, 129, 60),
    dlg::LTEXT("Input:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_STEP_INPUT, 44, 14, 80, 100, kCombo),
    dlg::AUTORADIOBUTTON("Set", IDC_STEP_INPUT_SET, 44, 32, 60, 10, kFirstRadio),
    dlg::AUTORADIOBUTTON("Clear", IDC_STEP_INPUT_CLEAR, 44, 45, 60, 10),
    TIMEOUT_PLACE(66),
    STEP_COMMENT(150),
};
constexpr DlgTemplate kWaitInput = StepTemplate(IDD_WAIT_INPUT_STEP, kWaitInputControls);

constexpr DlgControl kWaitUserBitControls[] = {
    dlg::GROUPBOX("Wait for User Bit", IDC_STEP_GROUP, 2, 2, 129, 60),
    dlg::LTEXT("User Bit:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_STEP_BIT, 44, 14, 80, 100, kCombo),
    dlg::AUTORADIOBUTTON("Set", IDC_STEP_BIT_SET, 44, 32, 60, 10, kFirstRadio),
    dlg::AUTORADIOBUTTON("Clear", IDC_STEP_BIT_CLEAR, 44, 45, 60, 10),
    TIMEOUT_PLACE(66),
    STEP_COMMENT(150),
};
constexpr DlgTemplate kWaitUserBit = StepTemplate(IDD_WAIT_USER_BIT_STEP, kWaitUserBitControls);

// With no Set/Clear radios the box ends at 36, so the place moves up to 40 and the comment to 40 +
// 78 + 6 = 124.
constexpr DlgControl kWaitEventControls[] = {
    dlg::GROUPBOX("Wait for Event", IDC_STEP_GROUP, 2, 2, 129, 34),
    dlg::LTEXT("Event:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_STEP_EVENT, 44, 14, 80, 100, kSortedCombo),
    TIMEOUT_PLACE(40),
    STEP_COMMENT(124),
};
constexpr DlgTemplate kWaitEvent = StepTemplate(IDD_WAIT_EVENT_STEP, kWaitEventControls);

// Comparison, value and unit share one row: 8 to 40, 44 to 94 and 98 to 128. The unit text has its
// own id instead of IDC_STATIC, so it can be found and changed at run time.
constexpr DlgControl kWaitValueControls[] = {
    dlg::GROUPBOX("Wait for Value", IDC_STEP_GROUP, 2, 2, 129, 52),
    dlg::LTEXT("Value:", IDC_STATIC, 8, 16, 34, 8),
    dlg::COMBOBOX(IDC_WAIT_VALUE_SOURCE, 44, 14, 80, 100, kSortedCombo),
    dlg::COMBOBOX(IDC_WAIT_VALUE_COMPARE, 8, 32, 32, 100, kCombo),
    dlg::EDITTEXT(IDC_WAIT_VALUE, 44, 32, 50, 12, kNumber),
    dlg::LTEXT("Unit", IDC_WAIT_VALUE_UNITS, 98, 34, 30, 8),
    TIMEOUT_PLACE(58),
    STEP_COMMENT(142),
};
constexpr DlgTemplate kWaitValue = StepTemplate(IDD_WAIT_VALUE_STEP, kWaitValueControls);

// The If/Then panes: the bit and its state, then the outcome and its
// target, in one group box of 130 x 138.
#define TEST_CONTROLS(title, bitLabel, bit, set, clear)                                                                \
    dlg::GROUPBOX(title, IDC_STEP_GROUP, 1, 2, 130, 138), dlg::LTEXT(bitLabel, IDC_STATIC, 8, 16, 36, 8),              \
        dlg::COMBOBOX(bit, 46, 14, 80, 100, kCombo), dlg::LTEXT("is:", IDC_STATIC, 8, 34, 36, 8),                      \
        dlg::AUTORADIOBUTTON("Set", set, 46, 32, 60, 10, kFirstRadio),                                                 \
        dlg::AUTORADIOBUTTON("Clear", clear, 46, 45, 60, 10), dlg::LTEXT("then:", IDC_STATIC, 8, 64, 36, 8),           \
        dlg::COMBOBOX(IDC_TEST_OUTCOME, 46, 62, 80, 100, kCombo),                                                      \
        dlg::COMBOBOX(IDC_STEP_TARGET, 46, 80, 80, 100, kCombo), STEP_COMMENT(146)

// The event combo has the same id as in the wait pane but is not sorted here. The radios need
// their own pair of ids, as the event wait has none to share.
constexpr DlgControl kTestEventControls[] = {
    TEST_CONTROLS("If/Then Event", "If Event:", IDC_STEP_EVENT, IDC_TEST_EVENT_SET, IDC_TEST_EVENT_CLEAR),
};
constexpr DlgTemplate kTestEvent = StepTemplate(IDD_TEST_EVENT_STEP, kTestEventControls);

// Combo and radios reuse the ids of the input wait pane, so the same lookups work in both.
constexpr DlgControl kTestInputControls[] = {
    TEST_CONTROLS("If/Then Input", "If Input:", IDC_STEP_INPUT, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR),
};
constexpr DlgTemplate kTestInput = StepTemplate(IDD_TEST_INPUT_STEP, kTestInputControls);

constexpr DlgControl kTestLogicBitControls[] = {
    TEST_CONTROLS("If/Then Logic Bit", "If Bit:", IDC_STEP_BIT, IDC_STEP_BIT_SET, IDC_STEP_BIT_CLEAR),
};
constexpr DlgTemplate kTestLogicBit = StepTemplate(IDD_TEST_LOGIC_BIT_STEP, kTestLogicBitControls);

// The action and target ids have the same values as IDC_TEST_OUTCOME and IDC_STEP_TARGET. No pane
// with a time-out place holds those two, so the numbers do not meet within one step.
constexpr DlgControl kWaitTimeoutControls[] = {
    dlg::GROUPBOX("", IDC_TIMEOUT_GROUP, 0, 0, 127, 78),
    dlg::AUTOCHECKBOX("Use Time-out", IDC_TIMEOUT_USED, 6, 10, 80, 10, WS_TABSTOP),
    dlg::LTEXT("Duration:", IDC_STATIC, 6, 28, 36, 8),
    dlg::EDITTEXT(IDC_TIMEOUT_DURATION, 44, 26, 50, 12, kNumber),
    dlg::LTEXT("ms", IDC_STATIC, 98, 28, 20, 8),
    dlg::LTEXT("Action:", IDC_STATIC, 6, 44, 36, 8),
    dlg::COMBOBOX(IDC_TIMEOUT_ACTION, 44, 42, 80, 100, kCombo),
    dlg::LTEXT("Target:", IDC_TIMEOUT_TARGET_LABEL, 6, 60, 36, 8),
    dlg::COMBOBOX(IDC_TIMEOUT_TARGET, 44, 58, 80, 100, kCombo),
};
// Written out instead of using StepTemplate because the size differs: 129 x 78, which must match
// the size in TIMEOUT_PLACE.
constexpr DlgTemplate kWaitTimeout{IDD_WAIT_TIMEOUT,    "", 0, 0, 129, 78, WS_CHILD, "MS Shell Dlg", 8,
                                   kWaitTimeoutControls};

#undef TEST_CONTROLS
#undef TIMEOUT_PLACE
#undef STEP_COMMENT

}  // namespace

// Can be called repeatedly: the static's initializer runs on the first call, and later calls find
// it done and add nothing.
void RegisterStepResources()
{
    static const bool registered = [] {
        CResourceTable& table = CResourceTable::Instance();
        // A new pane must be listed here as well; defining its template alone does not put it into
        // the table.
        for (const DlgTemplate* dialog :
             {&kAction, &kCtrlOutput, &kCtrlLogicBit, &kSeqStart, &kStepJump, &kStepLabel, &kWaitTime, &kWaitInput,
              &kWaitUserBit, &kWaitEvent, &kWaitValue, &kTestEvent, &kTestInput, &kTestLogicBit, &kWaitTimeout}) {
            table.AddDialog(*dialog);
        }
        // The value only gives the static something to hold; what counts is that the lambda has
        // run.
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
