// The Drive Status pane: item states as a table, the groups and their
// summary images, an unchanged poll that leaves the tree alone, the toolbar's
// view switches, Reset Events and the drive-data user protocol.

#include "MainFrameFixture.h"
#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/shell/Status.h"

namespace shell_test {
namespace {

using qvx_drive::EventActionEntry;
using qvx_drive::EventActionSettings;
using qvx_drive::EventSettings;
using qvx_drive::EventStatusEntry;

// An active event is disabling only with action 1 or 10 and the response flag set; action 7, a
// cleared flag or no action at all leaves it plainly active. A latched event counts only while the
// history is shown. With the history off it gives 0, meaning no item, even when inactive events
// are shown.
TEST(DriveStatusStates, AsATable)
{
    const struct {
        bool active, latched, hasAction;
        int action;
        bool responseFlag, showHistory, showInactive;
        int state;
    } rows[] = {
        {true, false, true, 1, true, true, false, CStatus::kActiveDisabling},
        {true, false, true, 10, true, true, false, CStatus::kActiveDisabling},
        {true, false, true, 1, false, true, false, CStatus::kActive},
        {true, false, true, 7, true, true, false, CStatus::kActive},
        {true, false, false, 0, false, true, false, CStatus::kActive},
        {false, true, true, 1, true, true, false, CStatus::kHistory},
        {false, true, true, 1, true, false, true, 0},
        {false, false, true, 1, true, true, true, CStatus::kInactive},
        {false, false, true, 1, true, true, false, 0},
    };
    for (const auto& r : rows) {
        EventStatusEntry event;
        event.SetActive(r.active);
        event.SetLatched(r.latched);
        EventActionEntry action;
        // Sets the whole mask, so that the row's action is among the allowed ones whichever it is.
        action.SetAllowedActions(0xFFFFFFFFu);
        action.SetAction(r.action);
        action.SetResponseTimeFlag(r.responseFlag);
        EXPECT_EQ(CStatus::EventState(event, r.hasAction ? &action : nullptr, r.showHistory, r.showInactive), r.state)
            << r.active << r.latched << r.action;
    }
}

// Helpers that read the pane's tree as plain data. The groups are the top-level items and the
// events are their children, so a test can compare names, images and order in one step.
class DriveStatusPaneTest : public MainFrameTest {
protected:
    // Looks at the top level only and returns nullptr when no group has that name.
    HTREEITEM Group(CTreeCtrl& tree, const std::string& name)
    {
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == name)
                return item;
        }
        return nullptr;
    }
    static int Image(CTreeCtrl& tree, HTREEITEM item)
    {
        int image = -1;
        int selected = -1;
        tree.GetItemImage(item, image, selected);
        return image;
    }
    // Keeps the tree's order, so comparing the result also checks in which order the events are
    // listed.
    static std::vector<std::pair<std::string, int>> Children(CTreeCtrl& tree, HTREEITEM group)
    {
        std::vector<std::pair<std::string, int>> out;
        for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child))
            out.emplace_back(tree.GetItemText(child), Image(tree, child));
        return out;
    }
    // SendMessage returns after the command has been handled, so the switch can be checked on the
    // next line.
    void Command(CStatus& pane, UINT id) { pane.SendMessage(WM_COMMAND, id, 0); }
};

