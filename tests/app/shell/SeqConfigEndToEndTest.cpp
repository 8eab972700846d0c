// The sequence editor through the whole program and the real server to the
// drive simulator over a pty, with storage areas large enough for a
// program: a sequence built from palette entries, named and applied, is in
// the drive's motion-engine area with its name in the user memory; closed
// and opened again the view shows it from the drive, without the edits
// that were never applied.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include <QTest>

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/SeqConfigView.h"
#include "app/resources/MotionResources.h"
#include "app/resources/MotionViewResources.h"
#include "app/resources/SeqConfigResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ListCtrl.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kSequencingView = 138;
constexpr uint32_t kHome = 32;
constexpr uint32_t kIndex = 64;
constexpr uint32_t kEnd = 225;

drivesim::DriveSetup SetupWithStorage()
{
    drivesim::DriveSetup setup;
    setup.profile.fileStorageAreaSize = 8192;
    setup.profile.motionEngineStorageAreaSize = 8192;
    return setup;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class SeqConfigEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        sim.Stop();
        ShellTest::TearDown();
    }
    void Connect()
    {
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
        app->GetTransferManager()->ReadTransfer(8, 0);
        app->GetTransferManager()->ReadTransfer(9, 0);
        app->SetProjectActive(1);
    }
    CSeqConfigView* OpenSequences()
    {
        auto* view = dynamic_cast<CSeqConfigView*>(app->OpenView(kSequencingView));
        PumpEvents();
        // Timer 275's first tick finds the drive's engine idle.
        clock->Advance(CSeqConfigView::kPeriod);
        PumpEvents();
        return view;
    }
    static void CloseView(CView* view)
    {
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }
    // The selected sequence becomes Home, index 0, End under the name "Fill", applied.
    void ApplyFill(CSeqConfigView* view)
    {
        for (uint32_t code : {kHome, kIndex, kEnd})
            ASSERT_TRUE(view->DropPaletteEntry(code, -1)) << code;
        view->SetDlgItemText(kv_resources::IDC_SEQ_NAME, "Fill");
        view->OnNameKillFocus();
        view->ValidateAndApply();
        PumpEvents();
    }
    // A complete index 0, as the indexes view would have stored it.
    void StoreIndexZero()
    {
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        ASSERT_NE(cache, nullptr);
        auto index = qvx_drive::CreateIndexMove(1, 0, 0);
        index->SetVelocity(1000.0);
        index->SetAcceleration(10000.0);
        index->SetDeceleration(10000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        cache->GetSequence(0, 0)->AppendStep(std::move(step));
    }

    // Index 0 relative over 10000 counts, complete, as the indexes view
    // would have stored it.
    void StoreRelativeIndexZero()
    {
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        ASSERT_NE(cache, nullptr);
        auto index = std::make_unique<qvx_drive::RelativeIndex>(0);
        index->SetDistance(10000.0);
        index->SetVelocity(1000.0);
        index->SetAcceleration(10000.0);
        index->SetDeceleration(10000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        cache->GetSequence(0, 0)->AppendStep(std::move(step));
    }
    static CListCtrl& Steps(CSeqConfigView* view)
    {
        return *view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_SEQ_STEPS);
    }
    // The user's click on a step of the list.
    static void SelectStep(CSeqConfigView* view, int item)
    {
        const int selected = Steps(view).GetNextItem(-1, LVNI_SELECTED);
        if (selected >= 0)
            Steps(view).SetItemState(selected, 0, LVIS_SELECTED);
        Steps(view).SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        PumpEvents();
    }
    // The text typed into a motion field of the index pane, ended with Enter.
    static void TypeInIndex(CSeqConfigView* view, int id, const std::string& text)
    {
        ASSERT_NE(view->GetIndexDialog(), nullptr);
        CDynMoveEditPane* pane = view->GetIndexDialog()->GetMovePane();
        ASSERT_NE(pane, nullptr);
        CWnd* edit = pane->GetDlgItem(id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(edit->IsWindowVisible() && edit->IsWindowEnabled()) << id;
        edit->SetFocus();
        PumpEvents();
        ASSERT_EQ(CWnd::GetFocus(), edit) << id;
        edit->SetWindowText("");
        QTest::keyClicks(edit->GetWidget(), QString::fromStdString(text));
        QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
        PumpEvents();
    }
    static std::string ShownInIndex(CSeqConfigView* view, int id)
    {
        CIndexEditDlg* dialog = view->GetIndexDialog();
        return dialog != nullptr ? dialog->GetMovePane()->GetDlgItemText(id) : "(no index pane)";
    }
    // A choice in one of the index pane's combos ("Motion:", "Type:").
    static void ChooseInIndex(CSeqConfigView* view, int id, int item)
    {
        CIndexEditDlg* dialog = view->GetIndexDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->GetDlgItemAs<CComboBox>(id)->SetCurSel(item);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
        PumpEvents();
    }

    drivesim::SimulatedDrive drive{SetupWithStorage()};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(SeqConfigEndToEndTest, ASequenceAppliedIsInTheDriveAndComesBackFromIt)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(drive.Storage(), nullptr);
    const std::vector<std::uint8_t> before = drive.Storage()->MotionEngineArea();
    CSeqConfigView* view = OpenSequences();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(StoreIndexZero());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(2);
    ASSERT_EQ(view->GetRunState(), 2);
    ASSERT_TRUE(view->CanAddStep()) << view->GetDlgItemText(kv_resources::IDC_SEQ_USED);
    ASSERT_NO_FATAL_FAILURE(ApplyFill(view));
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_NE(drive.Storage()->MotionEngineArea(), before);
    EXPECT_TRUE(Contains(drive.Storage()->UserMemory(), "Fill"));
    EXPECT_NE(view->GetDlgItemText(kv_resources::IDC_SEQ_USED), "0%");

    // An edit never applied is gone after the view closes (the close would
    // apply a pending view: the user declines).
    ASSERT_TRUE(view->DropPaletteEntry(kHome, -1));
    ASSERT_EQ(app->GetMotionCache()->GetSequence(1, 2)->GetStepCount(), 4);
    view->SetPendingFlag(false);
    CloseView(view);
    qvx_drive::Sequence* stored = app->GetMotionCache()->GetSequence(1, 2);
    EXPECT_EQ(stored->GetName(), "Fill");
    ASSERT_EQ(stored->GetStepCount(), 3);

    view = OpenSequences();
    ASSERT_NE(view, nullptr);
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(2);
    auto* list = view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_SEQ_STEPS);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 0), "Home");
    EXPECT_EQ(list->GetItemText(1, 0), "Absolute (Index 0)");
    EXPECT_EQ(list->GetItemText(2, 0), "End");
    EXPECT_EQ(view->GetDlgItemText(kv_resources::IDC_SEQ_NAME), "Fill");
    EXPECT_TRUE(faults.empty());
}

