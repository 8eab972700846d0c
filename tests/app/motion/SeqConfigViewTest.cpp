// The sequence editor offscreen in a main frame: a motion cache the test
// fills, the used words of the program image scripted, scripted message
// boxes; controls found by id.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "MotionPanelFixture.h"
#include "app/framework/controls/OwnerDrawButton.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CaptureInput.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/GenericDevice.h"
#include "app/model/PDIO.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/SequenceArea.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/SeqConfigView.h"
#include "app/motion/StepEditPanes.h"
#include "app/resources/MotionResources.h"
#include "app/resources/SeqConfigResources.h"
#include "app/resources/StepResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/VirtualKeys.h"

namespace motion_test {
namespace {

using namespace kv_resources;

// This one number ties the string entry, the document template and rig.Open together. The three
// must agree, or the template is not the one that Open asks for.
constexpr UINT kSequencingId = 138;
constexpr StringEntry kStrings[] = {{kSequencingId, "\nSequencing"}};

// Palette entries as (group, kind, selector, entry).
constexpr uint32_t kHome = 32;
// The codes without a selector or entry come out as kind * 32 + group. 225 is 7 * 32 + 1 and 452
// is 14 * 32 + 4, and 7 and 14 are the kinds the reload test passes to CreateSequenceStep for an
// End and a timed wait. A change in this packing has to reach these constants and the list in the
// palette test together.
constexpr uint32_t kIndex = 64;
constexpr uint32_t kStart = 193;
constexpr uint32_t kEnd = 225;
constexpr uint32_t kLabel = 289;
constexpr uint32_t kJump = 321;
constexpr uint32_t kWaitTime = 452;
constexpr uint32_t kSetOutput = 6914;

// Turns the frame fixture into a plain member. The test class already derives from PanelFixture,
// so the frame's set-up and tear-down are called by hand through Start and Stop, in an order the
// test class chooses. The empty TestBody is needed because gtest declares it pure virtual, and
// without it no object of this type could be created.
class FrameRig : public frame_test::FrameTest {
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using FrameTest::Open;
    using FrameTest::Pump;
    frame_test::TestApp& App() { return *app; }
    ScriptedMessageBox& Boxes() { return *boxes; }
};

// Stands in for the services the view gets from its shell. It hands out the test's cache through
// the context, and its results are plain fields that a test sets before it acts. It must stay
// installed and alive for as long as a view is open.
class ViewServices : public IMotionViewServices {
public:
    kv_drive::MotionProgramSource* GetMotionProgramSource() override { return source; }
    bool StoreMotionProgram() override
    {
        ++programStores;
        return programOk;
    }
    bool StoreStorageArea() override
    {
        // Counts the call before it gives the scripted result, so a refused store counts as well.
        // That lets the apply test tell a store that failed from one that was not tried.
        ++storageStores;
        return storageOk;
    }
    int GetRequestedIndex() override { return 0; }
    kv_ii::IMoveEditorContext* GetMoveEditorContext() override { return &context; }
    // Only area 1, the one that holds the sequences, reports used words; other areas give 0. The
    // percentage in the view and its head room are therefore set by usedWords alone.
    int GetAreaWords(int area, int) override { return area == 1 ? usedWords : 0; }

