// The indexes view through the whole program and the real server to the
// drive simulator over a pty, with storage areas large enough for a
// program: an index edited in the view's index pane and applied is in the
// drive's motion-engine area with its name in the user memory, and the view
// shows it again from the drive after it was closed; an incomplete index is
// never written; jog speeds and a plot time applied from the jog view are the
// drive's and show again after a reconnection.

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/IndexOnlyConfigView.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/JogOnlyConfigView.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConfigView.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionPanelResources.h"
#include "app/resources/MotionResources.h"
#include "app/resources/MotionViewResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/shell/AppSystemBrowserSource.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/FormView.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kIndexesView = 669;
constexpr UINT kJogView = 667;
constexpr UINT kSequencingView = 138;
constexpr UINT kScopeView = 131;
// The drive's jog parameters: acceleration, deceleration, jog speeds 0 to 3.
constexpr std::uint16_t kJoggingBlock = 0x3E;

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

bool Contains(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Gives `control` the keyboard focus; false when it never gets it.
bool FocusOn(CWnd* control)
{
    if (control == nullptr)
        return false;
    control->SetFocus();
    for (int round = 0; round < 200 && CWnd::GetFocus() != control; ++round)
        PumpEvents();
    return CWnd::GetFocus() == control;
}

// Types `text` into edit `id` of `pane` as a user does: the edit takes the
// focus, its text changes, and the next edit to take the focus commits it.
bool Type(CWnd& pane, int id, const std::string& text)
{
    CWnd* edit = pane.GetDlgItem(id);
    if (!FocusOn(edit))
        return false;
    edit->SetWindowText(text);
    PumpEvents();
    return true;
}

// The n-th 32-bit value of a block image (little-endian, signed).
long Fixed(const std::vector<std::uint8_t>& block, std::size_t n)
{
    std::int32_t value = 0;
    std::memcpy(&value, block.data() + 4 * n, sizeof value);
    return value;
}

class MotionViewsEndToEndTest : public ShellTest {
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
        // The control board's storage sizes and the firmware's release come
        // from the project read before anything asks for the program.
        app->GetTransferManager()->ReadTransfer(8, 0);
        app->GetTransferManager()->ReadTransfer(9, 0);
        app->SetProjectActive(1);
    }
    CIndexOnlyConfigView* OpenIndexes()
    {
        auto* view = dynamic_cast<CIndexOnlyConfigView*>(app->OpenView(kIndexesView));
        PumpEvents();
        return view;
    }
    CJogOnlyConfigView* OpenJog()
    {
        auto* view = dynamic_cast<CJogOnlyConfigView*>(app->OpenView(kJogView));
        PumpEvents();
        return view;
    }
    static void CloseView(CView* view)
    {
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    drivesim::SimulatedDrive drive{SetupWithStorage()};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(MotionViewsEndToEndTest, AnIndexAppliedFromTheIndexesViewIsInTheDriveAndComesBackFromIt)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(drive.Storage(), nullptr);
    const std::vector<std::uint8_t> before = drive.Storage()->MotionEngineArea();

    CAppSystemBrowserSource names(*app);
    ASSERT_EQ(names.IndexName(2), "");
    CIndexOnlyConfigView* view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectIndex(2);
    ASSERT_EQ(dialog->GetSelectedSlot(), 2);
    kv_ii::MoveEditor* editor = dialog->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldPosition, 4000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldVelocity, 1000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldAcceleration, 10000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldDeceleration, 20000.0));
    dialog->SetDlgItemText(kv_resources::IDC_IE_NAME, "Pick up");
    dialog->OnKillFocusName();
    view->SetApplyState(true, 0);
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_NE(drive.Storage()->MotionEngineArea(), before);
    EXPECT_TRUE(Contains(drive.Storage()->UserMemory(), "Pick up"));
    // The System Browser names the index after it; the others have no name.
    EXPECT_EQ(names.IndexName(2), "Pick up");
    EXPECT_EQ(names.IndexName(3), "");

    // Closed, the program is read again from the drive; reopened, the view
    // shows the index as the drive has it.
    ASSERT_EQ(app->GetMotionCache()->GetSequence(0, 2)->GetStepCount(), 1);
    CloseView(view);
    // The cache holds what the drive gave back.
    ASSERT_EQ(app->GetMotionCache()->GetSequence(0, 2)->GetStepCount(), 1);
    view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    dialog = view->GetIndexDialog();
    dialog->SelectIndex(2);
    ASSERT_NE(dialog->GetIndex(), nullptr);
    EXPECT_EQ(dialog->GetIndex()->GetName(), "Pick up");
    EXPECT_NEAR(dialog->GetIndex()->GetVelocity(), 1000.0, 1.0);
    EXPECT_EQ(dialog->GetDlgItemText(kv_resources::IDC_IE_NAME), "Pick up");
    EXPECT_TRUE(faults.empty());
}

