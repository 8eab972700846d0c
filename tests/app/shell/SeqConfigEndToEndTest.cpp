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
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/SeqConfigView.h"
#include "app/resources/SeqConfigResources.h"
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

}  // namespace
}  // namespace shell_test