    FakeContext context;
    // Null by default, so most tests run with no holder to compete with. A test that sets it to a
    // local object must set it back to null before that object goes, since the view is closed
    // later, in TearDown.
    kv_drive::MotionProgramSource* source = nullptr;
    int usedWords = 0;
    int programStores = 0;
    int storageStores = 0;
    bool programOk = true;
    bool storageOk = true;
};

// Joins three parts: the fake drive and timers of PanelFixture, the main frame in `rig`, and the
// scripted services in `views`. A test usually opens the view, changes the cache through it or
// directly, sets the engine's parameters, calls Tick and then compares the list, the cache and the
// message boxes.
class SeqConfigViewTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        rig.Start();
        CResourceTable::Instance().AddStrings(kStrings);
        using frame_test::TestChildFrame;
        using frame_test::TestDoc;
        // The strings for this id are added just before, so the id already has its text when the
        // template is built with it.
        rig.App().AddDocTemplate(new CMultiDocTemplate(kSequencingId, RUNTIME_CLASS(TestDoc),
                                                       RUNTIME_CLASS(TestChildFrame), RUNTIME_CLASS(CSeqConfigView)));
        // The services go in before a test can open a view. The previous pointer is kept because
        // the setting is global and has to be put back for whatever runs next in the process.
        m_previousViews = SetMotionViewServices(&views);
        // Leaves ample room, as usedWords is 0. With a capacity of 0 the view refuses additions,
        // as a row of the storage test shows, and every test that drops palette entries would fail
        // at its first drop.
        Cache().SetAreaCapacity(1024);
    }
    void TearDown() override
    {
        // The frame goes down first, with the services still installed, because views left open by
        // a test close there and may still ask for them. The base fixture with its timers and
        // adapter goes last, the reverse of SetUp.
        rig.Stop();
        SetMotionViewServices(m_previousViews);
        PanelFixture::TearDown();
    }
    qvx_drive::MotionCache& Cache() { return views.context.cache; }
    // Area 1 holds the sequences. Area 0 is the index table, where sequence n holds the move of
    // index n, so tests that need an index go through Cache() directly.
    qvx_drive::Sequence* Seq(int number) { return Cache().GetSequence(1, number); }
    // Opens the view as the shell does, on the sequence.
    CSeqConfigView* Open(int sequence = 0, bool firstTick = true)
    {
        CDocument* doc = rig.Open(kSequencingId);
        auto* view = doc != nullptr ? dynamic_cast<CSeqConfigView*>(doc->GetFirstView()) : nullptr;
        // The sequence is asked for before the messages are pumped and before the first timer
        // tick, so the request meets a view that has not yet seen the engine.
        if (view != nullptr)
            static_cast<ISequenceSelectingView*>(view)->SelectSequence(sequence);
        rig.Pump();
        // Without the first tick the run state stays 0. Only the rows of the run-state table that
        // start from 0 need this; the other tests rely on an idle view, since only that one can be
        // edited.
        if (!firstTick)
            return view;
        // The first tick of timer 275 finds the engine ready: the view is idle.
        EngineAt(1);
        Tick();
        return view;
    }
    void Tick()
    {
        // Moves the scripted timer on by exactly one period, then pumps so that messages posted by
        // the timer's handler are dealt with before the test looks at the view. No real time
        // passes.
        timers->Advance(CSeqConfigView::kPeriod);
        rig.Pump();
    }
    // The engine at `status`, executing `sequence` at `step` (no program
    // position for -1).
    void EngineRunning(int status, int sequence, int step)
    {
        // The program word carries 1 in its high byte and the sequence in its low byte, and the
        // position word carries the step in its high byte and 1 in its low byte. Sequence 3 at
        // step 2 gives 0x0103 and 0x0201. A negative argument makes its word 0, so sequence 0
        // (0x0100) stays distinct from no sequence at all.
        adapter.params.Define(0x6F0000, sequence < 0 ? 0 : 0x0100 | sequence);
        adapter.params.Define(0x6F0001, step < 0 ? 0 : step << 8 | 1);
        // The statuses used by the tests are 1 for ready, 2 for executing, 12 and 13 for paused, 4
        // for a bad program and 5 for a fault. Nothing reaches the view's run state until the next
        // Tick.
        EngineAt(status);
    }
    static CListCtrl& List(CSeqConfigView* view) { return *view->GetDlgItemAs<CListCtrl>(IDC_SEQ_STEPS); }
    // Reads the texts from the list control, not from the cache, so a comparison also proves that
    // the view refreshed the list. Column 0 is the step's name, 1 its position counted from 1, and
    // 2 its comment.
    static std::vector<std::string> Column(CSeqConfigView* view, int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List(view).GetItemCount(); ++i)
            texts.push_back(List(view).GetItemText(i, column));
        return texts;
    }
    // The search starts after -1, so item 0 is included, and the result is -1 when nothing is
    // selected. This is the control's own state; GetSelectedStep is the view's answer, and several
    // tests check both.
    static int Selected(CSeqConfigView* view) { return List(view).GetNextItem(-1, LVNI_SELECTED); }
    static bool Enabled(CWnd* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void Click(CWnd* view, int id)
    {
        CWnd* button = view->GetDlgItem(id);
        // Sends the notification a pressed button would send, straight to the view, and returns
        // when it has been handled. The button is not itself pressed, so its enabled state plays
        // no part here; use Enabled to check that.
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    // Appends `count` wait-for-time steps by hand.
    void Fill(int number, int count)
    {
        // Appends to the cache behind the view's back: the add limit is not applied and the list
        // is not refreshed. Callers follow it with OnSequenceSelected so that the view takes up
        // the new count.
        for (int i = 0; i < count; ++i)
            Seq(number)->AppendStep(qvx_drive::CreateSequenceStep(1, 14));
    }
    // Gives the text of the latest box, or an empty string when there has been none. An older
    // message stays the latest until another box appears, so tests that expect a new one also
    // compare the number of boxes before and after.
    std::string Message() { return rig.Boxes().ShownBoxes().empty() ? "" : rig.Boxes().ShownBoxes().back().text; }

    FrameRig rig;
    ViewServices views;

private:
    IMotionViewServices* m_previousViews = nullptr;
};

TEST_F(SeqConfigViewTest, AFreshCacheListsSixteenSequencesAndThePaletteCarriesItsCodes)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    ASSERT_EQ(combo->GetCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(combo->GetLBText(i), "Sequence " + std::to_string(i));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(List(view).GetItemCount(), 0);
    EXPECT_EQ(view->GetSelectedStep(), -1);

    auto& tree = *view->GetDlgItemAs<CTreeCtrl>(IDC_SEQ_PALETTE);
    std::vector<std::string> groups;
    std::vector<uint32_t> codes;
    std::vector<std::string> leaves;
    // Walks the two levels of the tree, groups and their leaves, and flattens the leaves into one
    // order. codes[i] and leaves[i] belong to the same leaf, so "Input" at 7 is the entry with
    // code 2563. The checks fix the order of the leaves but not which group each one hangs under.
    for (HTREEITEM group = tree.GetRootItem(); group != nullptr; group = tree.GetNextSiblingItem(group)) {
        groups.push_back(tree.GetItemText(group));
        for (HTREEITEM leaf = tree.GetChildItem(group); leaf != nullptr; leaf = tree.GetNextSiblingItem(leaf)) {
            codes.push_back(static_cast<uint32_t>(tree.GetItemData(leaf)));
            leaves.push_back(tree.GetItemText(leaf));
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Motion", "Sequence", "If/Then", "Wait For", "Set/Clear"}));
    EXPECT_EQ(codes, (std::vector<uint32_t>{32, 64, 193, 225, 289, 321, 51715, 2563, 23043, 51588, 2436, 35204, 452,
                                            420, 6914, 23298}));
    EXPECT_EQ(leaves.front(), "Home");
    EXPECT_EQ(leaves[7], "Input");
    EXPECT_EQ(leaves[11], "User Bit");
}

TEST_F(SeqConfigViewTest, StorageUsedAndTheAddLimitFollowCapacityUsedWordsAndStepCount)
{
    struct Case {
        int capacity;
        int used;
        int steps;
        std::string shown;
        bool canAdd;
    };
    // The percentage is used / capacity rounded to the nearest whole: 1008 / 1024 is 98.4 and 1007
    // / 1024 is 98.3, so both show 98%. An addition needs more than 16 free words: 1024 - 1008 =
    // 16 is refused and 1024 - 1007 = 17 is allowed. The row with no capacity also guards against
    // a division by zero. The last two rows have free words in plenty and meet the step limit
    // instead.
    const Case cases[] = {
        {8, 1, 0, "13%", false},        // 12.5 taken half up; no head room
        {1024, 1008, 0, "98%", false},  // exactly 16 words of head room
        {1024, 1007, 0, "98%", true},   //
        {0, 0, 0, "0%", false},         // a cache whose header was never read
        {4096, 0, 249, "0%", true},     // one more step
        {4096, 0, 250, "0%", false},    // the palette refuses at 250
    };
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        // Packs the row into one number for the failure output, such as 10241008 for capacity 1024
        // and 1008 used. The two rows with 4096 give the same number, so there the failing values
        // tell them apart.
        SCOPED_TRACE(c.capacity * 10000 + c.used);
        Cache().SetAreaCapacity(static_cast<uint16_t>(c.capacity));
        views.usedWords = c.used;
        Cache().GetArea(1)->GetSequence(3);
        // Each row starts from an empty sequence, because the row before may have left steps,
        // including the one it dropped itself.
        while (Seq(3)->GetStepCount() > 0)
            Seq(3)->RemoveStep(0);
        Fill(3, c.steps);
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(3);
        // The capacity, the used words and the steps were all changed without the view, so it is
        // made to read them again before its limit and its percentage are compared.
        view->OnSequenceSelected();
        EXPECT_EQ(view->GetDlgItemText(IDC_SEQ_USED), c.shown);
        EXPECT_EQ(view->CanAddStep(), c.canAdd);
        // The drop must agree with what CanAddStep promised, and the count in the cache proves
        // that a refused drop added nothing: 249 steps become 250, while 250 stay 250.
        EXPECT_EQ(view->DropPaletteEntry(kEnd, -1), c.canAdd);
        EXPECT_EQ(Seq(3)->GetStepCount(), c.steps + (c.canAdd ? 1 : 0));
    }
}

TEST_F(SeqConfigViewTest, DropsInsertBeforeTheItemOrAppendAndSelectTheNewStep)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    // An item of -1 appends. The next drop names item 0 and lands before it, so Home, though added
    // second, comes first in the list.
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    ASSERT_TRUE(view->DropPaletteEntry(kHome, 0));
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Home", "End"}));
    EXPECT_EQ(Column(view, 1), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Selected(view), 0);
    // Below the items: appended and selected.
    ASSERT_TRUE(view->DropPaletteEntry(kWaitTime, 7));
    // Item 7 does not exist in a list of two, and the entry is appended as the third step instead
    // of being refused.
    EXPECT_EQ(Seq(0)->GetStepCount(), 3);
    EXPECT_EQ(Selected(view), 2);
    EXPECT_EQ(view->GetSelectedStep(), 2);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(Cache().IsModified());

    // An index step refers to index 0, created in the index table once.
    ASSERT_TRUE(view->DropPaletteEntry(kIndex, -1));
    ASSERT_EQ(Cache().GetSequence(0, 0)->GetStepCount(), 1);
    auto* owner = dynamic_cast<qvx_drive::MoveStep*>(Cache().GetSequence(0, 0)->GetStep(0));
    auto* added = dynamic_cast<qvx_drive::MoveStep*>(Seq(0)->GetStep(3));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(added, nullptr);
    // Both steps hold the same move object. The step in the index table owns it and the one in the
    // sequence only refers to it, so an edit of the index shows in each step that uses it, and
    // removing such a step must not free the move.
    EXPECT_EQ(added->GetMove(), owner->GetMove());
    EXPECT_FALSE(added->OwnsMove());
    EXPECT_EQ(List(view).GetItemText(3, 0), "Absolute (Index 0)");
    // The move step shows the index edit pane on index 0.
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    EXPECT_EQ(view->GetIndexDialog()->GetSelectedSlot(), 0);
    // The index dialog and the step pane exclude each other here: a move step brings up the
    // dialog, and no action pane exists beside it.
    EXPECT_EQ(view->GetStepPane(), nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kIndex, -1));
    EXPECT_EQ(Cache().GetSequence(0, 0)->GetStepCount(), 1);

    // A document update gives the index pane the present unit labels.
    CDynMoveEditPane* movePane = view->GetIndexDialog()->GetMovePane();
    ASSERT_NE(movePane, nullptr);
    CUserUnitsTranslation units;
    // `units` is a local object behind a global pointer, so the old pointer has to be restored
    // before the test returns. No ASSERT stands between the two calls, because a failing one would
    // return early and leave the global pointing at a dead object.
    CUserUnitsTranslation* previousUnits = SetUserUnitsTranslation(&units);
    const std::string position = units.GetPositionUnitLabel();
    // Puts in a text that the update must overwrite; otherwise a label that was already right
    // would pass without any update. The last check of this group makes sure that the true label
    // is not the same word.
    movePane->SetDlgItemText(IDC_DM_POSITION_UNIT, "stale");
    view->OnUpdate(nullptr, 0, nullptr);
    SetUserUnitsTranslation(previousUnits);
    EXPECT_EQ(movePane->GetDlgItemText(IDC_DM_POSITION_UNIT), position);
    EXPECT_NE(position, "stale");

    // Deleting a move step leaves the index it refers to.
    view->DeleteSelectedStep();
    // The step deleted was the selected one, at position 4, the second index step. `added` is at
    // position 3 and still exists, which the comparison of the two moves below depends on.
    EXPECT_EQ(Seq(0)->GetStepCount(), 4);
    ASSERT_EQ(Cache().GetSequence(0, 0)->GetStepCount(), 1);
    EXPECT_EQ(owner->GetMove(), added->GetMove());
}

