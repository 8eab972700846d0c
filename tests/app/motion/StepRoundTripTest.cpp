// Every step kind edited through its pane, written through the program
// image into the fake storage areas, read back into a fresh motion cache
// and shown again: the pane shows the same fields and the step the same
// text.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeMoveContext.h"
#include "StepFixture.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motion/StepEditPanes.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "fakes/FakeDataRequester.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;
using namespace motion_test;

namespace {

// Runs real step edit panes inside a small host dialog and compares two snapshots of them. For
// each table row the test makes a new drive, fills two sequences, opens a pane on one step and
// lets the row's function edit it through control messages. The first snapshot is taken, the
// program stored, the cached state dropped and the program read back; a second pane on the same
// step must give an equal snapshot. Editor and pane are fixture members shared by the helpers, and
// both must be gone before the motion cache they work on is removed.
constexpr UINT kHostTemplate = 9330;
constexpr int kOther = 9331;
// The one control of the host itself. It lies outside the pane, so Enter can move the focus here
// to make an edited field lose it.
constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 150, 4, 60, 14),
};
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 240, 320, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};

// The controls a pane may show a field in, with the sub-pane's.
constexpr int kControls[] = {
    IDC_STEP_COMMENT,       IDC_CTRL_OUTPUT,        IDC_CTRL_OUTPUT_SET,      IDC_CTRL_OUTPUT_CLEAR,
    IDC_CTRL_LOGIC_BIT,     IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR, IDC_STEP_TARGET,
    IDC_STEP_LABEL,         IDC_TEST_OUTCOME,       IDC_STEP_EVENT,           IDC_TEST_EVENT_SET,
    IDC_TEST_EVENT_CLEAR,   IDC_STEP_INPUT,         IDC_STEP_INPUT_SET,       IDC_STEP_INPUT_CLEAR,
    IDC_STEP_BIT,           IDC_STEP_BIT_SET,       IDC_STEP_BIT_CLEAR,       IDC_WAIT_VALUE_SOURCE,
    IDC_WAIT_VALUE_COMPARE, IDC_WAIT_VALUE,         IDC_WAIT_VALUE_UNITS,     IDC_WAIT_TIME};
// Looked up in the timeout sub-pane of a wait step, not in the pane itself, so Shown reads them
// with a different parent.
constexpr int kTimeoutControls[] = {IDC_TIMEOUT_USED, IDC_TIMEOUT_DURATION, IDC_TIMEOUT_ACTION, IDC_TIMEOUT_TARGET};

