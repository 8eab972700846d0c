// The step panes offscreen in a host dialog, bound to step editors over a
// motion cache built for each case; controls are found by id.

#include "app/motion/StepEditPanes.h"

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "FakeMoveContext.h"
#include "StepFixture.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/WaitTime.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;
using namespace motion_test;

namespace {

// SetUp registers the template under this id, and `host` is constructed and created with the same
// id, so the three uses must stay in step.
constexpr UINT kHostTemplate = 9320;
// An edit on the host itself, outside the panes. Enter moves the focus here so that the pane's
// edit loses it.
constexpr int kOther = 9321;

constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 150, 4, 60, 14),
};
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 240, 320, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};

// Runs the event loop while it polls the condition, for up to ten seconds. A timeout gives false
// rather than a failure, so callers have to assert the result.
bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Holds a shown, active host dialog for each case, plus the editors and panes made by PaneOf. A
// pane keeps only a raw pointer to its editor, so the fixture owns both and controls the order in
// which they go.
class StepEditPanesTest : public StepFixture {
protected:
    void SetUp() override
    {
        // The template has to be in the resource table before Create looks it up by id.
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        host.ShowWindow(SW_SHOW);
        // Enter depends on real focus changes, which need a window that is on screen and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
        host.GetWidget()->activateWindow();
    }
    void TearDown() override
    {
        // Panes go first, because they point at the editors and are children of the host. Editors
        // follow, and the host window is destroyed last.
        for (auto& pane : panes) {
            pane->OnClosePane();
            pane->DestroyWindow();
        }
        panes.clear();
        editors.clear();
        host.DestroyWindow();
    }
    // The pane of the sequence's last step, bound to its editor, as the
    // sequence view makes it.
    CActionEditPane* PaneOf(qvx_drive::Sequence* sequence)
    {
        // The editor goes into the fixture's vector before the pane gets its address. The raw
        // pointer stays good when the vector grows, since only the unique_ptr moves and not the
        // editor.
        editors.push_back(EditorOf(sequence));
        kv_ii::ActionEditor* editor = editors.back().get();
        EXPECT_NE(editor, nullptr);
        // The editor's template id alone decides which pane class is made, so a wrong id in an
        // editor shows up here as a null or wrong pane.
        std::unique_ptr<CActionEditPane> pane = CreateActionEditPane(editor->GetTemplateId(), &host);
        EXPECT_NE(pane, nullptr);
        // Binding comes before CreatePane, so the editor is already in place while the pane's
        // window and controls are being set up.
        pane->SetEditor(editor);
        EXPECT_TRUE(pane->CreatePane(&host));
        pane->ShowWindow(SW_SHOW);
        panes.push_back(std::move(pane));
        return panes.back().get();
    }
    kv_ii::ActionEditor* EditorOfPane(CActionEditPane* pane) { return pane->GetActionEditor(); }