TEST_F(SeqConfigViewTest, MovingStepsStopsAtTheEndsWithTheirButtonsOff)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kHome, kWaitTime, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    // The last is selected: down is off and does nothing.
    EXPECT_FALSE(Enabled(view, IDC_SEQ_DOWN));
    EXPECT_TRUE(Enabled(view, IDC_SEQ_UP));
    // Called directly, past the disabled button, to show that the method itself checks for the end
    // of the list.
    view->MoveSelectedStepDown();
    EXPECT_EQ(Column(view, 0).back(), "End");
    // The selection travels with the step and does not stay on the row. End starts at 2, goes to 1
    // and then 0 by two clicks, and the two clicks on Down later bring it back to 2.
    Click(view, IDC_SEQ_UP);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Home", "End", "Wait For Time"}));
    EXPECT_EQ(Selected(view), 1);
    Click(view, IDC_SEQ_UP);
    EXPECT_EQ(Selected(view), 0);
    EXPECT_FALSE(Enabled(view, IDC_SEQ_UP));
    view->MoveSelectedStepUp();
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"End", "Home", "Wait For Time"}));
    Click(view, IDC_SEQ_DOWN);
    Click(view, IDC_SEQ_DOWN);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Home", "Wait For Time", "End"}));
    EXPECT_EQ(Selected(view), 2);
}

TEST_F(SeqConfigViewTest, ADeleteIsRefusedForAReferencedSequenceOrStep)
{
    // Sequence 2 starts sequence 1, whose only step is an End.
    CSeqConfigView* view = Open(1);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(2);
    ASSERT_TRUE(view->DropPaletteEntry(kStart, -1));
    // A step in a sequence is an ActionStep around an action, and the target lives in the action.
    // The inner cast is unchecked because the drop just made this step; the outer one is checked
    // by the assertion that follows.
    auto* start =
        dynamic_cast<qvx_drive::SeqStart*>(static_cast<qvx_drive::ActionStep*>(Seq(2)->GetStep(0))->GetAction());
    ASSERT_NE(start, nullptr);
    // The reference is made in the model directly, so no edit pane takes part. The refusal below
    // must therefore come from a look through the cache at the time of the delete.
    start->SetTarget(Seq(1));

    static_cast<ISequenceSelectingView*>(view)->SelectSequence(1);
    // Deleting this step would leave sequence 1 empty, and it is the whole sequence that sequence
    // 2 refers to. Hence the message speaks of clearing the sequence, unlike the one for the label
    // below, where the step itself is the target.
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(view->GetSelectedStep(), 0);
    Click(view, IDC_SEQ_DELETE);
    EXPECT_EQ(Message(), "Cannot clear this sequence, which is referenced\nby a Start, Wait or Test.");
    EXPECT_EQ(Seq(1)->GetStepCount(), 1);

    // A label a jump refers to.
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(4);
    ASSERT_TRUE(view->DropPaletteEntry(kLabel, -1));
    ASSERT_TRUE(view->DropPaletteEntry(kJump, -1));
    auto* jump =
        dynamic_cast<qvx_drive::StepJump*>(static_cast<qvx_drive::ActionStep*>(Seq(4)->GetStep(1))->GetAction());
    ASSERT_NE(jump, nullptr);
    jump->SetTarget(Seq(4)->GetStep(0));
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // One message is already on record from the first refusal, so only the growth of the count
    // shows that this delete raised its own.
    const std::size_t shown = rig.Boxes().ShownBoxes().size();
    view->DeleteSelectedStep();
    ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
    EXPECT_EQ(Message(), "Cannot delete this step, which is referenced\nby a Jump, Start, Wait or Test.");
    EXPECT_EQ(Seq(4)->GetStepCount(), 2);

    // The only step of an unreferenced sequence: an empty list, nothing selected.
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(5);
    ASSERT_TRUE(view->DropPaletteEntry(kSetOutput, -1));
    view->DeleteSelectedStep();
    EXPECT_EQ(Seq(5)->GetStepCount(), 0);
    EXPECT_EQ(List(view).GetItemCount(), 0);
    EXPECT_EQ(view->GetSelectedStep(), -1);
    EXPECT_EQ(view->GetStepPane(), nullptr);
}

TEST_F(SeqConfigViewTest, ASelectedStepIsEditedThroughItsPaneAndTheListFollows)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    ASSERT_TRUE(view->DropPaletteEntry(kWaitTime, -1));
    // Here the new item is selected before the old one is let go, and further down it is done the
    // other way round. The view has to settle on the item that remains selected in both orders.
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    List(view).SetItemState(1, 0, LVIS_SELECTED);
    ASSERT_EQ(view->GetSelectedStep(), 0);
    CActionEditPane* pane = view->GetStepPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsWindowVisible());
    pane->SetDlgItemText(IDC_STEP_COMMENT, "finish");
    // The pane takes the typed comment over when the field loses the focus. The handler is called
    // directly, as setting the text alone moves no focus. The comment must then reach the action
    // in the cache and also column 2 of the list.
    pane->OnKillFocusComment();
    auto* end = static_cast<qvx_drive::ActionStep*>(Seq(0)->GetStep(0))->GetAction();
    EXPECT_EQ(end->GetComment(), "finish");
    EXPECT_EQ(List(view).GetItemText(0, 2), "finish");

    // Another step replaces the pane with its own kind's (the old pane is
    // freed, so its address says nothing: the template does).
    const UINT endTemplate = pane->GetTemplateID();
    List(view).SetItemState(0, 0, LVIS_SELECTED);
    List(view).SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(view->GetSelectedStep(), 1);
    ASSERT_NE(view->GetStepPane(), nullptr);
    EXPECT_NE(view->GetStepPane()->GetTemplateID(), endTemplate);
    EXPECT_TRUE(view->GetStepPane()->IsWindowVisible());
}

TEST_F(SeqConfigViewTest, ANameReachesTheSequenceAndItsEntry)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(6);
    view->SetDlgItemText(IDC_SEQ_NAME, "Fill");
    view->OnNameKillFocus();
    EXPECT_EQ(Seq(6)->GetName(), "Fill");
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID);
    // A Win32 combo box has no message for changing an entry's text, so an entry is usually
    // deleted and inserted again, which drops the selection. The check of GetCurSel catches a view
    // that renames the entry but loses its place.
    EXPECT_EQ(combo->GetLBText(6), "Fill");
    EXPECT_EQ(combo->GetCurSel(), 6);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(SeqConfigViewTest, ApplyWritesTheProgramThenTheTextsAndShowsOneMessage)
{
    struct Case {
        bool programOk;
        bool storageOk;
        std::string message;
    };
    // The program is stored first, and a failure there ends the apply, so the texts are not tried.
    // If only the texts fail, the sequences are already in the drive, which is why that message
    // adds its note. Either failure leaves the view modified so that the user can apply again.
    const Case cases[] = {
        {false, true, "Could not save sequences."},
        {true, false, "Could not save display-only data.\nNote: Sequences will execute!"},
        {true, true, ""},
    };
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        views.programOk = c.programOk;
        views.storageOk = c.storageOk;
        const std::size_t shown = rig.Boxes().ShownBoxes().size();
        const int storageStores = views.storageStores;
        // Marks the view as modified at the start of every row, so that the IsModified checks
        // below say something about this apply and not about the row before.
        view->SetApplyState(true, 0);
        view->OnApply();
        if (c.message.empty()) {
            EXPECT_EQ(rig.Boxes().ShownBoxes().size(), shown);
            EXPECT_FALSE(view->IsModified());
        } else {
            ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
            EXPECT_EQ(Message(), c.message);
            EXPECT_TRUE(view->IsModified());
        }
        // The counter runs on through all rows, so it is compared with its value before the apply:
        // the first row adds 0, the other two add 1 each.
        EXPECT_EQ(views.storageStores, storageStores + (c.programOk ? 1 : 0));
    }
}