// One long run over a single pane, in which each stage builds on the one before: the readings stay
// the same while the view switches change, then the polling is suspended, resumed and made to
// fail. Moving a stage changes what the later ones find.
TEST_F(DriveStatusPaneTest, GroupsItemsAndTheToolbarSwitches)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CStatus& pane = frame->GetDriveStatusPane();
    CTreeCtrl& tree = pane.GetTree();
    EXPECT_EQ(tree.GetDlgCtrlID(), 2867);
    std::vector<std::string> groups;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        groups.push_back(tree.GetItemText(item));
        // Before the first reading every group shows the empty image.
        EXPECT_EQ(Image(tree, item), CStatus::ImageOf(CStatus::kEmptyGroup));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Fault", "User", "Software", "Motor", "Feedback", "Command", "Current",
                                                "Velocity", "Position", "Capture", "Home", "Motion Engine", "Jog",
                                                "Shunt Regulator"}));

    EventSettings events;
    EventActionSettings actions;
    // User Positive Limit active with a disabling action, Hall State Error in
    // the history, Over Voltage active without one.
    events.GetEntry(3)->SetActive(true);
    actions.GetEntry(3)->SetAllowedActions(0xFFFFFFFFu);
    actions.GetEntry(3)->SetAction(1);
    // Action 1 with the response flag is what makes the event disabling, as in the table above.
    actions.GetEntry(3)->SetResponseTimeFlag(true);
    events.GetEntry(50)->SetLatched(true);
    events.GetEntry(69)->SetActive(true);
    pane.Show(events, actions);
    HTREEITEM fault = Group(tree, "Fault");
    HTREEITEM user = Group(tree, "User");
    ASSERT_NE(fault, nullptr);
    ASSERT_NE(user, nullptr);
    // The image numbers follow the state: 1 for active and disabling, 2 for active, 3 for history.
    // Over Voltage is entry 69 and Hall State Error entry 50, yet the former is listed first, so
    // the children do not stand in entry order.
    EXPECT_EQ(Children(tree, user), (std::vector<std::pair<std::string, int>>{{"User Positive Limit", 1}}));
    EXPECT_EQ(Children(tree, fault),
              (std::vector<std::pair<std::string, int>>{{"Over Voltage", 2}, {"Hall State Error", 3}}));
    EXPECT_EQ(Image(tree, user), CStatus::ImageOf(CStatus::kActiveDisabling));
    // Fault holds an active and a history event, and its summary shows the active one.
    EXPECT_EQ(Image(tree, fault), CStatus::ImageOf(CStatus::kActive));
    EXPECT_EQ(Image(tree, Group(tree, "Motor")), CStatus::ImageOf(CStatus::kEmptyGroup));

    // Unchanged readings leave the tree and its selection alone.
    HTREEITEM selected = tree.GetChildItem(fault);
    tree.SelectItem(selected);
    pane.Show(events, actions);
    EXPECT_EQ(tree.GetSelectedItem(), selected);
    // The item handle is compared as well as the selection, so the very same item must still be
    // the group's first child.
    EXPECT_EQ(tree.GetChildItem(fault), selected);

    // Show Inactive lists every other event of the group; with Show History
    // off the history event has no item even then.
    Command(pane, 1092);
    EXPECT_TRUE(pane.IsShowInactive());
    pane.Show(events, actions);
    // The active limit plus the four other events of the group.
    EXPECT_EQ(Children(tree, user).size(), 5u);
    Command(pane, 1095);
    EXPECT_FALSE(pane.IsShowHistory());
    pane.Show(events, actions);
    bool hall = false;
    for (const auto& [text, image] : Children(tree, fault))
        hall = hall || text == "Hall State Error";
    EXPECT_FALSE(hall);
    // Over Voltage and ten inactive events; Hall State Error is the one left out.
    EXPECT_EQ(Children(tree, fault).size(), 11u);

    // Collapse All, then Expand All at the next showing.
    Command(pane, 1082);
    pane.Show(events, actions);
    EXPECT_FALSE(tree.GetItemState(fault, TVIS_EXPANDED) & TVIS_EXPANDED);
    Command(pane, 1078);
    pane.Show(events, actions);
    EXPECT_TRUE(tree.GetItemState(fault, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Collapse on a group whose children have none expanded collapses it.
    tree.SelectItem(fault);
    // Unlike Collapse All and Expand All above, these two commands are checked without another
    // showing. They act on the selected group.
    Command(pane, 1073);
    EXPECT_FALSE(tree.GetItemState(fault, TVIS_EXPANDED) & TVIS_EXPANDED);
    Command(pane, 1069);
    EXPECT_TRUE(tree.GetItemState(fault, TVIS_EXPANDED) & TVIS_EXPANDED);

    // Suspension empties the groups; resumption online polls again.
    pane.SuspendDriveData();
    EXPECT_FALSE(pane.IsPolling());
    // The group items themselves stay in the tree, so the handle taken earlier can still be used;
    // only the children go.
    EXPECT_EQ(tree.GetChildItem(fault), nullptr);
    EXPECT_EQ(Image(tree, fault), CStatus::ImageOf(CStatus::kEmptyGroup));
    pane.ResumeDriveData(true);
    EXPECT_TRUE(pane.IsPolling());

    // A failing poll is reported once per run of failures; polling goes on.
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    // (The frame's own polls are stopped; its reporter shows a box.)
    frame->SuspendDriveData();
    // Boxes are counted from here, since earlier stages may have shown some.
    const size_t shown = boxes->ShownBoxes().size();
    fake->Fail("GetConnectionStatus", E_FAIL);
    // Three periods of failing polls must add one box, not three.
    clock->Advance(CStatus::kPollPeriod * 3);
    EXPECT_EQ(boxes->ShownBoxes().size(), shown + 1);
    EXPECT_TRUE(pane.IsPolling());
    // One good poll ends the run of failures, so the next failing one is reported again and the
    // count rises to two.
    fake->RestoreDefaults();
    clock->Advance(CStatus::kPollPeriod);
    fake->Fail("GetConnectionStatus", E_FAIL);
    clock->Advance(CStatus::kPollPeriod);
    EXPECT_EQ(boxes->ShownBoxes().size(), shown + 2);
    fake->RestoreDefaults();
    pane.SuspendDriveData();
    app->ExitInstance();
}

// Checks first when the command is enabled, then what it does: the drive's events are copied into
// the edited model, each latch is cleared there, and the server is called.
TEST_F(DriveStatusPaneTest, ResetEventsClearsTheHistoryAndIsEnabledOnlyWithExclusiveAccess)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CStatus& pane = frame->GetDriveStatusPane();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);

    // Level 0 is the one with exclusive access. The loop ends on level 1, which is why the level
    // is set back before the command is sent.
    for (int level : {0, 1}) {
        app->SetAccessLevel(level);
        RecordingCmdUI ui;
        ui.m_nID = 1086;
        ui.DoUpdate(&pane, TRUE);
        EXPECT_EQ(ui.enabled, std::optional<bool>(level == 0)) << level;
    }
    app->SetAccessLevel(0);
    qvx_drive::DriveModel* values = app->GetDriveValuesModel();
    qvx_drive::DriveModel* edited = app->GetEditedModel();
    ASSERT_NE(values, nullptr);
    ASSERT_NE(edited, nullptr);
    EventSettings& drive = values->GetMonitoring().GetEvents();
    // Entry 60 marks the copy. The cleared latches alone would not prove it, since they look the
    // same in a model that was never filled.
    drive.GetEntry(60)->SetActive(true);
    // Latches entries 0, 3, 6 and so on. Entry 60 is among them, so it must arrive still active
    // but no longer latched.
    for (int i = 0; i < EventSettings::kEventCount; ++i)
        drive.GetEntry(i)->SetLatched(i % 3 == 0);
    // The calls made during start-up are dropped, so any call found below comes from the command.
    // Which calls they are is not checked.
    fake->ClearCalls();
    pane.SendMessage(WM_COMMAND, 1086, 0);
    const EventSettings& written = edited->GetMonitoring().GetEvents();
    EXPECT_TRUE(written.GetEntry(60)->GetActive()) << "the drive's values were copied";
    for (int i = 0; i < EventSettings::kEventCount; ++i)
        EXPECT_FALSE(written.GetEntry(i)->GetLatched()) << i;
    EXPECT_FALSE(fake->Calls().empty()) << "the motion sequence stop and the events went to the server";
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