// Public: the table's edits reach the pane and the helpers.
class StepRoundTripTest : public ::testing::Test {
public:
    // The dialog template must be registered before Create can find it by its id. The window is
    // then shown and activated because Enter waits for real focus changes, which need an active
    // window.
    void SetUp() override
    {
        NewDrive();
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
        host.GetWidget()->activateWindow();
    }
    // The pane is a child of the host and its editor refers to a step in the cache, so the order
    // is pane, host, then the drive's state.
    void TearDown() override
    {
        ClosePane();
        host.DestroyWindow();
        Reset();
    }
    // A drive with empty storage areas and room for a program.
    void NewDrive()
    {
        // The loop calls this once per row, so whatever the previous row left in the registries
        // goes first. Pointers to sequences, steps or the model from before this call must not be
        // used afterwards.
        Reset();
        kv_drive::CreateStorageAreaMaps();
        // The adapter lives as long as the fixture and Reset does not touch it, so bytes stored by
        // an earlier row would still be here for the next one.
        for (int area = 0; area < 3; ++area) {
            adapter.storage.GetArea(area).bytes.clear();
        }
        adapter.storage.GetArea(0).size = 1024;
        adapter.storage.GetArea(1).size = 56;
        adapter.storage.GetArea(2).size = 4096;
        qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(&adapter, 0);
        model->GetControlBoard().GetBoard().SetResourceCount(0, 4096);
        model->GetMotion().GetMotionEngine().SetBoardValue18(1024);
        model->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(8000.0);
    }
    void Reset()
    {
        kv_drive::DestroyStorageAreaMaps();
        kv_drive::ReleaseTransferManager(nullptr);
        qvx_drive::RemoveMotionCache(nullptr);
        qvx_drive::ReleaseDriveModels(nullptr);
    }
    // Looked up on each call and not kept, because the test removes the cache halfway and needs
    // the new one afterwards.
    qvx_drive::MotionCache& Cache() { return *qvx_drive::GetMotionCache(&adapter); }
    qvx_drive::Sequence* Sequence(int number) { return Cache().GetSequence(1, number); }
    void Append(qvx_drive::Sequence* sequence, const PaletteStep& step)
    {
        sequence->AppendStep(qvx_drive::CreateSequenceStep(step.category, step.kind, step.arguments));
    }
    // The new label is the last step, which is why the step at count - 1 is taken. Both casts rely
    // on kLabelStep producing an action step that holds a StepLabel.
    void AddLabel(qvx_drive::Sequence* sequence, const std::string& text)
    {
        Append(sequence, kLabelStep);
        auto* step = dynamic_cast<qvx_drive::ActionStep*>(sequence->GetStep(sequence->GetStepCount() - 1));
        dynamic_cast<qvx_drive::StepLabel*>(step->GetAction())->SetLabelName(text);
    }
    // The pane of step `index` of sequence 0, as the sequence view makes it.
    CActionEditPane* Open(int index)
    {
        // Replacing the editor while an old pane still points to it would leave that pane with a
        // dangling pointer, so the old pair is closed first.
        ClosePane();
        auto* step = dynamic_cast<qvx_drive::ActionStep*>(Sequence(0)->GetStep(index));
        EXPECT_NE(step, nullptr);
        editor = kv_ii::CreateActionEditor(step->GetAction(), &context);
        EXPECT_NE(editor, nullptr);
        editor->SetContext(&Cache(), 1, Sequence(0));
        pane = CreateActionEditPane(editor->GetTemplateId(), &host);
        EXPECT_NE(pane, nullptr);
        // The pane gets a plain pointer; the fixture keeps ownership of the editor. It is set
        // before CreatePane so that the editor is there when the controls are made.
        pane->SetEditor(editor.get());
        EXPECT_TRUE(pane->CreatePane(&host));
        pane->ShowWindow(SW_SHOW);
        return pane.get();
    }
    void ClosePane()
    {
        // Does nothing when no pane is open, so Open and TearDown can call it at any time. The
        // pane goes before the editor it points to.
        if (pane) {
            pane->OnClosePane();
            pane->DestroyWindow();
            pane.reset();
        }
        editor.reset();
    }
    // What the pane shows: each control's text, selection or check, and the
    // step's text.
    std::map<int, std::string> Shown()
    {
        // Keys are control ids, with the step's text under 0. A control the pane lacks gets no
        // entry, so comparing two maps also checks that both panes have the same controls.
        std::map<int, std::string> shown;
        auto read = [&](CWnd* parent, int id, int key) {
            CWnd* control = parent->GetDlgItem(id);
            if (control == nullptr) {
                return;
            }
            std::string text;
            if (auto* combo = dynamic_cast<CComboBox*>(control)) {
                const int index = combo->GetCurSel();
                // An empty selection gets its own text, so it cannot be mistaken for an entry with
                // empty text.
                text = index < 0 ? "(none)" : combo->GetLBText(index);
            } else if (auto* button = dynamic_cast<CButton*>(control)) {
                text = button->GetCheck() == BST_CHECKED ? "checked" : "unchecked";
            } else {
                text = control->GetWindowText();
            }
            // Visibility is part of the value: a field reading 250 that is not visible becomes
            // "250 (hidden)" and differs from a visible 250.
            shown[key] = text + (control->IsWindowVisible() ? "" : " (hidden)");
        };
        for (int id : kControls) {
            read(pane.get(), id, id);
        }
        if (auto* wait = dynamic_cast<CWaitLimiterEditPane*>(pane.get())) {
            for (int id : kTimeoutControls) {
                // The offset keeps the sub-pane's entries apart from the pane's own ids in the
                // same map.
                read(wait->GetTimeoutPane(), id, 100000 + id);
            }
        }
        std::string text;
        editor->GetStepText(text);
        shown[0] = text;
        return shown;
    }
    // Selects by the shown text, so a row doesn't depend on entry order; if a text occurs twice,
    // the last one wins. A failed ASSERT leaves only this helper, not the calling test.
    static void Choose(CWnd* parent, int id, const std::string& text)
    {
        auto* combo = parent->GetDlgItemAs<CComboBox>(id);
        ASSERT_NE(combo, nullptr) << id;
        int index = -1;
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetLBText(i) == text) {
                index = i;
            }
        }
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
        // SetCurSel sends no notification, so the message a user's choice would cause is sent by
        // hand, with the id in the low word and the code in the high word.
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    // SetCheck changes just the one button, so the partner of a set/clear pair is unchecked
    // explicitly. Pass 0 as other for a lone check box such as IDC_TIMEOUT_USED.
    static void Click(CWnd* parent, int id, int other)
    {
        auto* button = parent->GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->SetCheck(BST_CHECKED);
        if (other != 0) {
            parent->GetDlgItemAs<CButton>(other)->SetCheck(BST_UNCHECKED);
        }
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    void Enter(CWnd* parent, int id, const char* text)
    {
        CWnd* edit = parent->GetDlgItem(id);
        edit->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == edit; }, 10000));
        edit->SetWindowText(text);
        // Leaving the field completes the input as it would for a user. The wait of up to 10
        // seconds lets the focus change finish before the caller goes on.
        host.GetDlgItem(kOther)->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() != edit; }, 10000));
    }
    // Valid only while the open pane is a CWaitLimiterEditPane; for other panes the cast gives
    // null.
    CWaitTimeoutEditPane* Timeout() { return dynamic_cast<CWaitLimiterEditPane*>(pane.get())->GetTimeoutPane(); }

    // Members are destroyed in reverse order, so the pane goes before the editor, the host and the
    // context, and the adapter goes last.
    qvx_test::FakeDataRequester adapter;
    FakeStepContext context;
    CDialog host{kHostTemplate};
    std::unique_ptr<kv_ii::ActionEditor> editor;
    std::unique_ptr<CActionEditPane> pane;
};