TEST_F(SeqConfigViewTest, TheRunStateFollowsTheEngineAndTheExecutingStepIsShown)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(3);
    for (uint32_t code : {kHome, kHome, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    // Goes back to sequence 0, so that when the view later shows sequence 3 the change can only
    // come from following the engine.
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
    ASSERT_EQ(view->GetRunState(), 2);
    // An engine started by someone else leaves an idle view idle.
    EngineRunning(2, 3, 2);
    Tick();
    EXPECT_EQ(view->GetRunState(), 2);

    // Run: the drive executes sequence 3 at step 2; the view shows it and
    // marks the third step; editing stops.
    EngineRunning(1, -1, -1);
    view->OnRun();
    EXPECT_EQ(view->GetRunState(), 3);
    EngineRunning(2, 3, 2);
    Tick();
    EXPECT_EQ(view->GetRunState(), 4);
    EXPECT_EQ(view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID)->GetCurSel(), 3);
    ASSERT_EQ(List(view).GetItemCount(), 3);
    // The image in column 0 tells the state of a row: 3 marks the executing step, 2 a breakpoint,
    // 1 an incomplete step and 0 none of these. The mark has to leave the old row when the engine
    // moves on, which is why two rows are checked each time.
    EXPECT_EQ(List(view).GetItemImage(2, 0), 3);
    EXPECT_EQ(List(view).GetItemImage(1, 0), 0);
    EXPECT_FALSE(view->CanAddStep());
    const std::size_t shown = rig.Boxes().ShownBoxes().size();
    // The check for valid data also shows the message that explains the refusal, so each call that
    // fails adds a box.
    EXPECT_FALSE(view->IsDataValid());
    ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
    EXPECT_EQ(Message(), "Cannot apply changes while the Motion Engine is executing.");

    // It moves on to step 1, then pauses there; Stop asks for idle, which
    // the next tick with the engine ready gives.
    EngineRunning(2, 3, 1);
    Tick();
    EXPECT_EQ(List(view).GetItemImage(1, 0), 3);
    EXPECT_EQ(List(view).GetItemImage(2, 0), 0);
    EngineRunning(13, 3, 1);
    Tick();
    EXPECT_EQ(view->GetRunState(), 5);
    view->OnStop();
    EXPECT_EQ(view->GetRunState(), 1);
    // The pause still seen after Stop, with no step active: no step is sent.
    EngineRunning(13, 3, -1);
    // Remembers the journal's length so that only commands sent after this point are compared. The
    // view could take a pause for one it has to follow up with a step, which would work against
    // the Stop just asked for.
    const std::size_t mark = adapter.journal.size();
    Tick();
    EXPECT_EQ(view->GetRunState(), 1);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{});
    EngineRunning(1, -1, -1);
    Tick();
    EXPECT_EQ(view->GetRunState(), 2);
    EXPECT_TRUE(view->CanAddStep());
    EXPECT_EQ(List(view).GetItemImage(1, 0), 0);

    // A fault: idle, but no apply.
    EngineAt(5);
    // A fault ends the following just as a ready engine does, so the run state is 2 in both cases.
    // Whether changes may be applied therefore has to be decided from the engine's status and not
    // from the run state.
    Tick();
    EXPECT_EQ(view->GetRunState(), 2);
    EXPECT_FALSE(view->IsDataValid());
    EXPECT_EQ(Message(), "Cannot apply changes while the Motion Engine is faulted.");
}

// One row of the run-state table: the view in `from`, the engine seen
// `observed` (2 idle, 4 executing, 5 paused) at the next tick.
struct RunStateRow {
    // Run states as the tests reach them: 0 before the first tick, 1 after Stop until the engine
    // is idle, 2 idle, 3 after Run until the engine is seen running, 4 executing, 5 paused.
    int from;
    int observed;
    bool indexDone;  // the engine's executing event latched
    int to;
};

// Runs one test per row of the table below. Reach brings the view into the starting state by
// ordinary calls and ticks instead of setting the state, so each start is one the view can really
// get into.
class SeqRunStateTest : public SeqConfigViewTest, public ::testing::WithParamInterface<RunStateRow> {
protected:
    // Brings a view opened on sequence 0 into `state` as the user and the
    // engine do.
    CSeqConfigView* Reach(int state)
    {
        CSeqConfigView* view = Open(0, state != 0);
        if (view == nullptr || state == 0 || state == 2)
            return view;
        EngineAt(1);
        view->OnRun();
        // State 1 is reached through 4, since Stop is asked for while the engine executes. State 3
        // takes neither branch: it lasts only until the next tick sees the engine running, so no
        // Tick may follow OnRun here.
        if (state == 4 || state == 1) {
            EngineRunning(2, 0, 0);
            Tick();
        } else if (state == 5) {
            EngineRunning(13, 0, 0);
            Tick();
        }
        if (state == 1)
            view->OnStop();
        return view;
    }
};

TEST_P(SeqRunStateTest, ATickTakesTheRunStateTheTableGives)
{
    const RunStateRow row = GetParam();
    CSeqConfigView* view = Reach(row.from);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetRunState(), row.from);
    // Event 12 is bit 12, so 1 << 12 gives 0x1000. It matters after Run when the engine is seen
    // idle: without it the engine has not begun yet and the view keeps waiting in 3, with it the
    // sequence ran and ended between two ticks and the view goes back to 2.
    adapter.params.Define(0x270003, row.indexDone ? 0x1000 : 0);  // event 12
    // Translates the table's observed state into an engine status: 2 becomes 1 with no program
    // position, 4 becomes 2 and 5 becomes 13, both of these at step 0 of sequence 0.
    if (row.observed == 2)
        EngineRunning(1, -1, -1);
    else
        EngineRunning(row.observed == 4 ? 2 : 13, 0, 0);
    const std::size_t mark = adapter.journal.size();
    Tick();
    EXPECT_EQ(view->GetRunState(), row.to);
    // Following the engine sends it nothing.
    EXPECT_EQ(Commands(mark), std::vector<std::string>{});
    // Only an idle view edits.
    EXPECT_EQ(view->CanAddStep(), row.to == 2);
}

// Six starting states by three observations give 18 rows, and the latched event adds one more for
// state 3. An idle view (2) ignores an engine it did not start, and a stopping one (1) waits for
// idle whatever else it sees. States 0, 4 and 5 simply take what is observed.
INSTANTIATE_TEST_SUITE_P(
    Table, SeqRunStateTest,
    ::testing::Values(RunStateRow{0, 2, false, 2}, RunStateRow{0, 4, false, 4}, RunStateRow{0, 5, false, 5},
                      RunStateRow{1, 2, false, 2}, RunStateRow{1, 4, false, 1}, RunStateRow{1, 5, false, 1},
                      RunStateRow{2, 2, false, 2}, RunStateRow{2, 4, false, 2}, RunStateRow{2, 5, false, 2},
                      RunStateRow{3, 2, false, 3}, RunStateRow{3, 2, true, 2}, RunStateRow{3, 4, false, 4},
                      RunStateRow{3, 5, false, 5}, RunStateRow{4, 2, false, 2}, RunStateRow{4, 4, false, 4},
                      RunStateRow{4, 5, false, 5}, RunStateRow{5, 2, false, 2}, RunStateRow{5, 4, false, 4},
                      RunStateRow{5, 5, false, 5}));