// The last sequence filled with index steps (the largest record) until the
// editor refuses one more: what it accepted is written to the drive, and
// "Storage Used:" shows the area as written.
TEST_F(SeqConfigEndToEndTest, WhatTheEditorAcceptsUpToItsLimitIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(drive.Storage(), nullptr);
    CSeqConfigView* view = OpenSequences();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(StoreIndexZero());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(15);
    int accepted = 0;
    while (accepted < CSeqConfigView::kMaxSteps && view->DropPaletteEntry(kIndex, -1))
        ++accepted;
    ASSERT_GT(accepted, 1);
    ASSERT_LT(accepted, CSeqConfigView::kMaxSteps) << "the area's capacity, not the step limit, ends the adding";
    const std::string used = view->GetDlgItemText(kv_resources::IDC_SEQ_USED);
    const std::vector<std::uint8_t> before = drive.Storage()->MotionEngineArea();
    view->SetDlgItemText(kv_resources::IDC_SEQ_NAME, "Full");
    view->OnNameKillFocus();
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_FALSE(view->IsModified());
    EXPECT_NE(drive.Storage()->MotionEngineArea(), before);
    // Used: two header words and 16 table entries, then the records; the
    // editor stopped where one more record would leave no head room.
    const int capacity = app->GetMotionCache()->AreaCapacity();
    const int words = 2 + 2 * 16 + 16 * accepted;
    EXPECT_LE(words, capacity);
    EXPECT_GE(words + 16, capacity);
    EXPECT_EQ(used, std::to_string(static_cast<int>(words * 100.0 / capacity + 0.5)) + "%");
    EXPECT_TRUE(faults.empty());
}

TEST_F(SeqConfigEndToEndTest, AProgramWriteTheDriveRefusesLeavesItsProgramAndTheViewPending)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(drive.Storage(), nullptr);
    CSeqConfigView* view = OpenSequences();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(StoreIndexZero());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(2);
    ASSERT_NO_FATAL_FAILURE(ApplyFill(view));
    ASSERT_FALSE(view->IsModified());
    const std::vector<std::uint8_t> program = drive.Storage()->MotionEngineArea();
    const std::vector<std::uint8_t> texts = drive.Storage()->UserMemory();

    // The drive refuses the program's first download address: one message,
    // the view stays pending, and neither area changed.
    ASSERT_TRUE(view->DropPaletteEntry(kHome, 0));
    view->SetDlgItemText(kv_resources::IDC_SEQ_NAME, "Spill");
    view->OnNameKillFocus();
    drive.Storage()->RefuseMotionAddress(0);
    const std::size_t shown = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Could not save sequences.");
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(drive.Storage()->MotionEngineArea(), program);
    EXPECT_EQ(drive.Storage()->UserMemory(), texts);

    // Taken again: the same apply stores both.
    drive.Storage()->RefuseMotionAddress(-1);
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_EQ(boxes->ShownBoxes().size(), shown + 1);
    EXPECT_FALSE(view->IsModified());
    EXPECT_NE(drive.Storage()->MotionEngineArea(), program);
    EXPECT_TRUE(Contains(drive.Storage()->UserMemory(), "Spill"));
    EXPECT_TRUE(faults.empty());
}

