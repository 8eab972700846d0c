// The index edit pane offscreen in a host dialog, over a fake context whose
// motion cache the test fills: what an empty slot, a stored index and a type
// change show, the registration pane coming and going, committing or
// dropping an edit when another slot is picked, an incomplete index kept out
// of the cache, and a global refresh dropping an unapplied edit.

#include "app/motion/IndexEditDlg.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "FakeMoveContext.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/PaneMoveSource.h"
#include "app/motion/RegWndwEditPane.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedMessageBox.h"

using namespace kv_resources;
using motion_test::FakeContext;

namespace {

// The template number must match the one the fixture passes to Create, because the host is built
// from the template registered under it.
constexpr UINT kHostTemplate = 9320;
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 200, 320, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
// Compared word for word with the text of the box the pane shows, so a change of wording in the
// pane fails the slot-picking test.
constexpr const char* kIncomplete = "This incomplete move will not be saved to drive. Continue?";

// Records every move it hears of.
class Listener : public kv_ii::IMoveSubscriber {
public:
    // Keeps plain pointers and owns nothing. A test may look inside lastMove while the pane still
    // holds that index; after a type change or another slot is picked, the pointer may be stale
    // until the next call.
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override
    {
        ++heard;
        lastSource = source;
        lastMove = move;
    }
    int heard = 0;
    kv_ii::MoveSource* lastSource = nullptr;
    qvx_drive::Move* lastMove = nullptr;
};

// Builds a pane over the fake context and drives it as a user would. SetUp makes just the host, so
// a test can fill the cache with Store before Open creates the pane. Store and Cached work on the
// cache directly, while Choose and Complete go through the pane and its editor; comparing the two
// sides shows whether an edit has been committed.
class IndexEditDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message box service is global, so the earlier one is kept for TearDown to put back.
        previousBoxes = SetMessageBoxService(boxes);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // A test that ends before Open has no pane to close. The pane goes before its host and
        // while the scripted boxes are still installed. Resetting it here also matters for the
        // listener, which is declared after the dialog and would otherwise be destroyed before it.
        if (dialog) {
            dialog->OnClosePane();
            dialog->DestroyWindow();
            dialog.reset();
        }
        host.DestroyWindow();
        SetMessageBoxService(previousBoxes);
    }
    CIndexEditDlg& Open()
    {
        dialog = std::make_unique<CIndexEditDlg>(&host, &context);
        dialog->SetKind(1);
        EXPECT_TRUE(dialog->CreatePane(&host));
        dialog->ShowWindow(SW_SHOW);
        // Subscribing last keeps anything announced during creation out of the listener's count.
        dialog->AddSubscriber(&listener);
        return *dialog;
    }
    // An index stored at the head of the slot's sequence of area 0.
    qvx_drive::Index* Store(int slot, uint32_t type, bool valid, const std::string& name = {})
    {
        auto index = qvx_drive::CreateIndexMove(1, type, slot);
        // Without these three values the index is left as CreateIndexMove made it. For an absolute
        // index they are enough to be committed without a question, as the slot-picking test
        // shows.
        if (valid) {
            index->SetVelocity(100.0);
            index->SetAcceleration(1000.0);
            index->SetDeceleration(1000.0);
        }
        index->SetName(name);
        // Taken before the move hands ownership to the step and then to the sequence. The pointer
        // is good as long as the slot keeps this index.
        qvx_drive::Index* raw = index.get();
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        // Appending puts the step at the head only if the slot was empty. A second Store to the
        // same slot would land behind the first, where Cached does not look.
        context.cache.GetSequence(0, slot)->AppendStep(std::move(step));
        return raw;
    }
    qvx_drive::Index* Cached(int slot)
    {
        qvx_drive::Sequence* sequence = context.cache.GetSequence(0, slot);
        if (sequence->GetStepCount() == 0)
            return nullptr;
        // The casts turn a step that is not a move step, or a move that is not an index, into
        // null, the same answer as an empty slot.
        auto* step = dynamic_cast<qvx_drive::MoveStep*>(sequence->GetStep(0));
        return step != nullptr ? dynamic_cast<qvx_drive::Index*>(step->GetMove()) : nullptr;
    }
    void Choose(int id, const std::string& text)
    {
        auto* combo = dialog->GetDlgItemAs<CComboBox>(id);
        ASSERT_NE(combo, nullptr);
        const int item = combo->FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        combo->SetCurSel(item);
        // Setting the selection in code is not a user's pick, so the change notification is sent
        // by hand. It is handled before SendMessage returns, so the test can check the result at
        // once.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    std::string Selected(int id)
    {
        auto* combo = dialog->GetDlgItemAs<CComboBox>(id);
        const int item = combo->GetCurSel();
        // With nothing selected GetCurSel is negative; the placeholder makes a comparison fail
        // with readable text instead of asking for item -1.
        return item < 0 ? std::string("(none)") : combo->GetLBText(item);
    }
    // Makes the edited index complete through its editor, as the motion
    // pane does.
    void Complete()
    {
        kv_ii::MoveEditor* editor = dialog->GetEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldVelocity, 50.0));
        ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldAcceleration, 500.0));
        ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldDeceleration, 500.0));
        // Type 1, the relative index, also needs a distance before it counts as complete; without
        // it the later Apply would leave the slot unchanged.
        if (dialog->GetIndex()->GetIndexType() == 1)
            ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldDistance, 1000.0));
    }

    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<IMessageBoxService> previousBoxes;
    FakeContext context;
    CDialog host{kHostTemplate};
    std::unique_ptr<CIndexEditDlg> dialog;
    Listener listener;
};