TEST_F(SeqConfigViewTest, BreakpointsSkipLabelsTakeTwoSlotsAndFollowDeletes)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kLabel, kHome, kHome, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    qvx_drive::SequenceArea* area = Cache().GetArea(1);
    // A label is a mark to jump to. The refusal leaves both slots free, which the two successful
    // toggles after it depend on.
    EXPECT_FALSE(view->ToggleBreakpoint(0));
    EXPECT_FALSE(area->FindBreakpoint(Seq(0)->GetStep(0)));
    EXPECT_TRUE(view->ToggleBreakpoint(1));
    EXPECT_TRUE(view->ToggleBreakpoint(2));
    EXPECT_EQ(List(view).GetItemImage(1, 0), 2);
    EXPECT_EQ(List(view).GetItemImage(2, 0), 2);
    const std::size_t shown = rig.Boxes().ShownBoxes().size();
    EXPECT_FALSE(view->ToggleBreakpoint(3));
    ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
    EXPECT_EQ(Message(), "Both breakpoints are in use.");
    EXPECT_FALSE(area->FindBreakpoint(Seq(0)->GetStep(3)));
    // Cleared again, and a slot is free for the last step.
    EXPECT_TRUE(view->ToggleBreakpoint(1));
    EXPECT_EQ(List(view).GetItemImage(1, 0), 0);
    EXPECT_TRUE(view->ToggleBreakpoint(3));
    // A deleted step takes its breakpoint with it.
    List(view).SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // At this point the slots hold the steps at 2 and 3. Deleting step 2 must free one slot and
    // leave the other alone.
    ASSERT_EQ(view->GetSelectedStep(), 2);
    view->DeleteSelectedStep();
    ASSERT_EQ(Seq(0)->GetStepCount(), 3);
    int number = -1;
    qvx_drive::Step* held = nullptr;
    int set = 0;
    // Counts the occupied slots by asking for both. A lookup by step alone could not show a slot
    // that still holds the deleted one.
    for (int slot = 0; slot < 2; ++slot)
        set += area->GetBreakpoint(slot, &number, &held) ? 1 : 0;
    EXPECT_EQ(set, 1);
    // The breakpoint belongs to the step object, not to its position: End had it at position 3 and
    // still has it after moving up to 2.
    EXPECT_TRUE(area->FindBreakpoint(Seq(0)->GetStep(2)));
}

TEST_F(SeqConfigViewTest, ARefusedRunOrSingleStepShowsItsMessageAndKeepsTheRunState)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    ASSERT_EQ(view->GetRunState(), 2);
    // The drive answers a start with the program word 255.
    adapter.params.Define(0x6F0000, 0xFF00);
    // 0xFF00 has 255 in the high byte, where EngineRunning puts 1 for a running sequence.
    view->OnRun();
    EXPECT_EQ(Message(), "Could not run sequence.");
    EXPECT_EQ(view->GetRunState(), 2);

    // A single-step start the drive refuses (its engine commands are not
    // taken): its own message, the run state and the step pane stay.
    adapter.params.Define(0x6F0000, 0);
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(view->GetStepPane(), nullptr);
    // Only writes to this parameter fail. Reads still work, so the view keeps seeing a ready
    // engine and the refusal can come from nothing but the start command.
    adapter.params.Fail(0x406E0000, qvx_test::FakeParamTransfer::kWrite);
    const std::size_t shown = rig.Boxes().ShownBoxes().size();
    view->OnSingleStep();
    ASSERT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
    EXPECT_EQ(Message(), "Could not start sequence.");
    EXPECT_EQ(view->GetRunState(), 2);
    EXPECT_NE(view->GetStepPane(), nullptr);
    // Taken again: the single step starts and the pane closes.
    adapter.params.Fail(0x406E0000, qvx_test::FakeParamTransfer::kWrite, false);
    // The same call as the refused one, now with the writes accepted. The pane may close only once
    // the start has succeeded, which is why it was still there after the refusal.
    view->OnSingleStep();
    EXPECT_EQ(rig.Boxes().ShownBoxes().size(), shown + 1);
    EXPECT_EQ(view->GetRunState(), 3);
    EXPECT_EQ(view->GetStepPane(), nullptr);

    // Paused at the first step: a continue or a further step the drive does
    // not take names its button's failure, and the view stays paused.
    EngineRunning(12, 0, 0);
    Tick();
    ASSERT_EQ(view->GetRunState(), 5);
    adapter.params.Fail(0x406E0000, qvx_test::FakeParamTransfer::kWrite);
    struct Refused {
        void (CSeqConfigView::*command)();
        const char* message;
    };
    // Both commands are also used to go on from a pause. Holding them as member pointers lets one
    // loop check that each keeps the paused state 5 and reports with the same text as its refused
    // start.
    for (const Refused& c : {Refused{&CSeqConfigView::OnRun, "Could not run sequence."},
                             Refused{&CSeqConfigView::OnSingleStep, "Could not start sequence."}}) {
        SCOPED_TRACE(c.message);
        const std::size_t before = rig.Boxes().ShownBoxes().size();
        (view->*c.command)();
        ASSERT_EQ(rig.Boxes().ShownBoxes().size(), before + 1);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(view->GetRunState(), 5);
    }
    adapter.params.Fail(0x406E0000, qvx_test::FakeParamTransfer::kWrite, false);
}

TEST_F(SeqConfigViewTest, RunOnABadProgramLoadsTheProgramAndStartsIt)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    // The drop marked the cache as modified. Clearing the mark lets the run start from a cache
    // that counts as unchanged, leaving the bad program as the one thing out of order.
    Cache().SetModified(false);
    EngineRunning(4, -1, -1);
    Tick();
    // An engine with a bad program is not running, so the view is idle and offers Run. The run
    // then has to load the program before the start can work.
    ASSERT_EQ(view->GetRunState(), 2);
    // Offered as for a ready engine, and it does what it offers.
    ASSERT_TRUE(Enabled(view, IDC_SEQ_RUN));
    const std::size_t mark = adapter.journal.size();
    view->OnRun();
    const std::vector<std::string> commands = Commands(mark);
    // Each command is looked up on its own, so the test proves that both were sent but not in
    // which order.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "6(1)"), commands.end()) << "the load";
    EXPECT_NE(std::find(commands.begin(), commands.end(), "1(0)"), commands.end()) << "the start";
    EXPECT_EQ(view->GetRunState(), 3);
}