    // Reads the list texts in display order. A missing combo gives an empty list, just as an empty
    // combo does.
    static std::vector<std::string> Items(CWnd* pane, int id)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(id);
        std::vector<std::string> items;
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i) {
            items.push_back(combo->GetLBText(i));
        }
        return items;
    }
    // A combo without a selection reports a negative index, which becomes "(none)" so that tests
    // can compare plain strings. The control must exist, as the pointer is not checked.
    static std::string Selected(CWnd* pane, int id)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(id);
        const int index = combo->GetCurSel();
        return index < 0 ? std::string("(none)") : combo->GetLBText(index);
    }
    // Picks the item with the text as the user would.
    static void Choose(CWnd* pane, int id, const std::string& text)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(id);
        ASSERT_NE(combo, nullptr) << id;
        // The search runs to the end without stopping, so with duplicate texts the last one is
        // picked: in "Alpha", "Loop", "Loop", choosing "Loop" gives index 2.
        int index = -1;
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetLBText(i) == text) {
                index = i;
            }
        }
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
        // Setting the selection from code sends no notification, so the one a user's choice would
        // cause is sent by hand. Without it the pane would not hear of the change.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    // Clicks a radio button of a pair, or a check box (then `other` is 0).
    static void Click(CWnd* pane, int id, int other, bool on = true)
    {
        auto* button = pane->GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr) << id;
        // The button gets its new state before the click is sent, so a handler that reads the
        // button finds the state the user would have left. `on` is for check boxes; radio buttons
        // are clicked with the default.
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        // SetCheck changes one button only, so the partner of a radio pair is cleared by hand.
        // Otherwise both would be checked when the click arrives.
        if (other != 0) {
            pane->GetDlgItemAs<CButton>(other)->SetCheck(BST_UNCHECKED);
        }
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    static bool Checked(CWnd* pane, int id) { return pane->IsDlgButtonChecked(id) == BST_CHECKED; }
    // Focuses the edit, puts the text in and moves the focus elsewhere.
    void Enter(CWnd* pane, int id, const char* text)
    {
        CWnd* edit = pane->GetDlgItem(id);
        // A balloon left from an earlier entry would satisfy the last wait at once and could be
        // read as the result of this one.
        edit->HideBalloonTip();
        edit->SetFocus();
        // The edit must really have the focus first; if it did not, moving the focus away would
        // not count as leaving the field.
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == edit; }));
        edit->SetWindowText(text);
        host.GetDlgItem(kOther)->SetFocus();
        // Two endings count: the focus has left the edit, or a balloon is up because the entry was
        // refused. The second covers a refusal that leaves the focus in the edit.
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() != edit || edit->GetBalloonTip().visible; }));
    }
    // Joins title and text into one string, as in "Input Error: Please enter a label". An empty
    // result means that no balloon is visible, which the tests read as an accepted entry.
    static std::string Balloon(CWnd* pane, int id)
    {
        const CWnd::BalloonTip& tip = pane->GetDlgItem(id)->GetBalloonTip();
        return tip.visible ? tip.title + ": " + tip.text : std::string();
    }
    std::string TextOf(CActionEditPane* pane) { return StepText(*pane->GetActionEditor()); }
    static bool Shown(CWnd* pane, int id) { return pane->GetDlgItem(id)->IsWindowVisible(); }
    static bool Enabled(CWnd* pane, int id) { return pane->GetDlgItem(id)->IsWindowEnabled(); }

    // Members are destroyed in reverse order of declaration, so panes still go before editors and
    // editors before the host, matching TearDown.
    CDialog host{kHostTemplate};
    std::vector<std::unique_ptr<kv_ii::ActionEditor>> editors;
    std::vector<std::unique_ptr<CActionEditPane>> panes;
};