TEST_F(IndexEditDlgTest, TheMotionComboListsTheSixteenSlotsWithTheirData)
{
    CIndexEditDlg& pane = Open();
    auto* motion = pane.GetDlgItemAs<CComboBox>(IDC_IE_MOTION);
    ASSERT_EQ(motion->GetCount(), 16);
    EXPECT_EQ(motion->GetLBText(0), "Index00");
    EXPECT_EQ(motion->GetLBText(15), "Index15");
    // The slot sits in the top byte: slot 7 gives 0x07000000, and with 0x00010000 and 1 added the
    // item data is 0x07010001.
    EXPECT_EQ(motion->GetItemData(7), (7u << 24) | (1u << 16) | 1u);
    auto* type = pane.GetDlgItemAs<CComboBox>(IDC_IE_TYPE);
    ASSERT_EQ(type->GetCount(), 2);
    EXPECT_EQ(type->GetLBText(0), "Absolute");
    EXPECT_EQ(type->GetLBText(1), "Relative");
}

TEST_F(IndexEditDlgTest, AnEmptySlotShowsANewAbsoluteIndexNotModified)
{
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(3);
    ASSERT_NE(pane.GetIndex(), nullptr);
    EXPECT_EQ(pane.GetIndex()->GetIndexType(), 0u);
    EXPECT_EQ(pane.GetIndex()->GetNumber(), 3);
    EXPECT_TRUE(pane.GetDlgItem(IDC_IE_TYPE)->IsWindowVisible());
    EXPECT_EQ(Selected(IDC_IE_TYPE), "Absolute");
    EXPECT_EQ(Selected(IDC_IE_MOTION), "Index03");
    EXPECT_FALSE(pane.GetEditor()->IsModified());
    // The calculation pane hears of the new index.
    EXPECT_EQ(listener.lastMove, pane.GetIndex());

    // A type change of the new index is not yet an edit.
    Choose(IDC_IE_TYPE, "Relative");
    EXPECT_EQ(pane.GetIndex()->GetIndexType(), 1u);
    EXPECT_FALSE(pane.GetEditor()->IsModified());
    // A field edited is, and a type change after it stays one.
    pane.SetDlgItemText(IDC_IE_NAME, "Feed");
    // Setting the text does not move the focus, so the handler that takes the name into the edited
    // index is called directly.
    pane.OnKillFocusName();
    EXPECT_TRUE(pane.GetEditor()->IsModified());
    Choose(IDC_IE_TYPE, "Absolute");
    EXPECT_EQ(pane.GetIndex()->GetIndexType(), 0u);
    EXPECT_TRUE(pane.GetEditor()->IsModified());
}

TEST_F(IndexEditDlgTest, ATypeChangeOfAStoredIndexIsANewModifiedIndexOfTheSameSlot)
{
    Store(2, 0, true, "Park");
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(2);
    EXPECT_EQ(pane.GetDlgItemText(IDC_IE_NAME), "Park");
    EXPECT_FALSE(pane.GetEditor()->IsModified());
    Choose(IDC_IE_TYPE, "Relative");
    EXPECT_EQ(pane.GetIndex()->GetIndexType(), 1u);
    EXPECT_EQ(pane.GetIndex()->GetNumber(), 2);
    // Unlike in an empty slot, the type change alone counts as an edit here, because the slot
    // already holds an index that now differs.
    EXPECT_TRUE(pane.GetEditor()->IsModified());
}

TEST_F(IndexEditDlgTest, ARegistrationIndexShowsTheRegistrationPaneUntilTheTypeIsAbsolute)
{
    Store(5, 3, true);
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(5);
    ASSERT_NE(pane.GetRegistrationPane(), nullptr);
    EXPECT_TRUE(pane.GetRegistrationPane()->IsWindowVisible());
    // Both panes must work on one editor, or changes made in the registration pane would miss the
    // index that gets committed.
    EXPECT_EQ(pane.GetRegistrationPane()->GetEditor(), pane.GetEditor());
    // The type combo does not list registration: the selection stays.
    Choose(IDC_IE_TYPE, "Absolute");
    EXPECT_EQ(pane.GetRegistrationPane(), nullptr);
    EXPECT_EQ(pane.GetIndex()->GetIndexType(), 0u);
    // The type change makes a new index, so the move pane is checked for still holding an editor
    // from before it.
    EXPECT_EQ(pane.GetMovePane()->GetEditor(), pane.GetEditor());
}