TEST_F(SeqConfigViewTest, TheIoTreeShowsEachDigitalPointWithItsUseAsTheViewOpened)
{
    using namespace qvx_drive;
    // The functions are read before the points are given theirs.
    Manager()->EnsureTransfer(28);
    ControlBoardSettings& board = Drive().GetControlBoard().GetBoard();
    board.SetIoCount(ControlBoardSettings::kIoDigitalInputs, 8);
    board.SetIoCount(ControlBoardSettings::kIoDigitalOutputs, 2);
    board.AddSignal(std::make_unique<CaptureInput>(0));
    DeviceLists& devices = Drive().GetPowerStage().GetDevices();
    // One device is made for each digital point, since the lookup below goes from a signal to the
    // device that uses it.
    for (int i = 0; i < 8; ++i)
        devices.AddDevice(CreateDevice(kDevicePDI, 0, i, Drive()), 2);
    for (int o = 0; o < 2; ++o)
        devices.AddDevice(CreateDevice(kDevicePDO, 0, o, Drive()), 2);
    // Finds the device through the signal it uses. Numbers count from 0 while the tree counts from
    // 1, so input 2 is DI3 and output 1 is DO2. The result is used without a check, so call it
    // only for points that were created above.
    const auto point = [&](int32_t kind, int i) {
        return dynamic_cast<PDIO*>(devices.FindDeviceUsingSignal(board.FindSignal(kind, i), 2));
    };
    // DI3 has an input function, DO2 a drive event; DI6 is wired to capture A,
    // which a device uses, though no function claims the input itself.
    point(kSignalDigitalInput, 2)->AddGroup1Function(5);
    point(kSignalDigitalOutput, 1)->AddGroup0Function(2);
    auto* capture = dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalCaptureInput, 0));
    ASSERT_NE(capture, nullptr);
    // The mask 1u << 5 names input 5 counted from 0, which the tree shows as DI6.
    capture->SetAssignment(0, 1u << 5, 0, 0, 0, 0);
    auto user = std::make_unique<GenericDevice>();
    // The signal is assigned while `user` still owns the device. Moving the pointer into the list
    // afterwards keeps the object at the same address, but `user` itself is null from then on.
    Drive().AssignSignalToDevice(*user, kSignalCaptureInput, 0, false);
    devices.AddDevice(std::move(user), 2);

    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    auto& tree = *view->GetDlgItemAs<CTreeCtrl>(IDC_SEQ_IO_TREE);
    // Reads the tree afresh at each call, with items indented under their branch, so that one
    // comparison covers the texts, the order and the nesting. The same helper is used again after
    // the refresh.
    const auto lines = [&tree] {
        std::vector<std::string> texts;
        for (HTREEITEM branch = tree.GetRootItem(); branch != nullptr; branch = tree.GetNextSiblingItem(branch)) {
            texts.push_back(tree.GetItemText(branch));
            for (HTREEITEM item = tree.GetChildItem(branch); item != nullptr; item = tree.GetNextSiblingItem(item))
                texts.push_back("  " + tree.GetItemText(item));
        }
        return texts;
    };
    const std::vector<std::string> expected = {
        "Inputs",         "  DI1 - Available", "  DI2 - Available",
        "  DI3 - In Use", "  DI4 - Available", "  DI5 - Available",
        "  DI6 - In Use", "  DI7 - Available", "  DI8 - Available",
        "Outputs",        "  DO1 - Available", "  DO2 - In Use",
    };
    EXPECT_EQ(lines(), expected);

    // An assignment made while the view is open shows only when it opens again.
    point(kSignalDigitalInput, 0)->AddGroup0Function(7);
    // Input 0 now has a function, yet DI1 must still read Available: a refresh leaves the tree as
    // it was filled on opening.
    view->Refresh();
    EXPECT_EQ(lines(), expected);
}

TEST_F(SeqConfigViewTest, KeysOnTheStepListDeleteAndMoveTheSelectedStepWhileEditable)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kHome, kWaitTime, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    QWidget* list = List(view).GetWidget();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> steps;
        int selected;
    };
    // Each row goes on from the result of the one before, starting with End selected at 2. In the
    // last row the step at 2 is deleted, and the selection falls back to 1, the new last step.
    const Case cases[] = {
        {Qt::Key_Up, Qt::ControlModifier, {"Home", "End", "Wait For Time"}, 1},
        {Qt::Key_Up, Qt::ControlModifier, {"End", "Home", "Wait For Time"}, 0},
        {Qt::Key_Up, Qt::ControlModifier, {"End", "Home", "Wait For Time"}, 0},  // the first stays
        {Qt::Key_Down, Qt::ControlModifier, {"Home", "End", "Wait For Time"}, 1},
        {Qt::Key_Down, Qt::NoModifier, {"Home", "End", "Wait For Time"}, 2},  // the list's own move
        {Qt::Key_Delete, Qt::NoModifier, {"Home", "End"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.size() * 10 + static_cast<std::size_t>(c.key));
        // The key goes to the list's own widget, so the path from the control to the view is
        // tested too. A plain Down must still be handled by the list, while Ctrl with the same key
        // moves the step.
        QTest::keyClick(list, c.key, c.modifiers);
        rig.Pump();
        EXPECT_EQ(Column(view, 0), c.steps);
        EXPECT_EQ(view->GetSelectedStep(), c.selected);
    }

    // While a run is asked for, the keys change nothing.
    List(view).SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(view->GetSelectedStep(), 0);
    view->OnRun();
    ASSERT_EQ(view->GetRunState(), 3);
    // Either key would change the list if it were obeyed: Delete would leave just End, and
    // Ctrl+Down would put End before Home.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Home", "End"}));
}

TEST_F(SeqConfigViewTest, AMoveNotificationPointsStepsOnlyAtIndexesTheCacheHolds)
{
    using namespace qvx_drive;
    // Puts an index into the table at its own number and returns its move. The raw pointer is
    // fetched before the holder is moved away and stays valid only while the cache, or whoever
    // takes the step out, keeps the holder.
    const auto store = [this](int number) {
        auto holder = std::make_unique<MoveStep>();
        holder->SetMove(CreateIndexMove(1, 0, number));
        Move* move = holder->GetMove();
        Cache().GetSequence(0, number)->AppendStep(std::move(holder));
        return move;
    };
    // SetMoveRef stores the pointer without taking ownership, so the caller has to make sure that
    // the move outlives the step or that the step is pointed elsewhere first.
    const auto refer = [this](Move* move) {
        auto step = std::make_unique<MoveStep>();
        step->SetMoveRef(move);
        Seq(0)->AppendStep(std::move(step));
    };
    Move* first0 = store(0);
    Move* index1 = store(1);
    refer(first0);
    refer(index1);
    refer(first0);
    const auto moveOf = [this](int step) { return static_cast<MoveStep*>(Seq(0)->GetStep(step))->GetMove(); };

    // Index 0 is replaced in the table by a new object (as an applied type
    // change or a reload makes it); the steps still hold the old one.
    std::unique_ptr<Step> oldHolder = Cache().GetSequence(0, 0)->TakeStep(0);
    // The old holder was taken out and not destroyed, because steps 0 and 2 still point at its
    // move. Keeping it alive also rules out that the new object gets the same address, which would
    // make the comparisons below pass for nothing.
    Move* index0 = store(0);
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    // Told of index 0 through an editor's own copy: every step that meant
    // the old object now holds the cache's, and nothing is marked changed.
    std::unique_ptr<Index> copy = CreateIndexMove(1, 0, 0);
    // The view is told with a copy that neither the table nor a step holds, so it can match only
    // by index number. It must take the cache's object and not the copy, since the copy belongs to
    // this test.
    view->Update(nullptr, copy.get());
    EXPECT_EQ(moveOf(0), index0);
    EXPECT_EQ(moveOf(1), index1);
    EXPECT_EQ(moveOf(2), index0);
    EXPECT_FALSE(view->IsModified());
    // Freed only now that the checks above have shown no step pointing at the old move.
    oldHolder.reset();

    // Index 1 picked in the index pane: the selected step holds the cache's
    // index 1, not the pane's copy, which goes when the pane closes.
    view->GetIndexDialog()->SelectIndex(1);
    EXPECT_EQ(moveOf(0), index1);
    EXPECT_EQ(moveOf(2), index0);
    EXPECT_TRUE(view->IsModified());
    List(view).SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(view->GetIndexDialog(), nullptr);
    // Step 0 now refers to index 1, and the fresh reading of the list follows the pointers, so the
    // first two rows both name Index 1.
    view->OnSequenceSelected();
    EXPECT_EQ(Column(view, 0),
              (std::vector<std::string>{"Absolute (Index 1)", "Absolute (Index 1)", "Absolute (Index 0)"}));
    // An index the cache does not hold leaves the steps alone.
    List(view).SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::unique_ptr<Index> fresh = CreateIndexMove(1, 0, 5);
    // Index 5 has no entry in the table. Pointing a step at the object passed in would leave it
    // dangling when `fresh` is destroyed at the end of the test.
    view->Update(nullptr, fresh.get());
    EXPECT_EQ(moveOf(2), index0);
}

