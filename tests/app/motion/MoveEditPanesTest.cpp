// The move edit panes offscreen, in a host dialog, bound to move editors
// over a fake context.

#include "app/motion/DynMoveEditPane.h"
#include "app/motion/RegWndwEditPane.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "FakeMoveContext.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/motion/MoveEditors.h"
#include "app/resources/MotionResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedMessageBox.h"

using namespace kv_resources;
using motion_test::FakeContext;

namespace {

// The host carries the panes and one edit of its own, kOther, which takes the focus when a test
// leaves a pane's edit.
constexpr UINT kHostTemplate = 9300;
constexpr int kOther = 9301;

constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 4, 4, 60, 14),
};
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 420, 200, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};

// Counts how often it shows its values.
class CountingDynPane : public CDynMoveEditPane {
public:
    using CDynMoveEditPane::CDynMoveEditPane;
    // Counts the call and then does the real work, so the pane behaves as usual. The tests compare
    // counts from after the binding, not from zero.
    void ShowData() override
    {
        ++shown;
        CDynMoveEditPane::ShowData();
    }
    int shown = 0;
};

// Returns as soon as the condition holds and gives up after 10 s. Events are processed meanwhile,
// which focus changes depend on.
bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

class MoveEditPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted service takes the place of the message boxes, so none can stop the test
        // waiting for a click. The one in use before is kept, to be put back in TearDown.
        previousBoxes = SetMessageBoxService(boxes);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
        host.GetWidget()->activateWindow();
    }
    void TearDown() override
    {
        // The panes go before the host that is their parent. The message box service is put back
        // last, so the scripted one still answers while the windows close.
        for (auto& pane : panes) {
            pane->DestroyWindow();
        }
        panes.clear();
        host.DestroyWindow();
        SetMessageBoxService(previousBoxes);
    }
    template <class Pane>
    Pane* MakePane()
    {
        // The fixture owns the pane and the test gets a plain pointer, good until TearDown. The
        // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        auto pane = std::make_unique<Pane>(&host);
        Pane* raw = pane.get();
        EXPECT_TRUE(raw->CreatePane(&host));
        raw->ShowWindow(SW_SHOW);
        panes.push_back(std::move(pane));
        return raw;
    }
    void Focus(CWnd* pane, int id)
    {
        // The control must be enabled and visible to take the focus; otherwise the wait below runs
        // out and fails.
        CWnd* control = pane->GetDlgItem(id);
        control->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == control; }));
    }
    // Focuses the edit, puts the text in and moves the focus elsewhere.
    void Enter(CWnd* pane, int id, const char* text)
    {
        Focus(pane, id);
        pane->GetDlgItem(id)->SetWindowText(text);
        CWnd* other = host.GetDlgItem(kOther);
        other->SetFocus();
        // A refused entry may leave the focus in the edit, so a visible balloon ends the wait as
        // well. Without that second condition such an entry would count as a timeout.
        ASSERT_TRUE(WaitUntil(
            [&] { return CWnd::GetFocus() != pane->GetDlgItem(id) || pane->GetDlgItem(id)->GetBalloonTip().visible; }));
    }
    // The inputs shown, top to bottom, with their tops relative to the first.
    std::vector<std::pair<int, int>> ShownInputs(CWnd* pane)
    {
        // The result has the order of this list, not one sorted by position. A pane that stacked
        // its rows differently would show up as tops that do not rise.
        static const int inputs[] = {IDC_DM_POSITION, IDC_DM_DISTANCE, IDC_DM_DIRECTION, IDC_DM_VELOCITY,
                                     IDC_DM_ACCEL,    IDC_DM_DECEL,    IDC_DM_JERK,      IDC_DM_DWELL};
        std::vector<std::pair<int, int>> shown;
        for (int id : inputs) {
            CWnd* control = pane->GetDlgItem(id);
            if (control->IsWindowVisible()) {
                CRect rect;
                // The window rectangle comes in screen coordinates and is turned into the pane's
                // own, so the tops do not depend on where the host stands.
                control->GetWindowRect(&rect);
                pane->ScreenToClient(&rect);
                shown.emplace_back(id, rect.top);
            }
        }
        // With no input visible there is no first row, and the empty list is returned as it is.
        const int first = shown.empty() ? 0 : shown.front().second;
        for (auto& entry : shown) {
            entry.second -= first;
        }
        return shown;
    }

    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<IMessageBoxService> previousBoxes;
    FakeContext context;
    CDialog host{kHostTemplate};
    std::vector<std::unique_ptr<CQVXSetupPane>> panes;
};