TEST_F(StepRoundTripTest, EveryStepKindReadsBackAsItWasEdited)
{
    // One case: the trace name, the palette step to create, the edits made through its pane, and
    // the step text expected right after them.
    struct Row {
        const char* name;
        PaletteStep step;
        std::function<void(StepRoundTripTest&)> edit;
        const char* text;
    };
    const Row rows[] = {
        {"output", kOutputStep,
         [](StepRoundTripTest& t) {
             // The default fixture context has 2 outputs and 4 inputs, so the numbers chosen in
             // these rows stay within those counts.
             Choose(t.pane.get(), IDC_CTRL_OUTPUT, "Output 2");
             Click(t.pane.get(), IDC_CTRL_OUTPUT_CLEAR, IDC_CTRL_OUTPUT_SET);
         },
         "Clear Output 2"},
        {"logic bit", kLogicBitStep,
         [](StepRoundTripTest& t) { Choose(t.pane.get(), IDC_CTRL_LOGIC_BIT, "Logic Bit 7"); }, "Set Logic Bit 7"},
        {"start", kStartStep, [](StepRoundTripTest& t) { Choose(t.pane.get(), IDC_STEP_TARGET, "Refill"); },
         "Start Refill"},
        {"jump", kJumpStep, [](StepRoundTripTest& t) { Choose(t.pane.get(), IDC_STEP_TARGET, "Top"); }, "Jump To Top"},
        {"label", kLabelStep, [](StepRoundTripTest& t) { t.Enter(t.pane.get(), IDC_STEP_LABEL, "Again"); },
         "Again Label"},
        {"end", kEndStep, [](StepRoundTripTest&) {}, "End"},
        {"test input", kTestInputStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_INPUT, "Input 3");
             Click(t.pane.get(), IDC_STEP_INPUT_CLEAR, IDC_STEP_INPUT_SET);
             // The expected text does not mention the outcome, so only the snapshot comparison
             // checks that it survives. The same holds for the timeouts and for the compared value
             // in the wait rows.
             Choose(t.pane.get(), IDC_TEST_OUTCOME, "Jump to");
         },
         "If/Then Input 3 Clear"},
        {"test event", kTestEventStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_EVENT, "Zero Velocity");
             Choose(t.pane.get(), IDC_TEST_OUTCOME, "Start Sequence");
         },
         "If/Then Zero Velocity Set"},
        {"test logic bit", kTestLogicBitStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_BIT, "Logic Bit 4");
             Choose(t.pane.get(), IDC_TEST_OUTCOME, "Error");
         },
         "If/Then Logic Bit 4 Set"},
        {"wait input", kWaitInputStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_INPUT, "Input 1");
             Click(t.Timeout(), IDC_TIMEOUT_USED, 0);
             t.Enter(t.Timeout(), IDC_TIMEOUT_DURATION, "1500");
             Choose(t.Timeout(), IDC_TIMEOUT_ACTION, "Jump to");
         },
         "Wait For Input 1 Set"},
        {"wait user bit", kWaitUserBitStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_BIT, "User Bit 9");
             Click(t.pane.get(), IDC_STEP_BIT_CLEAR, IDC_STEP_BIT_SET);
         },
         "Wait For User Bit 9 Clear"},
        {"wait event", kWaitEventStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_STEP_EVENT, "Bridge Inactive");
             Click(t.Timeout(), IDC_TIMEOUT_USED, 0);
             t.Enter(t.Timeout(), IDC_TIMEOUT_DURATION, "250");
             Choose(t.Timeout(), IDC_TIMEOUT_ACTION, "Start Sequence");
         },
         "Wait For Bridge Inactive"},
        {"wait value", kWaitValueStep,
         [](StepRoundTripTest& t) {
             Choose(t.pane.get(), IDC_WAIT_VALUE_SOURCE, "Position Measured");
             Choose(t.pane.get(), IDC_WAIT_VALUE_COMPARE, ">=");
             t.Enter(t.pane.get(), IDC_WAIT_VALUE, "1234");
         },
         "Wait For Position Measured"},
        {"wait time", kWaitTimeStep, [](StepRoundTripTest& t) { t.Enter(t.pane.get(), IDC_WAIT_TIME, "750"); },
         "Wait For 750 msec"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewDrive();
        // Sequence 0: a label to jump to, the edited step between two
        // others (the image knows a label by the gap it leaves before the
        // next record); sequence 2 named and with a step, to be started.
        AddLabel(Sequence(0), "Top");
        Append(Sequence(0), kEndStep);
        Append(Sequence(0), row.step);
        Append(Sequence(0), kEndStep);
        Sequence(2)->SetName("Refill");
        Append(Sequence(2), kEndStep);

        // The steps are label 0, end 1, the edited step 2 and end 3.
        CActionEditPane* edited = Open(2);
        row.edit(*this);
        Enter(edited, IDC_STEP_COMMENT, "checked by hand");
        const std::map<int, std::string> before = Shown();
        EXPECT_EQ(before.at(0), row.text);
        // The editor works on an action owned by the cache, so it must be closed before the cache
        // is removed below.
        ClosePane();

        ASSERT_TRUE(qvx_drive::MakeProgramImage(&adapter)->WriteToDrive());
        ASSERT_TRUE(kv_drive::GetStorageAreaLoader(&adapter)->Store());
        // With the storage image and the motion cache both dropped, the read below cannot simply
        // return the objects that were just edited.
        kv_drive::ReleaseStorageAreaImage(&adapter);
        qvx_drive::RemoveMotionCache(&adapter);
        ASSERT_TRUE(qvx_drive::MakeProgramImage(&adapter)->ReadFromDrive());
        // Stops the test here if steps were lost or added, since index 2 would then be a different
        // step or none.
        ASSERT_EQ(Sequence(0)->GetStepCount(), 4);

        Open(2);
        EXPECT_EQ(Shown(), before);
        ClosePane();
    }
}

}  // namespace