TEST_F(SeqConfigViewTest, WhileAnotherEditorHoldsTheProgramARequestedSequenceWaitsForTheReload)
{
    kv_drive::MotionProgramSource source(&adapter);
    // The guard declared next clears this pointer again. Locals are destroyed in reverse order, so
    // it runs before `source` goes, and it does so as well when a failing ASSERT returns early.
    views.source = &source;
    // The view closes after the test, when the source is gone.
    const std::unique_ptr<ViewServices, void (*)(ViewServices*)> detach(&views,
                                                                        [](ViewServices* v) { v->source = nullptr; });
    int other = 0;
    // Any address will do here, as the holder is compared only by identity. This one stands for
    // some editor that is not the view.
    source.SetCurrentMove(&other);
    // The view opens but does not take sequence 4 yet: no entry is chosen, there is no step list,
    // and the number is kept as a request until the holder lets go.
    CSeqConfigView* view = Open(4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID)->GetCurSel(), CB_ERR);
    EXPECT_EQ(view->GetRequestedSequence(), 4);
    EXPECT_EQ(view->GetStepList(), nullptr);

    // The reload clears the holder and tells every subscriber without a move.
    source.SetCurrentMove(nullptr);
    view->Update(nullptr, nullptr);
    EXPECT_EQ(view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID)->GetCurSel(), 4);
    EXPECT_EQ(view->GetRequestedSequence(), -1);
    // Once it shows a sequence, the view becomes the holder itself, which keeps other editors
    // waiting in the same way.
    EXPECT_EQ(source.GetCurrentMove(), static_cast<void*>(view));
    Tick();

    // The view's own index pane holding it does not stop the view.
    ASSERT_TRUE(view->DropPaletteEntry(kIndex, -1));
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    // Now the holder is the view's own child. The view has to recognise it, change to the new
    // sequence all the same and take the program back for itself.
    source.SetCurrentMove(view->GetIndexDialog());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(2);
    EXPECT_EQ(view->GetDlgItemAs<CComboBox>(IDC_SEQ_ID)->GetCurSel(), 2);
    EXPECT_EQ(source.GetCurrentMove(), static_cast<void*>(view));
}

TEST_F(SeqConfigViewTest, APaletteEntryDraggedWithTheMouseDropsOnTheItemUnderIt)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kHome, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    auto& palette = *view->GetDlgItemAs<CTreeCtrl>(IDC_SEQ_PALETTE);
    HTREEITEM time = nullptr;
    HTREEITEM waitFor = nullptr;
    for (HTREEITEM group = palette.GetRootItem(); group != nullptr; group = palette.GetNextSiblingItem(group)) {
        for (HTREEITEM leaf = palette.GetChildItem(group); leaf != nullptr; leaf = palette.GetNextSiblingItem(leaf)) {
            if (palette.GetItemData(leaf) == kWaitTime) {
                time = leaf;
                waitFor = group;
            }
        }
    }
    ASSERT_NE(time, nullptr);
    // A leaf has a rectangle only while its group is open, and scrolling moves it. So the group is
    // expanded, the tree scrolled and the messages pumped before any coordinate is taken.
    palette.Expand(waitFor, TVE_EXPAND);
    QTreeWidget* tree = palette.Tree();
    QWidget* viewport = tree->viewport();
    tree->scrollToItem(CTreeCtrl::ItemOf(time));
    rig.Pump();
    const QPoint from = tree->visualItemRect(CTreeCtrl::ItemOf(time)).center();
    // Five pixels beyond Qt's drag threshold, so a single move is enough to start a drag while the
    // point stays over the palette.
    const QPoint away = from + QPoint(QApplication::startDragDistance() + 5, 0);
    // Where the list's item shows, in the palette's coordinates (the mouse
    // stays captured by the view).
    const auto over = [&](int item) {
        // Goes from the list's client coordinates to the screen and on to the palette's viewport.
        // The result may lie outside the viewport, which is right here, because the mouse events
        // are sent to the widget where the button was pressed.
        CRect row;
        EXPECT_TRUE(List(view).GetItemRect(item, &row));
        CPoint point(row.left + 10, (row.top + row.bottom) / 2);
        List(view).ClientToScreen(&point);
        return viewport->mapFromGlobal(QPoint(point.x, point.y));
    };

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, away);
    ASSERT_TRUE(view->IsDragging());
    EXPECT_TRUE(CImageList::IsDragImageShown());
    EXPECT_EQ(CWnd::GetCapture(), view);
    // Visits item 1, item 0 and item 1 again, so that the highlight has to be taken off the old
    // target each time and not merely put on the new one.
    QTest::mouseMove(viewport, over(1));
    EXPECT_EQ(view->GetDropItem(), 1);
    EXPECT_EQ(List(view).GetItemState(1, LVIS_DROPHILITED), LVIS_DROPHILITED);
    EXPECT_EQ(List(view).GetItemState(0, LVIS_DROPHILITED), 0u);
    QTest::mouseMove(viewport, over(0));
    EXPECT_EQ(view->GetDropItem(), 0);
    EXPECT_EQ(List(view).GetItemState(1, LVIS_DROPHILITED), 0u);
    QTest::mouseMove(viewport, over(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, over(1));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(CImageList::IsDragImageShown());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Dropped on item 1, the entry goes in before it, just as DropPaletteEntry with item 1 would
    // do.
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Home", "Wait For Time", "End"}));
    EXPECT_EQ(Selected(view), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(List(view).GetItemState(i, LVIS_DROPHILITED), 0u);

    // Released over the palette: the drag ends and nothing is added.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, away);
    ASSERT_TRUE(view->IsDragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, away);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(Seq(0)->GetStepCount(), 3);

    // Past the add limit the palette does not drag at all; groups never do.
    Fill(0, 247);
    // The three steps plus 247 make 250, the limit. The steps were added past the view, so it has
    // to read the sequence again before it can refuse the drag.
    view->OnSequenceSelected();
    ASSERT_EQ(Seq(0)->GetStepCount(), 250);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, away);
    EXPECT_FALSE(view->IsDragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, away);
    // Back to 249 steps, so dragging is allowed again. When the group then refuses to drag, the
    // limit cannot be the cause, and the last drag from the leaf confirms it.
    Seq(0)->RemoveStep(0);
    view->OnSequenceSelected();
    const QPoint group = tree->visualItemRect(CTreeCtrl::ItemOf(waitFor)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, group);
    QTest::mouseMove(viewport, group + QPoint(QApplication::startDragDistance() + 5, 0));
    EXPECT_FALSE(view->IsDragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, group);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, away);
    EXPECT_TRUE(view->IsDragging()) << "one step under the limit";
    // Ends the drag so that the mouse capture and the drag image do not outlast the test.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, away);
}