TEST_F(MoveEditPanesTest, RampsWaitForAVelocityAndTheTabLandsOnTheAcceleration)
{
    qvx_drive::RelativeIndex index(1);
    kv_ii::RelativeIndexEditor editor(&index, &context);
    CDynMoveEditPane* pane = MakePane<CDynMoveEditPane>();
    // The new index has no velocity yet. The ramp edits are therefore shown but disabled, which is
    // different from the fields a move does not have: those are hidden.
    pane->BindEditor(&editor);
    for (int id : {IDC_DM_ACCEL, IDC_DM_DECEL}) {
        EXPECT_TRUE(pane->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(pane->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    EXPECT_FALSE(pane->GetDlgItem(IDC_DM_JERK)->IsWindowEnabled());

    Focus(pane, IDC_DM_VELOCITY);
    pane->GetDlgItem(IDC_DM_VELOCITY)->SetWindowText("250");
    // A real Tab key is needed here. The acceleration edit is still disabled when the key is
    // pressed, so the velocity must be taken over and the ramps enabled before the next control is
    // chosen, or the focus would pass them by.
    QTest::keyClick(pane->GetDlgItem(IDC_DM_VELOCITY)->GetWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() != pane->GetDlgItem(IDC_DM_VELOCITY); }));
    EXPECT_EQ(CWnd::GetFocus(), pane->GetDlgItem(IDC_DM_ACCEL));
    EXPECT_NEAR(index.GetVelocity(), 250.0, 1e-6);
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_VELOCITY), "250");
    EXPECT_TRUE(pane->GetDlgItem(IDC_DM_ACCEL)->IsWindowEnabled());
    EXPECT_TRUE(pane->GetDlgItem(IDC_DM_DECEL)->IsWindowEnabled());
    EXPECT_TRUE(context.cache.IsModified());
}

TEST_F(MoveEditPanesTest, OnlyTheEnabledFieldsAppearStackedWithoutGaps)
{
    qvx_drive::RelativeIndex relative(1);
    qvx_drive::RotaryIndex rotary(2);
    qvx_drive::Jog jog(0);
    kv_ii::RelativeIndexEditor relativeEditor(&relative, &context);
    kv_ii::RotaryIndexEditor rotaryEditor(&rotary, &context);
    kv_ii::JogEditor jogEditor(&jog, &context);
    CDynMoveEditPane* pane = MakePane<CDynMoveEditPane>();

    using Stack = std::vector<std::pair<int, int>>;
    pane->BindEditor(&relativeEditor);
    // The rows stand 21 pixels apart. Position, direction and jerk are not shown and take up no
    // room, so the distance is at 0 and the dwell at 4 * 21 = 84.
    EXPECT_EQ(
        ShownInputs(pane),
        (Stack{
            {IDC_DM_DISTANCE, 0}, {IDC_DM_VELOCITY, 21}, {IDC_DM_ACCEL, 42}, {IDC_DM_DECEL, 63}, {IDC_DM_DWELL, 84}}));
    EXPECT_TRUE(pane->GetDlgItem(IDC_DM_GROUP)->IsWindowVisible());
    EXPECT_TRUE(pane->GetDlgItem(IDC_DM_DISTANCE_LABEL)->IsWindowVisible());
    EXPECT_FALSE(pane->GetDlgItem(IDC_DM_POSITION_LABEL)->IsWindowVisible());

    // The direction row takes one pixel more.
    pane->BindEditor(&rotaryEditor);
    // The direction at 21 pushes the velocity to 21 + 22 = 43. From there on the step is 21 again:
    // 64, 85, 106.
    EXPECT_EQ(ShownInputs(pane), (Stack{{IDC_DM_POSITION, 0},
                                        {IDC_DM_DIRECTION, 21},
                                        {IDC_DM_VELOCITY, 43},
                                        {IDC_DM_ACCEL, 64},
                                        {IDC_DM_DECEL, 85},
                                        {IDC_DM_DWELL, 106}}));
    // Each entry carries its enumeration value as item data. The check goes by that value, 1 for a
    // new rotary index, and not by the place in the list.
    CComboBox* direction = pane->GetDlgItemAs<CComboBox>(IDC_DM_DIRECTION);
    ASSERT_EQ(direction->GetCount(), 4);
    EXPECT_EQ(direction->GetItemData(direction->GetCurSel()), 1u);

    pane->BindEditor(&jogEditor);
    // The same pane is bound again, so the rows left by the rotary index must go and the velocity
    // must move back up to the top.
    EXPECT_EQ(ShownInputs(pane), (Stack{{IDC_DM_VELOCITY, 0}, {IDC_DM_ACCEL, 21}, {IDC_DM_DECEL, 42}}));

    pane->BindEditor(nullptr);
    EXPECT_FALSE(pane->IsWindowVisible());
}