TEST_F(MotionViewsEndToEndTest, AnIncompleteIndexAnsweredYesIsNeverWritten)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CIndexOnlyConfigView* view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    dialog->SelectIndex(3);
    // A velocity alone: no ramps, so incomplete.
    ASSERT_TRUE(dialog->GetEditor()->ChangeDouble(kv_ii::kFieldVelocity, 1000.0));
    dialog->SetDlgItemText(kv_resources::IDC_IE_NAME, "Half done");
    dialog->OnKillFocusName();
    boxes->Answer(IDYES);
    view->SetApplyState(true, 0);
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().front().text, "This incomplete move will not be saved to drive. Continue?");
    EXPECT_FALSE(Contains(drive.Storage()->UserMemory(), "Half done"));

    CloseView(view);
    view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    dialog = view->GetIndexDialog();
    dialog->SelectIndex(3);
    ASSERT_NE(dialog->GetIndex(), nullptr);
    EXPECT_EQ(dialog->GetIndex()->GetName(), "");
    EXPECT_FALSE(dialog->GetEditor()->IsModified());
}

TEST_F(MotionViewsEndToEndTest, TheJogViewShowsTheJogSettingsAFreshDriveHolds)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    app->GetTransferManager()->ReadTransfer(23, 0);
    app->GetTransferManager()->ReadTransfer(23, 1);
    CJogOnlyConfigView* view = OpenJog();
    ASSERT_NE(view, nullptr);
    CJogEditPane* pane = view->GetJogPane();
    ASSERT_NE(pane, nullptr);
    // The drive holds acceleration, deceleration and four speeds with 16
    // fraction bits, per loop sample; the loop runs at half the switching
    // frequency. The view shows them per second, none of them empty.
    const std::vector<std::uint8_t> block = sim.GetBlockImage(kJoggingBlock).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(block.size(), 24u);
    const double rate = drive.Setup().profile.outputSwitchingFrequency / 65536.0 * 1000.0 / 2.0;
    const struct {
        int edit;
        std::size_t value;
        double perSecond;
    } rows[] = {
        {kv_resources::IDC_JE_V0, 2, rate},           {kv_resources::IDC_JE_V1, 3, rate},
        {kv_resources::IDC_JE_V2, 4, rate},           {kv_resources::IDC_JE_V3, 5, rate},
        {kv_resources::IDC_JE_ACCEL, 0, rate * rate}, {kv_resources::IDC_JE_DECEL, 1, rate * rate},
    };
    for (const auto& row : rows) {
        const double held = static_cast<double>(Fixed(block, row.value)) / 65536.0 * row.perSecond;
        const std::string text = pane->GetDlgItemText(row.edit);
        ASSERT_FALSE(text.empty()) << "edit " << row.edit;
        EXPECT_GT(held, 0.0) << "edit " << row.edit;
        EXPECT_NEAR(std::stod(text), held, 1e-2 * held) << "edit " << row.edit;
    }
}