TEST_F(SeqConfigViewTest, TheListShowsItsImagesAfterThePositionAndAClickOnAnImageSetsABreakpoint)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kLabel, kHome, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    QTreeWidget* tree = List(view).Tree();
    // The list keeps the step's name with its image as column 0 and only shows column 1 before it.
    // Code that reads texts or images goes on using the logical numbers.
    EXPECT_EQ(tree->header()->visualIndex(1), 0) << "the position shows first";
    EXPECT_EQ(tree->header()->visualIndex(0), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tree->topLevelItem(i)->icon(0).isNull());
    // The header has its own list: two 12-pixel images.
    CHeaderCtrl* header = List(view).GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->GetImageList(), nullptr);
    EXPECT_EQ(header->GetImageList()->GetImageCount(), 2);
    EXPECT_EQ(header->GetImageList()->GetImageSize(), CSize(12, 12));

    // The bitmap buttons follow their state: the last step is selected, and
    // the label without a name is incomplete.
    EXPECT_EQ(List(view).GetItemImage(0, 0), 1);
    struct Button {
        int id;
        UINT shown;
    };
    for (const Button& b : {Button{IDC_SEQ_UP, 589}, Button{IDC_SEQ_DOWN, 592}, Button{IDC_SEQ_DELETE, 588},
                            Button{IDC_SEQ_NEXT_INVALID, 1063}}) {
        auto* button = dynamic_cast<COwnerDrawButton*>(view->GetDlgItem(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetCurrentBitmap(), b.shown) << b.id;
        EXPECT_NE(button->GetHoverCursor(), nullptr);
    }

    // Where item `item`'s image and its text lie, in viewport coordinates.
    const auto image = [&](int item) {
        // Finds the image by asking: it tries up to 40 pixels from the left edge of column 0 until
        // HitTest reports the icon. HitTest wants the control's coordinates and the mouse events
        // want the viewport's, hence the mapping for the question and the unmapped point in the
        // answer. (-1, -1) means that no icon was found.
        const QRect row = tree->visualItemRect(tree->topLevelItem(item));
        const int left = tree->header()->sectionViewportPosition(0);
        for (int x = left; x < left + 40; ++x) {
            const QPoint at = tree->viewport()->mapTo(tree, QPoint(x, row.center().y()));
            UINT flags = 0;
            if (List(view).HitTest(CPoint(at.x(), at.y()), &flags) == item && flags == LVHT_ONITEMICON)
                return QPoint(x, row.center().y());
        }
        return QPoint(-1, -1);
    };
    const auto text = [&](int item) {
        // 80 pixels into the column lies well past the 40 that `image` searches, so this click
        // misses the icon and must only select.
        const QRect row = tree->visualItemRect(tree->topLevelItem(item));
        return QPoint(tree->header()->sectionViewportPosition(0) + 80, row.center().y());
    };
    ASSERT_GE(image(1).x(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, text(1));
    EXPECT_FALSE(Cache().GetArea(1)->FindBreakpoint(Seq(0)->GetStep(1)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, image(1));
    EXPECT_TRUE(Cache().GetArea(1)->FindBreakpoint(Seq(0)->GetStep(1)));
    EXPECT_EQ(List(view).GetItemImage(1, 0), 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, image(0));
    EXPECT_FALSE(Cache().GetArea(1)->FindBreakpoint(Seq(0)->GetStep(0))) << "a label takes none";
    // A second click on the same image takes the breakpoint away again, so the image works as a
    // toggle like ToggleBreakpoint.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, image(1));
    EXPECT_FALSE(Cache().GetArea(1)->FindBreakpoint(Seq(0)->GetStep(1)));
    EXPECT_EQ(List(view).GetItemImage(1, 0), 0);
}

TEST_F(SeqConfigViewTest, AfterAProgramReloadTheStepPaneEditsTheNewStep)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    for (uint32_t code : {kHome, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1));
    List(view).SetItemState(1, 0, LVIS_SELECTED);
    List(view).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(view->GetStepPane(), nullptr);

    // The program read again: the sequence holds new steps (a wait, then
    // the end), the old ones are gone, and every subscriber hears it
    // without a move.
    while (Seq(0)->GetStepCount() > 0)
        Seq(0)->RemoveStep(0);
    // Kinds 14 and 7 are the timed wait and the End. The first step is of another kind than the
    // Home it replaces, so a pane left over from before could not fit it.
    Seq(0)->AppendStep(qvx_drive::CreateSequenceStep(1, 14));
    Seq(0)->AppendStep(qvx_drive::CreateSequenceStep(1, 7));
    // Until this call the view's pane was made for a step that no longer exists, so nothing is
    // pumped or clicked between the removal and the update.
    view->Update(nullptr, nullptr);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Wait For Time", "End"}));
    ASSERT_EQ(view->GetSelectedStep(), 0);
    // The pane is fetched again after the update, because the reload may have replaced it. The
    // comment must end up in the new step, which is what the last two checks look at.
    CActionEditPane* pane = view->GetStepPane();
    ASSERT_NE(pane, nullptr);
    pane->SetDlgItemText(IDC_STEP_COMMENT, "settle");
    pane->OnKillFocusComment();
    EXPECT_EQ(static_cast<qvx_drive::ActionStep*>(Seq(0)->GetStep(0))->GetAction()->GetComment(), "settle");
    EXPECT_EQ(List(view).GetItemText(0, 2), "settle");
}

TEST_F(SeqConfigViewTest, ValuesTypedIntoAnIndexStepOneAfterAnotherAllStay)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kIndex, -1));
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    CDynMoveEditPane* pane = view->GetIndexDialog()->GetMovePane();
    ASSERT_NE(pane, nullptr);
    // Qt gives the keyboard focus only within an active window. Without this the clicks below
    // would not move the focus, and no field would take over its value on losing it.
    view->GetParentFrame()->GetWidget()->activateWindow();
    rig.Pump();
    // A user's click into the field, then the typed text.
    const auto type = [&](int id, const char* text) {
        QWidget* edit = pane->GetDlgItem(id)->GetWidget();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        rig.Pump();
        EXPECT_EQ(CWnd::GetFocus(), pane->GetDlgItem(id)) << id;
        QTest::keyClicks(edit, text);
        rig.Pump();
    };
    type(IDC_DM_VELOCITY, "1000");
    type(IDC_DM_ACCEL, "10000");
    type(IDC_DM_DECEL, "10000");
    // Each click into the next field makes the one before lose the focus and take over its value.
    // The last field has no successor, so Tab does this for it.
    QTest::keyClick(pane->GetDlgItem(IDC_DM_DECEL)->GetWidget(), Qt::Key_Tab);
    rig.Pump();
    // Taking over one value can refill the whole pane from the index. All three fields are checked
    // at the end, so an earlier entry that was reset by a later one shows up.
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_VELOCITY), "1000");
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_ACCEL), "10000");
    EXPECT_EQ(pane->GetDlgItemText(IDC_DM_DECEL), "10000");
    auto* index = view->GetIndexDialog()->GetIndex();
    ASSERT_NE(index, nullptr);
    // The drive's units round the ramps a little.
    EXPECT_NEAR(index->GetVelocity(), 1000.0, 0.1);
    EXPECT_NEAR(index->GetAcceleration(), 10000.0, 0.1);
    EXPECT_NEAR(index->GetDeceleration(), 10000.0, 0.1);
}

TEST_F(SeqConfigViewTest, ThePaletteKeepsTheDraggedEntrySelectedAndTakesClicksAfterTheDrag)
{
    CSeqConfigView* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->DropPaletteEntry(kEnd, -1));
    auto& palette = *view->GetDlgItemAs<CTreeCtrl>(IDC_SEQ_PALETTE);
    HTREEITEM dragged = nullptr;
    for (HTREEITEM group = palette.GetRootItem(); group != nullptr; group = palette.GetNextSiblingItem(group)) {
        for (HTREEITEM leaf = palette.GetChildItem(group); leaf != nullptr; leaf = palette.GetNextSiblingItem(leaf)) {
            if (palette.GetItemData(leaf) == kIndex) {
                dragged = leaf;
                palette.Expand(group, TVE_EXPAND);
            }
        }
    }
    ASSERT_NE(dragged, nullptr);
    // The group below the entry, which a drag downwards passes first, and
    // the entry above it.
    HTREEITEM passed = palette.GetNextSiblingItem(palette.GetParentItem(dragged));
    // Index is the last leaf of its group and Home comes before it, so both neighbours exist and
    // sit close to the dragged entry.
    HTREEITEM other = palette.GetPrevSiblingItem(dragged);
    ASSERT_NE(passed, nullptr);
    ASSERT_NE(other, nullptr);
    QTreeWidget* tree = palette.Tree();
    QWidget* viewport = tree->viewport();
    const auto centre = [&](HTREEITEM item) { return tree->visualItemRect(CTreeCtrl::ItemOf(item)).center(); };
    const QPoint from = centre(dragged);
    // A single move to the neighbouring group must be long enough to start the drag; otherwise the
    // test would fail later for a reason that has nothing to do with the selection.
    ASSERT_GE((centre(passed) - from).manhattanLength(), QApplication::startDragDistance());
    CRect row;
    ASSERT_TRUE(List(view).GetItemRect(0, &row));
    CPoint point(row.left + 10, (row.top + row.bottom) / 2);
    List(view).ClientToScreen(&point);
    const QPoint over = viewport->mapFromGlobal(QPoint(point.x, point.y));

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_EQ(palette.GetSelectedItem(), dragged);
    // The first move that starts the drag is already over the group.
    QTest::mouseMove(viewport, centre(passed));
    // In a Qt item view, a move with the button held can carry the selection to the item under the
    // mouse. The drag starting over another item is thus the case in which the entry could lose
    // its selection.
    ASSERT_TRUE(view->IsDragging());
    QTest::mouseMove(viewport, over);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, over);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"Absolute (Index 0)", "End"}));
    EXPECT_EQ(palette.GetSelectedItem(), dragged) << palette.GetItemText(palette.GetSelectedItem());

    // The palette takes clicks again.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(other));
    // Shows that the release ended the press for the tree as well. A tree still waiting for its
    // own release would not handle this click as a fresh one.
    EXPECT_EQ(palette.GetSelectedItem(), other) << palette.GetItemText(palette.GetSelectedItem());
}

}  // namespace
}  // namespace motion_test