TEST_F(StepEditPanesTest, EveryStepTemplateHasItsPaneAndNoOtherIdHasOne)
{
    struct Row {
        int id;
        const std::type_info& pane;
        const char* group;
    };
    const Row rows[] = {
        {138, typeid(CWaitTimeEditPane), "Wait for Time"},
        {139, typeid(CWaitInputEditPane), "Wait for Input"},
        {140, typeid(CCtrlLogicBitEditPane), "Control Logic Bit"},
        {141, typeid(CCtrlOutputEditPane), "Control Output"},
        {142, typeid(CSeqStartEditPane), "Start Sequence"},
        {143, typeid(CActionEditPane), "Action"},
        {144, typeid(CStepLabelEditPane), "Label Step"},
        {145, typeid(CStepJumpEditPane), "Jump to Step"},
        {809, typeid(CWaitUserBitEditPane), "Wait for User Bit"},
        {810, typeid(CWaitEventEditPane), "Wait for Event"},
        {1053, typeid(CWaitValueEditPane), "Wait for Value"},
        {1054, typeid(CTestInputEditPane), "If/Then Input"},
        {1061, typeid(CTestLogicBitEditPane), "If/Then Logic Bit"},
        {1063, typeid(CTestEventEditPane), "If/Then Event"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CActionEditPane> pane = CreateActionEditPane(row.id, &host);
        ASSERT_NE(pane, nullptr) << row.id;
        // typeid on the dereferenced pointer gives the dynamic class, so a derived pane would not
        // pass where the plain CActionEditPane is expected, as for 143.
        EXPECT_EQ(typeid(*pane), row.pane) << row.id;
        EXPECT_EQ(pane->GetTemplateId(), row.id);
        // No editor is bound here, so each pane must also be able to build its controls without a
        // step.
        ASSERT_TRUE(pane->CreatePane(&host)) << row.id;
        EXPECT_EQ(pane->GetDlgItemText(IDC_STEP_GROUP), row.group) << row.id;
        EXPECT_NE(pane->GetDlgItem(IDC_STEP_COMMENT), nullptr) << row.id;
        CRect rect;
        pane->GetClientRect(&rect);
        // The pixel size depends on the dialog font, so only the proportion is tested: twice 133
        // is 266, which is below 301.
        EXPECT_GT(rect.Height(), rect.Width() * 2) << "133 x 301 dialog units: " << row.id;
        // These panes are not in the fixture's vector, so TearDown does not reach them and they
        // are closed here.
        pane->OnClosePane();
        pane->DestroyWindow();
    }
    // Ids just outside the block 138 to 145, one in the gap between 1061 and 1063, and two far
    // from the others. An unknown id must give null and not the generic pane.
    for (int id : {0, 137, 146, 1062, 9999}) {
        EXPECT_EQ(CreateActionEditPane(id, &host), nullptr) << id;
    }
}

TEST_F(StepEditPanesTest, TheGenericPaneShowsTheCommentUnderTheStepsTitle)
{
    auto* end = Append(Sequence(0), kEndStep);
    end->SetComment("done");
    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(pane->GetDlgItemText(IDC_STEP_COMMENT), "done");
    // The caller supplies the title: the step's text is handed to the pane, which shows it on the
    // group box.
    pane->SetGroupTitle(TextOf(pane));
    EXPECT_EQ(pane->GetDlgItemText(IDC_STEP_GROUP), "End");
    Enter(pane, IDC_STEP_COMMENT, "finish");
    EXPECT_EQ(end->GetComment(), "finish");
    EXPECT_TRUE(cache.IsModified());
}

TEST_F(StepEditPanesTest, ASetClearStepChoosesItsOutputAndState)
{
    auto* action = Add<qvx_drive::BitSetUnary>(Sequence(0), kOutputStep);
    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(TextOf(pane), "Setup Output");
    EXPECT_EQ(Items(pane, IDC_CTRL_OUTPUT), (std::vector<std::string>{"Output 1", "Output 2"}));
    EXPECT_EQ(Selected(pane, IDC_CTRL_OUTPUT), "(none)");
    // A fresh step already stands on Set although no output is chosen yet, which is why its text
    // is still "Setup Output".
    EXPECT_TRUE(Checked(pane, IDC_CTRL_OUTPUT_SET));
    EXPECT_FALSE(Checked(pane, IDC_CTRL_OUTPUT_CLEAR));

    Choose(pane, IDC_CTRL_OUTPUT, "Output 1");
    // Outputs are numbered from 1 but stored as bits from 0, so Output 1 is mask 1.
    EXPECT_EQ(action->GetMask(), 1u);
    EXPECT_EQ(TextOf(pane), "Set Output 1");

    Click(pane, IDC_CTRL_OUTPUT_CLEAR, IDC_CTRL_OUTPUT_SET);
    // The direction is kept in flag 0 of the operator: on for Clear, off for Set.
    EXPECT_TRUE(action->GetOperator()->TestFlag(0));
    EXPECT_EQ(TextOf(pane), "Clear Output 1");
    EXPECT_TRUE(Checked(pane, IDC_CTRL_OUTPUT_CLEAR));

    // Choosing the state shown changes nothing.
    cache.SetModified(false);
    Click(pane, IDC_CTRL_OUTPUT_CLEAR, IDC_CTRL_OUTPUT_SET);
    EXPECT_FALSE(cache.IsModified());

    Click(pane, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR);
    EXPECT_FALSE(action->GetOperator()->TestFlag(0));
    EXPECT_EQ(action->GetOperator()->GetKind(), 1u);
    EXPECT_TRUE(cache.IsModified());

    // The count is changed before the next pane is made, so that pane fills its list with no
    // outputs at all.
    context.outputs = 0;
    Add<qvx_drive::BitSetUnary>(Sequence(1), kOutputStep);
    EXPECT_TRUE(Items(PaneOf(Sequence(1)), IDC_CTRL_OUTPUT).empty());

    Add<qvx_drive::BitSetUnary>(Sequence(2), kLogicBitStep);
    CActionEditPane* bits = PaneOf(Sequence(2));
    EXPECT_EQ(TextOf(bits), "Setup Logic Bit");
    // Logic bits do not depend on the number of outputs: the context has none by now and the list
    // still has sixteen entries.
    ASSERT_EQ(Items(bits, IDC_CTRL_LOGIC_BIT).size(), 16u);
    Choose(bits, IDC_CTRL_LOGIC_BIT, "Logic Bit 15");
    EXPECT_EQ(Selected(bits, IDC_CTRL_LOGIC_BIT), "Logic Bit 15");
    EXPECT_EQ(TextOf(bits), "Set Logic Bit 15");
}

TEST_F(StepEditPanesTest, AStartWhoseTargetEmptiedShowsNothingChosen)
{
    Append(Sequence(2), kEndStep);
    Append(Sequence(6), kEndStep);
    Sequence(6)->SetName("Park");
    auto* start = Add<qvx_drive::SeqStart>(Sequence(0), kStartStep);
    start->SetTargetArea(1);
    start->SetTarget(Sequence(2));
    // Removing its only step empties Sequence 2 after it was made the target, so the start step
    // now refers to a sequence that the list does not offer.
    Sequence(2)->RemoveStep(0);

    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(TextOf(pane), "Start");
    // Empty sequences are left out, and so is the pane's own sequence, although it has a step.
    // Only Park remains.
    EXPECT_EQ(Items(pane, IDC_STEP_TARGET), (std::vector<std::string>{"Park"}));
    EXPECT_EQ(Selected(pane, IDC_STEP_TARGET), "(none)");
    Choose(pane, IDC_STEP_TARGET, "Park");
    EXPECT_EQ(start->GetTarget(), Sequence(6));
    EXPECT_EQ(TextOf(pane), "Start Park");
}

TEST_F(StepEditPanesTest, AJumpOffersEveryLabelSortedByText)
{
    qvx_drive::Sequence* sequence = Sequence(0);
    AddLabel(sequence, "Loop");
    qvx_drive::Step* alpha = AddLabel(sequence, "Alpha");
    qvx_drive::Step* second = AddLabel(sequence, "Loop");
    auto* jump = Add<qvx_drive::StepJump>(sequence, kJumpStep);
    jump->SetTarget(second);
    CActionEditPane* pane = PaneOf(sequence);
    EXPECT_EQ(Items(pane, IDC_STEP_TARGET), (std::vector<std::string>{"Alpha", "Loop", "Loop"}));
    auto* combo = pane->GetDlgItemAs<CComboBox>(IDC_STEP_TARGET);
    // Two entries read "Loop", so the selection has to be found by the target step and not by its
    // text.
    ASSERT_EQ(combo->GetCurSel(), 2) << "the second Loop, the third in the list";
    // Item data holds the label's step index. The steps were added as Loop 0, Alpha 1, Loop 2, so
    // the sorted list carries 1, 0, 2.
    EXPECT_EQ(combo->GetItemData(0), 1u);
    EXPECT_EQ(combo->GetItemData(1), 0u);
    EXPECT_EQ(combo->GetItemData(2), 2u);
    Choose(pane, IDC_STEP_TARGET, "Alpha");
    EXPECT_EQ(jump->GetTarget(), alpha);
    EXPECT_EQ(TextOf(pane), "Jump To Alpha");
}

TEST_F(StepEditPanesTest, ABlankLabelIsRefusedInTheBalloon)
{
    auto* label = Add<qvx_drive::StepLabel>(Sequence(0), kLabelStep);
    label->SetLabelName("Loop");
    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(pane->GetDlgItemText(IDC_STEP_LABEL), "Loop");
    // Spaces alone count as blank. The refusal keeps the stored label, puts "Loop" back in the
    // field and leaves the cache unmodified.
    Enter(pane, IDC_STEP_LABEL, "  ");
    EXPECT_EQ(Balloon(pane, IDC_STEP_LABEL), "Input Error: Please enter a label");
    EXPECT_EQ(label->GetLabelName(), "Loop");
    EXPECT_EQ(pane->GetDlgItemText(IDC_STEP_LABEL), "Loop");
    EXPECT_FALSE(cache.IsModified());

    // Outer spaces are trimmed from an accepted label, so " Top " is stored as "Top".
    Enter(pane, IDC_STEP_LABEL, " Top ");
    EXPECT_EQ(label->GetLabelName(), "Top");
    EXPECT_EQ(TextOf(pane), "Top Label");
    EXPECT_TRUE(cache.IsModified());
}

TEST_F(StepEditPanesTest, TheTestOutcomeShowsItsTargetOnlyWhenItHasOne)
{
    // Gives Sequence 4 a step, so that the Start Sequence outcome has a target to offer.
    Append(Sequence(4), kEndStep);
    qvx_drive::Sequence* sequence = Sequence(0);
    qvx_drive::Step* first = AddLabel(sequence, "Zed");
    AddLabel(sequence, "Alpha");
    auto* test = Add<qvx_drive::BitSetTest>(sequence, kTestInputStep);
    CActionEditPane* pane = PaneOf(sequence);
    EXPECT_EQ(TextOf(pane), "If/Then Input");
    EXPECT_EQ(Items(pane, IDC_TEST_OUTCOME), (std::vector<std::string>{"Error", "End", "Start Sequence", "Jump to"}));
    EXPECT_EQ(Selected(pane, IDC_TEST_OUTCOME), "End");
    EXPECT_FALSE(Shown(pane, IDC_STEP_TARGET));

    Choose(pane, IDC_STEP_INPUT, "Input 2");
    Click(pane, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR);
    EXPECT_EQ(TextOf(pane), "If/Then Input 2 Set");

    Choose(pane, IDC_TEST_OUTCOME, "Start Sequence");
    // Choosing the outcome also stores a first target at once, so the step does not wait for a
    // second choice. Returning to End drops it again.
    EXPECT_EQ(test->GetTargetSequence(), Sequence(4));
    EXPECT_TRUE(Shown(pane, IDC_STEP_TARGET));
    EXPECT_EQ(Selected(pane, IDC_STEP_TARGET), "Sequence 4");

    Choose(pane, IDC_TEST_OUTCOME, "End");
    EXPECT_EQ(test->GetTargetSequence(), nullptr);
    EXPECT_FALSE(Shown(pane, IDC_STEP_TARGET));

    Choose(pane, IDC_TEST_OUTCOME, "Jump to");
    EXPECT_EQ(test->GetTargetStep(), first);
    EXPECT_EQ(Selected(pane, IDC_STEP_TARGET), "Zed");
    // Labels are listed in step order here, unlike the sorted list of the jump step, and the first
    // of them becomes the default target.
    EXPECT_EQ(Items(pane, IDC_STEP_TARGET), (std::vector<std::string>{"Zed", "Alpha"}));
    Choose(pane, IDC_STEP_TARGET, "Alpha");
    EXPECT_EQ(test->GetTargetStep(), sequence->GetStep(1));
}

TEST_F(StepEditPanesTest, TheEventTestListsTheCatalogsNamesWithoutBridgeInactive)
{
    auto* test = Add<qvx_drive::BitSetTest>(Sequence(0), kTestEventStep);
    CActionEditPane* pane = PaneOf(Sequence(0));
    // One entry fewer than the event wait offers. Bridge Inactive is absent, and the same
    // condition is expressed as Bridge Active with the Clear button.
    EXPECT_EQ(Items(pane, IDC_STEP_EVENT).size(), 7u);
    for (const std::string& item : Items(pane, IDC_STEP_EVENT)) {
        EXPECT_NE(item, "Bridge Inactive");
    }
    Choose(pane, IDC_STEP_EVENT, "Bridge Active");
    Click(pane, IDC_TEST_EVENT_CLEAR, IDC_TEST_EVENT_SET);
    EXPECT_EQ(test->GetMask(), 1u);
    EXPECT_EQ(TextOf(pane), "If/Then Bridge Active Clear");
}

TEST_F(StepEditPanesTest, UseTimeOutEnablesTheTimeOutFields)
{
    Append(Sequence(3), kEndStep);
    auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), kWaitInputStep);
    auto* pane = dynamic_cast<CWaitLimiterEditPane*>(PaneOf(Sequence(0)));
    ASSERT_NE(pane, nullptr);
    CWaitTimeoutEditPane* timeout = pane->GetTimeoutPane();
    ASSERT_NE(timeout, nullptr);
    // The timeout controls live on this child pane, so they must be looked up on `timeout` and not
    // on the wait pane.
    EXPECT_EQ(timeout->GetParent(), pane);
    EXPECT_TRUE(timeout->IsWindowVisible());
    // On the placeholder's place.
    CRect place;
    pane->GetDlgItem(IDC_WAIT_TIMEOUT_PLACE)->GetWindowRect(&place);
    CRect sub;
    timeout->GetWindowRect(&sub);
    EXPECT_EQ(sub.TopLeft(), place.TopLeft());
    EXPECT_FALSE(Shown(pane, IDC_WAIT_TIMEOUT_PLACE));

    EXPECT_FALSE(Checked(timeout, IDC_TIMEOUT_USED));
    EXPECT_FALSE(Enabled(timeout, IDC_TIMEOUT_DURATION));
    EXPECT_FALSE(Enabled(timeout, IDC_TIMEOUT_ACTION));
    EXPECT_FALSE(Shown(timeout, IDC_TIMEOUT_TARGET));

    Click(timeout, IDC_TIMEOUT_USED, 0);
    EXPECT_TRUE(wait->IsTimeoutEnabled());
    // Switching the timeout on stores zero and shows "0", although a typed "0" is refused further
    // down.
    EXPECT_EQ(wait->GetTimeout(), 0.0);
    EXPECT_EQ(timeout->GetDlgItemText(IDC_TIMEOUT_DURATION), "0");
    EXPECT_TRUE(Enabled(timeout, IDC_TIMEOUT_DURATION));
    EXPECT_TRUE(Enabled(timeout, IDC_TIMEOUT_ACTION));
    EXPECT_FALSE(Shown(timeout, IDC_TIMEOUT_TARGET)) << "outcome End has no target";

    Choose(timeout, IDC_TIMEOUT_ACTION, "Start Sequence");
    EXPECT_TRUE(Shown(timeout, IDC_TIMEOUT_TARGET));
    EXPECT_TRUE(Shown(timeout, IDC_TIMEOUT_TARGET_LABEL));
    EXPECT_EQ(Selected(timeout, IDC_TIMEOUT_TARGET), "Sequence 3");
    EXPECT_EQ(wait->GetTargetSequence(), Sequence(3));

    struct Row {
        const char* text;
        double stored;
        const char* balloon;
    };
    // Milliseconds are typed and seconds stored, so "65535" becomes 65.535. The rows build on each
    // other: the refused entries expect the value left by the second row, so their order matters.
    const Row rows[] = {
        {"1", 0.001, ""},
        {"65535", 65.535, ""},
        {"0", 65.535, "Input Error: Valid range is 0 < Timeout < 65536 msec"},
        {"65536", 65.535, "Input Error: Valid range is 0 < Timeout < 65536 msec"},
        {"abc", 65.535, "Input Error: Please enter a valid number."},
    };
    for (const Row& row : rows) {
        Enter(timeout, IDC_TIMEOUT_DURATION, row.text);
        EXPECT_DOUBLE_EQ(wait->GetTimeout(), row.stored) << row.text;
        EXPECT_EQ(Balloon(timeout, IDC_TIMEOUT_DURATION), row.balloon) << row.text;
    }

    // Switching the timeout off resets the time to zero and hides the target fields, even though
    // the outcome chosen before was Start Sequence.
    Click(timeout, IDC_TIMEOUT_USED, 0, false);
    EXPECT_FALSE(wait->IsTimeoutEnabled());
    EXPECT_EQ(wait->GetTimeout(), 0.0);
    EXPECT_FALSE(Enabled(timeout, IDC_TIMEOUT_DURATION));
    EXPECT_FALSE(Enabled(timeout, IDC_TIMEOUT_ACTION));
    EXPECT_FALSE(Shown(timeout, IDC_TIMEOUT_TARGET));
    EXPECT_FALSE(Shown(timeout, IDC_TIMEOUT_TARGET_LABEL));
}