TEST_F(MotionViewsEndToEndTest, JogSpeedsAndAPlotTimeAppliedFromTheJogViewAreTheDrivesAfterAReconnect)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The drive's user area holds the texts of an earlier apply, without a
    // plot time.
    ASSERT_TRUE(app->StoreStorageArea());
    CJogOnlyConfigView* view = OpenJog();
    ASSERT_NE(view, nullptr);
    CJogEditPane* pane = view->GetJogPane();
    ASSERT_NE(pane, nullptr);
    // Typed as a user types them: the speeds in the edit pane, the plot
    // time in the calculation pane's condition form.
    auto* form = dynamic_cast<CJogCondForm*>(view->GetCalcsDialog()->GetConditionForm());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Type(*pane, kv_resources::IDC_JE_V0, "1234"));
    ASSERT_TRUE(Type(*pane, kv_resources::IDC_JE_V1, "567"));
    ASSERT_TRUE(Type(*form, kv_resources::IDC_CF_PLOT_TIME, "7.25"));
    // Leaving the last edit commits it.
    ASSERT_TRUE(FocusOn(pane->GetDlgItem(kv_resources::IDC_JE_V0)));
    ASSERT_TRUE(view->IsModified());
    double entered0 = 0.0;
    double entered1 = 0.0;
    ASSERT_TRUE(pane->GetEditor()->GetDouble(kv_ii::kFieldJogSpeed0, entered0));
    ASSERT_TRUE(pane->GetEditor()->GetDouble(kv_ii::kFieldJogSpeed0 + 1, entered1));
    EXPECT_NEAR(entered0, 1234.0, 1.0);
    EXPECT_NEAR(entered1, 567.0, 1.0);
    const std::vector<std::uint8_t> blockBefore =
        sim.GetBlockImage(kJoggingBlock).value_or(std::vector<std::uint8_t>(16, 0));
    ASSERT_GE(blockBefore.size(), 16u);
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;

    // The drive's jogging block holds the new speeds in its third and
    // fourth values (the reconnection below reads them back), and its user
    // memory the plot time.
    const std::vector<std::uint8_t> block = sim.GetBlockImage(kJoggingBlock).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(block.size(), 16u);
    EXPECT_NE(Fixed(block, 2), Fixed(blockBefore, 2));
    EXPECT_NE(Fixed(block, 3), Fixed(blockBefore, 3));
    ASSERT_NE(Fixed(block, 3), 0);
    EXPECT_NEAR(static_cast<double>(Fixed(block, 2)) / static_cast<double>(Fixed(block, 3)), 1234.0 / 567.0, 1e-3);
    const double plotTime = 7.25;
    std::vector<std::uint8_t> plotBytes(sizeof plotTime);
    std::memcpy(plotBytes.data(), &plotTime, sizeof plotTime);
    EXPECT_TRUE(Contains(drive.Storage()->UserMemory(), plotBytes));
    CloseView(view);

    // Away from the drive and back: the jog view shows the drive's values.
    LONG result = 0;
    ASSERT_EQ(pellix->Disconnect(&result), S_OK);
    PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->InitComPort(&opened), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG read = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
    app->GetTransferManager()->ReadTransfer(23, 0);
    app->GetTransferManager()->ReadTransfer(23, 1);
    view = OpenJog();
    ASSERT_NE(view, nullptr);
    pane = view->GetJogPane();
    double shown = 0.0;
    ASSERT_TRUE(pane->GetEditor()->GetDouble(kv_ii::kFieldJogSpeed0, shown));
    EXPECT_NEAR(shown, entered0, 1e-3 * entered0);
    ASSERT_TRUE(pane->GetEditor()->GetDouble(kv_ii::kFieldJogSpeed0 + 1, shown));
    EXPECT_NEAR(shown, entered1, 1e-3 * entered1);
    form = dynamic_cast<CJogCondForm*>(view->GetCalcsDialog()->GetConditionForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgItemText(kv_resources::IDC_CF_PLOT_TIME), "7.25");
    EXPECT_TRUE(faults.empty());
}