TEST_F(IndexEditDlgTest, PickingAnotherSlotCommitsAValidEditAndDropsAnInvalidOneOnNo)
{
    qvx_drive::Index* stored = Store(1, 0, true);
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(1);
    ASSERT_TRUE(pane.GetEditor()->ChangeDouble(kv_ii::kFieldVelocity, 75.0));
    // The cache holds the old value until the edit is committed.
    EXPECT_DOUBLE_EQ(stored->GetVelocity(), 100.0);
    Choose(IDC_IE_MOTION, "Index04");
    // The same object is still in the slot: this commit wrote the new velocity into the stored
    // index and did not replace it.
    EXPECT_EQ(Cached(1), stored);
    EXPECT_NEAR(stored->GetVelocity(), 75.0, 1e-3);
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // Slot 4 is empty: its new index is incomplete once edited.
    ASSERT_TRUE(pane.GetEditor()->ChangeDouble(kv_ii::kFieldVelocity, 10.0));
    // Queued beforehand, because the box comes up inside the Choose call that follows.
    boxes->Answer(IDNO);
    Choose(IDC_IE_MOTION, "Index01");
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, kIncomplete);
    EXPECT_EQ(Cached(4), nullptr);
    // No drops the edit but does not cancel the pick: the pane still goes on to slot 1.
    EXPECT_EQ(Selected(IDC_IE_MOTION), "Index01");
}

TEST_F(IndexEditDlgTest, AnIncompleteIndexAnsweredYesStaysOutOfTheCache)
{
    qvx_drive::Index* stored = Store(6, 0, true);
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(6);
    Choose(IDC_IE_TYPE, "Relative");
    ASSERT_TRUE(pane.GetEditor()->IsModified());
    // The stored index was valid as absolute; turned relative it is not, which is what makes
    // Validate ask.
    ASSERT_FALSE(pane.GetIndex()->IsValid());
    boxes->Answer(IDYES);
    EXPECT_TRUE(pane.Validate());
    EXPECT_TRUE(pane.Apply());
    // The slot keeps what it held; the edit stays in the pane.
    EXPECT_EQ(Cached(6), stored);
    EXPECT_EQ(stored->GetIndexType(), 0u);
    EXPECT_TRUE(pane.GetEditor()->IsModified());

    // Completed, the next apply puts the relative index into the slot.
    Complete();
    EXPECT_TRUE(pane.Apply());
    // Looked up afresh and not through the stored pointer, since putting an index of another type
    // into the slot may have replaced the old object.
    ASSERT_NE(Cached(6), nullptr);
    EXPECT_EQ(Cached(6)->GetIndexType(), 1u);
    EXPECT_NEAR(Cached(6)->GetVelocity(), 50.0, 1e-3);
    EXPECT_FALSE(pane.GetEditor()->IsModified());
}

TEST_F(IndexEditDlgTest, AGlobalRefreshDropsTheUnappliedEditAndReloadsTheIndex)
{
    qvx_drive::Index* stored = Store(0, 0, true, "Home base");
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(0);
    ASSERT_TRUE(pane.GetEditor()->ChangeString(kv_ii::kFieldName, "Renamed"));
    // Changes the cache behind the pane's back, so that three names are in play and the checks can
    // tell a reload from a kept edit or a commit.
    stored->SetName("From the drive");
    kv_ii::NotifyAllMoveSubscribers();
    ASSERT_NE(pane.GetEditor(), nullptr);
    EXPECT_FALSE(pane.GetEditor()->IsModified());
    EXPECT_EQ(pane.GetIndex()->GetName(), "From the drive");
    EXPECT_EQ(pane.GetDlgItemText(IDC_IE_NAME), "From the drive");
    EXPECT_EQ(Selected(IDC_IE_MOTION), "Index00");
    // Had the refresh committed the edit before reloading, the cache would now say Renamed.
    EXPECT_EQ(stored->GetName(), "From the drive");
}

TEST_F(IndexEditDlgTest, ANamedIndexReachesTheCacheOnApplyAndIsAnnounced)
{
    Store(4, 0, true);
    CIndexEditDlg& pane = Open();
    pane.SelectIndex(4);
    pane.SetDlgItemText(IDC_IE_NAME, "  Pick up  ");
    pane.OnKillFocusName();
    // Leaving the field trims the outer spaces, keeps the inner one and writes the result back to
    // the control. The cache still has the empty name until Apply.
    EXPECT_EQ(pane.GetDlgItemText(IDC_IE_NAME), "Pick up");
    EXPECT_EQ(Cached(4)->GetName(), "");
    // Counted after the edit, so that only an announcement made by Apply can satisfy the check
    // below.
    const int heard = listener.heard;
    EXPECT_TRUE(pane.Apply());
    EXPECT_EQ(Cached(4)->GetName(), "Pick up");
    EXPECT_GT(listener.heard, heard);
    EXPECT_EQ(listener.lastMove, pane.GetIndex());
    EXPECT_EQ(listener.lastMove->GetNumber(), 4);
}

}  // namespace