// An index step's edits (a distance, a type, the index it names) stay when
// the user selects another step and comes back; the list shows them at once;
// Apply writes them to the drive, and selecting steps marks nothing changed.
TEST_F(SeqConfigEndToEndTest, AnIndexStepsEditsStayAcrossStepChangesAndApplyWritesThem)
{
    using namespace kv_resources;
    ASSERT_NO_FATAL_FAILURE(Connect());
    CSeqConfigView* view = OpenSequences();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(StoreRelativeIndexZero());
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
    for (uint32_t code : {kIndex, kEnd})
        ASSERT_TRUE(view->DropPaletteEntry(code, -1)) << code;
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_FALSE(view->IsModified());
    // Opened again: the program as the drive holds it.
    view->SetPendingFlag(false);
    CloseView(view);
    view = OpenSequences();
    ASSERT_NE(view, nullptr);
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
    view->GetParentFrame()->GetWidget()->activateWindow();
    PumpEvents();
    ASSERT_EQ(Steps(view).GetItemCount(), 2);
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Relative (Index 0)");
    EXPECT_FALSE(view->IsModified());

    // The distance.
    SelectStep(view, 0);
    ASSERT_EQ(ShownInIndex(view, IDC_DM_DISTANCE), "10000");
    ASSERT_NO_FATAL_FAILURE(TypeInIndex(view, IDC_DM_DISTANCE, "5000"));
    EXPECT_TRUE(view->IsModified());
    SelectStep(view, 1);
    SelectStep(view, 0);
    EXPECT_EQ(ShownInIndex(view, IDC_DM_DISTANCE), "5000");

    // The type: the list follows at once, and the new type stays while its
    // fields are still empty (the index is incomplete).
    ASSERT_NO_FATAL_FAILURE(ChooseInIndex(view, IDC_IE_TYPE, 0));
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Absolute (Index 0)");
    EXPECT_EQ(Steps(view).GetItemImage(0, 0), 1) << "incomplete";
    SelectStep(view, 1);
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Absolute (Index 0)");
    SelectStep(view, 0);
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    EXPECT_EQ(view->GetIndexDialog()->GetDlgItemText(IDC_IE_TYPE), "Absolute");
    for (auto [id, text] : {std::pair{IDC_DM_POSITION, "3000"},
                            {IDC_DM_VELOCITY, "1000"},
                            {IDC_DM_ACCEL, "10000"},
                            {IDC_DM_DECEL, "10000"}})
        ASSERT_NO_FATAL_FAILURE(TypeInIndex(view, id, text));
    EXPECT_EQ(Steps(view).GetItemImage(0, 0), 0) << "complete";
    SelectStep(view, 1);
    SelectStep(view, 0);
    EXPECT_EQ(ShownInIndex(view, IDC_DM_POSITION), "3000");
    EXPECT_EQ(ShownInIndex(view, IDC_DM_VELOCITY), "1000");

    // Apply writes it; moving between the steps afterwards changes nothing.
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_FALSE(view->IsModified());
    SelectStep(view, 1);
    SelectStep(view, 0);
    EXPECT_FALSE(view->IsModified());
    CloseView(view);
    auto* stored = dynamic_cast<qvx_drive::MoveStep*>(app->GetMotionCache()->GetSequence(0, 0)->GetStep(0));
    ASSERT_NE(stored, nullptr);
    auto* index = dynamic_cast<qvx_drive::AbsoluteIndex*>(stored->GetMove());
    ASSERT_NE(index, nullptr) << "read back from the drive as an absolute index";
    EXPECT_EQ(index->GetPosition(), 3000.0);
    EXPECT_NEAR(index->GetVelocity(), 1000.0, 0.1);

    // The index the step names: an empty slot picked for it.
    view = OpenSequences();
    ASSERT_NE(view, nullptr);
    static_cast<ISequenceSelectingView*>(view)->SelectSequence(0);
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Absolute (Index 0)");
    SelectStep(view, 0);
    ASSERT_NO_FATAL_FAILURE(ChooseInIndex(view, IDC_IE_MOTION, 1));
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Absolute (Index 1)");
    EXPECT_TRUE(view->IsModified());
    SelectStep(view, 1);
    SelectStep(view, 0);
    ASSERT_NE(view->GetIndexDialog(), nullptr);
    EXPECT_EQ(view->GetIndexDialog()->GetSelectedSlot(), 1);
    EXPECT_EQ(Steps(view).GetItemText(0, 0), "Absolute (Index 1)");
    view->SetPendingFlag(false);
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