TEST_F(StepEditPanesTest, TheWaitForTimeRefusesTimesOutsideItsRange)
{
    auto* wait = Add<qvx_drive::WaitTime>(Sequence(0), kWaitTimeStep);
    wait->SetTimeout(0.25);
    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(pane->GetDlgItemText(IDC_WAIT_TIME), "250");
    // The upper limit is exclusive: 16777216 is refused and leaves 0.25 s in place, while 16777215
    // is accepted and stored as 16777.215 s.
    Enter(pane, IDC_WAIT_TIME, "16777216");
    EXPECT_EQ(Balloon(pane, IDC_WAIT_TIME), "Input Error: Valid range is 0 < Wait Time < 16,777,216 msec");
    EXPECT_EQ(wait->GetTimeout(), 0.25);
    EXPECT_FALSE(cache.IsModified());
    Enter(pane, IDC_WAIT_TIME, "16777215");
    EXPECT_DOUBLE_EQ(wait->GetTimeout(), 16777.215);
    Enter(pane, IDC_WAIT_TIME, "500");
    EXPECT_EQ(TextOf(pane), "Wait For 500 msec");
}

TEST_F(StepEditPanesTest, TheWaitForValueShowsItsSourcesUnitsAndRefusals)
{
    SignalInfo* target = SignalCategories::GetSignal(5);
    // The signal comes from a table shared beyond this test, so its unit is saved here and put
    // back at the end.
    const std::string savedUnit = target->unit;
    target->unit = "mm";
    auto* wait = Add<qvx_drive::RegisterWait>(Sequence(0), kWaitValueStep);
    CActionEditPane* pane = PaneOf(Sequence(0));
    EXPECT_EQ(TextOf(pane), "Wait For Value");
    // Until a source is chosen, the field shows the placeholder word and not the unit of some
    // signal.
    EXPECT_EQ(pane->GetDlgItemText(IDC_WAIT_VALUE_UNITS), "Unit");
    EXPECT_EQ(Items(pane, IDC_WAIT_VALUE_SOURCE), (std::vector<std::string>{"Position Measured", "Position Target"}));
    EXPECT_EQ(Items(pane, IDC_WAIT_VALUE_COMPARE), (std::vector<std::string>{"<", "<=", "==", ">=", ">", "!="}));

    Choose(pane, IDC_WAIT_VALUE_SOURCE, "Position Target");
    EXPECT_EQ(pane->GetDlgItemText(IDC_WAIT_VALUE_UNITS), "mm");
    Choose(pane, IDC_WAIT_VALUE_COMPARE, ">=");
    // The operator's kind is not its place in the list: ">=" is at index 3 but has kind 2.
    EXPECT_EQ(wait->GetComparison()->GetKind(), 2u);
    EXPECT_EQ(TextOf(pane), "Wait For Position Target");

    Enter(pane, IDC_WAIT_VALUE, "12.6");
    // Values are rounded to whole numbers, and the field is rewritten to match: 12.6 is stored and
    // shown as 13.
    EXPECT_EQ(wait->GetValue(), 13.0);
    EXPECT_EQ(pane->GetDlgItemText(IDC_WAIT_VALUE), "13");
    // "3e9" is a readable number, so it fails on the range and not on the format: 3000000000 is
    // above 2147483647. The message also carries the source's unit.
    Enter(pane, IDC_WAIT_VALUE, "3e9");
    EXPECT_EQ(Balloon(pane, IDC_WAIT_VALUE),
              "Input Error: Value must be between -2147483648.000000 and 2147483647.000000 mm.");
    EXPECT_EQ(wait->GetValue(), 13.0);
    target->unit = savedUnit;
}

TEST_F(StepEditPanesTest, TheEventWaitStoresTheRowsEventAndValue)
{
    auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), kWaitEventStep);
    CActionEditPane* pane = PaneOf(Sequence(0));
    const std::vector<std::string> items = Items(pane, IDC_STEP_EVENT);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    Choose(pane, IDC_STEP_EVENT, "Bridge Inactive");
    // Both bridge events use bit 0, so the mask cannot tell them apart. The operator's kind does:
    // 1 for Bridge Inactive, 0 for Bridge Active.
    EXPECT_EQ(wait->GetMask(), 1u);
    EXPECT_EQ(wait->GetOperator()->GetKind(), 1u);
    EXPECT_EQ(TextOf(pane), "Wait For Bridge Inactive");
    Choose(pane, IDC_STEP_EVENT, "Bridge Active");
    EXPECT_EQ(wait->GetOperator()->GetKind(), 0u);
}

}  // namespace