// What a user of a 1600 x 1000 screen and of one 1280 pixels wide sees of
// the views that hold a plot beside their controls: the Jog and Indexes
// views, and the Scope opened beside Sequence 0. Every control of each is
// whole in the room its area gives, and no view needs scrolling sideways
// (the views lay out for their room, and the Scope opens beside another
// view only where both fit, whichever of the two opens first).
TEST_F(MotionViewsEndToEndTest, TheScopeBesideAViewAndTheJogAndIndexesViewsShowEveryControlWhole)
{
    Connect();
    CMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    QWidget* window = frame->GetWidget();
    window->show();
    const auto everyControlWhole = [](CView* view, const std::string& what) {
        auto* form = dynamic_cast<CFormView*>(view);
        ASSERT_NE(form, nullptr) << what;
        auto* area = qobject_cast<QScrollArea*>(form->GetViewContainer());
        ASSERT_NE(area, nullptr) << what;
        PumpEvents();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << what << " scrolls sideways";
        const QRect room(QPoint(0, 0), area->viewport()->size());
        int checked = 0;
        for (QWidget* control : area->widget()->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(area->widget()) || control->size().isEmpty())
                continue;
            const QRect placed(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            ++checked;
            EXPECT_TRUE(room.contains(placed))
                << what << ": " << control->metaObject()->className() << " \""
                << control->property("text").toString().toStdString() << "\" at " << placed.x() << "," << placed.y()
                << " " << placed.width() << "x" << placed.height() << " outside the room " << room.width() << "x"
                << room.height();
        }
        EXPECT_GT(checked, 10) << what;
    };
    const auto close = [](CView* view) {
        if (view != nullptr)
            CloseView(view);
    };
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        const std::string at = " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
        window->setGeometry(QRect(QPoint(0, 0), size));
        PumpEvents();
        ASSERT_EQ(window->width(), size.width());

        CJogOnlyConfigView* jog = OpenJog();
        ASSERT_NE(jog, nullptr);
        everyControlWhole(jog, "the Jog view" + at);
        close(jog);
        CIndexOnlyConfigView* indexes = OpenIndexes();
        ASSERT_NE(indexes, nullptr);
        everyControlWhole(indexes, "the Indexes view" + at);
        close(indexes);

        // Sequence 0, then the Scope, as their commands open them.
        ASSERT_NE(app->OpenView(kSequencingView), nullptr) << at;
        PumpEvents();
        ASSERT_NE(app->OpenView(kScopeView), nullptr) << at;
        PumpEvents();
        CView* scope = app->FindOpenView("Scope");
        ASSERT_NE(scope, nullptr) << at;
        EXPECT_EQ(window->width(), size.width()) << "the window stays as the user has it";
        everyControlWhole(scope, "the Scope" + at);
        CView* sequence = app->FindOpenView("Sequencing");
        if (sequence != nullptr && frame->GetMDITabGroupCount() == 2)
            everyControlWhole(sequence, "Sequence 0 beside the Scope" + at);
        close(scope);
        close(app->FindOpenView("Sequencing"));

        // A view opened while the Scope is open is the active one and is
        // whole, and so is the Scope where the two stand side by side.
        const auto openedWithTheScope = [&](CView* view, const std::string& what) {
            ASSERT_NE(view, nullptr) << what;
            EXPECT_EQ(static_cast<CFrameWnd*>(frame->MDIGetActive()), view->GetParentFrame())
                << what << ": the view just opened is the active one";
            everyControlWhole(view, what);
            CView* pinned = app->FindOpenView("Scope");
            ASSERT_NE(pinned, nullptr) << what;
            if (frame->GetMDITabGroupCount() == 2)
                everyControlWhole(pinned, "the Scope beside " + what);
        };
        // The Scope first, then the Jog view: the Scope's group gives the
        // wider view its room, or the Scope becomes one of its tabs.
        ASSERT_NE(app->OpenView(kScopeView), nullptr) << at;
        PumpEvents();
        jog = OpenJog();
        openedWithTheScope(jog, "the Jog view opened after the Scope" + at);
        // Another view after that, in place of the Jog view: the Scope's
        // group is placed again, wherever the groups left it.
        indexes = OpenIndexes();
        openedWithTheScope(indexes, "the Indexes view opened after the Jog view and the Scope" + at);
        scope = app->FindOpenView("Scope");
        close(indexes);
        close(scope);
    }
}

}  // namespace
}  // namespace shell_test