TEST_F(MoveEditPanesTest, EmptiedEditsSetZeroAndRefusedValuesKeepTheField)
{
    qvx_drive::AbsoluteIndex index(1);
    ASSERT_TRUE(index.SetDwell(1.5));
    ASSERT_TRUE(index.SetVelocity(100.0));
    kv_ii::AbsoluteIndexEditor editor(&index, &context);
    CDynMoveEditPane* pane = MakePane<CDynMoveEditPane>();
    pane->BindEditor(&editor);
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_DWELL), "1.5");
    // Filling the edits while binding must not count as a change by the user.
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(context.cache.IsModified());

    // 70 s lies above the limit of 65.535 s. The move keeps its 1.5, the edit goes back to it, and
    // the cache stays unmarked.
    Enter(pane, IDC_DM_DWELL, "70");
    const CWnd::BalloonTip& balloon = pane->GetDlgItem(IDC_DM_DWELL)->GetBalloonTip();
    EXPECT_TRUE(balloon.visible);
    EXPECT_EQ(balloon.title, "Input Error");
    EXPECT_EQ(balloon.text, "Dwell must be between 0 and 65.535000 s.");
    EXPECT_EQ(index.GetDwell(), 1.5);
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_DWELL), "1.5");
    EXPECT_FALSE(context.cache.IsModified());
    pane->GetDlgItem(IDC_DM_DWELL)->HideBalloonTip();

    // A position other than zero is entered first, so that the zero from the emptied edit is a
    // real change.
    Enter(pane, IDC_DM_POSITION, "1234");
    EXPECT_EQ(index.GetPosition(), 1234.0);
    Enter(pane, IDC_DM_POSITION, "");
    EXPECT_EQ(index.GetPosition(), 0.0);
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_POSITION), "0");
    EXPECT_TRUE(context.cache.IsModified());
}

TEST_F(MoveEditPanesTest, TheWindowStatusFollowsStartEqualToEnd)
{
    qvx_drive::RegistrationIndex index(1);
    index.SetSearchDistance(1000.0);
    // Status 0 is an enabled window. From 100 to 500 it lies inside the search distance of 1000.
    index.SetWindowStatus(0);
    ASSERT_TRUE(index.SetWindowEnd(500.0));
    ASSERT_TRUE(index.SetWindowStart(100.0));
    kv_ii::RegistrationIndexEditor editor(&index, &context);
    CRegWndwEditPane* pane = MakePane<CRegWndwEditPane>();
    pane->BindEditor(&editor);
    EXPECT_EQ(pane->GetDlgItemText(IDC_RW_START), "100");
    EXPECT_EQ(pane->GetDlgItemText(IDC_RW_END), "500");
    EXPECT_TRUE(pane->GetDlgItem(IDC_RW_CAPTURE)->IsWindowVisible());
    EXPECT_FALSE(editor.IsModified());

    // The end now equals the start at 100, a window without width, and the status turns to 1,
    // disabled.
    Enter(pane, IDC_RW_END, "100");
    EXPECT_EQ(index.GetWindowStatus(), 1u);
    // With the start at 50 and the end at 100 the two differ again, and the status returns to 0
    // without being set by hand.
    Enter(pane, IDC_RW_START, "50");
    EXPECT_EQ(index.GetWindowStatus(), 0u);
    EXPECT_DOUBLE_EQ(index.GetWindowStart(), 50.0);

    // A relative index has no registration window: nothing shows.
    qvx_drive::RelativeIndex relative(2);
    kv_ii::RelativeIndexEditor relativeEditor(&relative, &context);
    pane->BindEditor(&relativeEditor);
    EXPECT_FALSE(pane->GetDlgItem(IDC_RW_START)->IsWindowVisible());
    EXPECT_FALSE(pane->GetDlgItem(IDC_RW_GROUP)->IsWindowVisible());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

TEST_F(MoveEditPanesTest, AChangeReShowsTheOtherPaneOfTheSameMoveOnly)
{
    qvx_drive::AbsoluteIndex index(1);
    ASSERT_TRUE(index.SetVelocity(100.0));
    // A and B are two editors over one move, C belongs to another. A change made through A
    // concerns B but not C.
    kv_ii::AbsoluteIndexEditor editorA(&index, &context);
    kv_ii::AbsoluteIndexEditor editorB(&index, &context);
    qvx_drive::AbsoluteIndex otherIndex(2);
    kv_ii::AbsoluteIndexEditor editorC(&otherIndex, &context);
    CountingDynPane* paneA = MakePane<CountingDynPane>();
    CountingDynPane* paneB = MakePane<CountingDynPane>();
    CountingDynPane* paneC = MakePane<CountingDynPane>();
    paneA->BindEditor(&editorA);
    paneB->BindEditor(&editorB);
    paneC->BindEditor(&editorC);
    // The counts are taken after all three bindings, since those may show values too. What follows
    // is measured from here.
    const int shownA = paneA->shown;
    const int shownB = paneB->shown;
    const int shownC = paneC->shown;

    Enter(paneA, IDC_DM_DWELL, "2.25");
    EXPECT_EQ(index.GetDwell(), 2.25);
    // Exactly one more: B is told once for the one change.
    EXPECT_EQ(paneB->shown, shownB + 1);
    EXPECT_EQ(paneB->GetDlgItemText(IDC_DM_DWELL), "2.25");
    // The pane where the change was made is not filled again, and the one with the other move
    // hears nothing of it.
    EXPECT_EQ(paneA->shown, shownA);
    EXPECT_EQ(paneC->shown, shownC);
    // Showing the values in B never marked its editor.
    EXPECT_FALSE(editorB.IsModified());
    EXPECT_TRUE(editorA.IsModified());
}

}  // namespace
