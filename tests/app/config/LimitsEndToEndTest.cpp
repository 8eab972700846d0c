// The limit, stop and power-up pages in the program on the real drive-access
// server, connected over a pty to the simulated drive: one value changed and
// applied on each page lands in the drive's block while the block's other
// values stay as they were, and a value the page refuses never reaches the
// drive.

#include <QTest>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/config/ConfTemperatureView.h"
#include "app/config/ConfThermistorView.h"
#include "app/config/DriveConfCurrentLimitsView.h"
#include "app/config/DriveConfPositionLimitsView.h"
#include "app/config/DriveConfStartUpView.h"
#include "app/config/DriveConfStopView.h"
#include "app/config/DriveConfVelocityLimitsView.h"
#include "app/config/DriveConfVoltageLimitsView.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlaceholderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

// Runs the program's configuration pages against a simulated drive behind a pty and judges them by
// what the drive holds. StartConnected comes first, since it starts the simulator and fills the
// interface pointer that ReadVerified and DriveValues read through. A test then notes the drive's
// values, loads the transfer classes the page shows, opens the page, works its controls through
// Type or a click, sends Apply and reads the same codes again. The drive, its simulator and the
// pointer are shared by the helpers, while each test owns its app and ends it with ExitInstance
// before TearDown stops the simulator.
class LimitsEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    // The app is returned even when the server is not ready, and pellix is then left unset.
    // Callers therefore assert IsServerReady before they read any drive value.
    std::unique_ptr<TestApp> StartConnected()
    {
        auto app = StartWithProjectOnPort(sim.StartPty());
        if (app->IsServerReady())
            app->GetPellix(pellix);
        return app;
    }
    // Queues one verified read and waits on its handle, so the status belongs to this read and not
    // to other traffic. It counts as done only when exactly one message was queued and exactly one
    // was sent.
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    // The drive's values of the codes, read from the drive's block first.
    std::map<LONG, double> DriveValues(LONG block, const std::vector<LONG>& codes)
    {
        // A parameter code carries its block in the upper 16 bits, so block 0x33 is requested as
        // 0x40330000 and its values are then fetched as 0x330000, 0x330001 and so on.
        EXPECT_TRUE(ReadVerified(0x40000000 | (block << 16))) << std::hex << block;
        std::map<LONG, double> values;
        for (LONG code : codes) {
            double value = 0;
            PARAMETER_ERRORS error = PARAMETER_OK;
            // A code that does not come back as a double without error is read again as a whole
            // number. If that fails too, the test is marked failed but goes on with 0 for this
            // code.
            if (pellix->GetParameterValueDouble(code, &value, &error) != S_OK || error != PARAMETER_OK) {
                LONG whole = 0;
                EXPECT_EQ(pellix->GetParameterValueInt(code, &whole, &error), S_OK) << std::hex << code;
                value = whole;
            }
            values[code] = value;
        }
        // Being a map by code, the result can be compared as a whole with an earlier one, which
        // the refusal test does.
        return values;
    }
    // Types a value as a user would: focus in, text, focus on to another control. The assertions
    // here end only this helper, so a caller that does not check for fatal failures carries on
    // after one.
    static void Type(CWnd* view, int editId, const std::string& text, int nextId)
    {
        CWnd* edit = view->GetDlgItem(editId);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        // Focus may arrive only after events are handled, so it is polled up to 200 times with 5
        // ms between tries, about a second in all.
        for (int i = 0; i < 200 && CWnd::GetFocus() != edit; ++i) {
            PumpEvents();
            QTest::qWait(5);
        }
        ASSERT_EQ(CWnd::GetFocus(), edit);
        edit->SetWindowText(text);
        // Taking the focus away is what ends the entry; tests look at the edit's balloon tip right
        // after this call, before anything is applied.
        view->GetDlgItem(nextId)->SetFocus();
        PumpEvents();
    }
    // The Power-up page open on the drive's settings, its "Set position"
    // box flipped as the user flips it; `ticked`: whether it was ticked.
    static void FlipSetPositionOnPowerUp(TestApp& app, CDriveConfStartUpView*& view, bool& ticked)
    {
        qvx_drive::TransferManager* manager = app.GetTransferManager();
        // The view and the old tick come back through reference parameters because the ASSERT
        // macros need a function that returns void.
        ASSERT_NE(manager, nullptr);
        // Class 39 is read for both model indexes before the page opens, so the tick noted below
        // is the drive's setting.
        manager->EnsureTransfer(39);
        manager->ReadTransfer(39, 0);
        manager->ReadTransfer(39, 1);
        view = dynamic_cast<CDriveConfStartUpView*>(app.OpenView(636));
        ASSERT_NE(view, nullptr);
        auto* box = view->GetDlgItemAs<CButton>(IDC_SU_SET_POSITION);
        ASSERT_NE(box, nullptr);
        ticked = box->GetCheck() == BST_CHECKED;
        // Setting the check state by code sends no click notification, so the BN_CLICKED command
        // is sent by hand afterwards. Without it the page would not learn of the change and would
        // not become modified.
        box->SetCheck(ticked ? BST_UNCHECKED : BST_CHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SU_SET_POSITION, BN_CLICKED),
                          reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
        ASSERT_TRUE(view->IsModified());
    }
    // SendMessage returns only after the view has handled the command, and the pump then lets
    // queued events run, so callers can check the outcome at once.
    static void Apply(CView* view)
    {
        view->SendMessage(WM_COMMAND, 1, 0);
        PumpEvents();
    }
    // Closes the whole document, not just the view. The view pointer must not be used afterwards.
    static void Close(CView* view)
    {
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    // Refers into drive, so drive has to be declared before it.
    drivesim::DriveSimulator& sim = drive.Sim();
    CComPtr<IPellix> pellix;
};

// Each row of the table is one page. The row's block is read before and after the apply, and the
// changed value must differ from its old one, so a page that writes nothing cannot pass.
TEST_F(LimitsEndToEndTest, OneValueAppliedOnEachPageLandsInTheDriveAndTheOthersStay)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    struct Row {
        UINT viewId;
        int edit;
        int next;
        LONG block;
        LONG code;  // the value changed
        // Codes that must come through unchanged. A value altered through firstEdit does not
        // belong here.
        std::vector<LONG> others;
        // A page can draw on more than one class; the voltage page needs 33 and 49, and both are
        // loaded before it opens.
        std::vector<int> classes;  // the page's transfer classes
        const char* typed;
        // The typed text is in the page's unit, so the two can differ in scale: "1.5" in the peak
        // time box is stored as 1500.
        double stored;  // the value the drive then holds, in its units
        // A value typed first to keep the page's values in order (0: none).
        int firstEdit = 0;
        // Read only when firstEdit is not 0, so rows that need no preparing entry leave both out.
        const char* firstTyped = nullptr;
    };
    const Row rows[] = {
        {630, IDC_CUR_PEAK_TIME, IDC_CUR_FOLDBACK, 0x03, 0x030007, {0x030006, 0x030008, 0x030009}, {10}, "1.5", 1500},
        {631,
         IDC_VEL_ZERO_WINDOW,
         IDC_VEL_AT_WINDOW,
         0x33,
         0x330001,
         {0x330000, 0x330002, 0x330003, 0x330004},
         {46},
         "75",
         75},
        // The under voltage typed lies above the drive's nominal bus voltage
        // (48 V): the nominal one is raised first, still below the over voltage.
        {629,
         IDC_VOLT_UNDER,
         IDC_VOLT_OVER,
         0x1A,
         0x1A0001,
         {0x1A0000, 0x1A0002},
         {33, 49},
         "60",
         60,
         IDC_VOLT_NOMINAL,
         "80"},
        {632, IDC_POS_IN_POSITION, IDC_POS_IN_HOME, 0x3C, 0x3C0005, {0x3C0004, 0x3C0006, 0x3C0009}, {30}, "75", 75},
        {635, IDC_STOP_POSITION_MODE, IDC_STOP_VELOCITY_MODE, 0x44, 0x440002, {0x440003}, {31, 47}, "15000000", 1.5e7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewId);
        std::vector<LONG> codes = row.others;
        codes.push_back(row.code);
        const std::map<LONG, double> before = DriveValues(row.block, codes);
        // Both models hold what the drive holds.
        for (int cls : row.classes) {
            manager->EnsureTransfer(cls);
            manager->ReadTransfer(cls, 0);
            manager->ReadTransfer(cls, 1);
        }
        auto* view = dynamic_cast<CQVXFormView*>(app->OpenView(row.viewId));
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(dynamic_cast<CLimitEditView*>(view) == nullptr);
        // The preparing entry hands the focus straight to the row's own edit, which is typed into
        // next.
        if (row.firstEdit != 0)
            Type(view, row.firstEdit, row.firstTyped, row.edit);
        Type(view, row.edit, row.typed, row.next);
        // An empty tip title means the page took the value. This is checked before the apply, so a
        // refused entry is reported with the page's own text.
        ASSERT_EQ(view->GetDlgItem(row.edit)->GetBalloonTip().title, "")
            << view->GetDlgItem(row.edit)->GetBalloonTip().text;
        ASSERT_TRUE(view->IsModified());
        Apply(view);
        EXPECT_FALSE(view->IsModified());

        const std::map<LONG, double> after = DriveValues(row.block, codes);
        EXPECT_NE(after.at(row.code), before.at(row.code)) << std::hex << row.code;
        // The tolerance is a thousandth of the expected value, 1.5 for 1500, to allow for unit
        // conversion. The other values are compared exactly, because they should not have been
        // touched.
        EXPECT_NEAR(after.at(row.code), row.stored, row.stored * 1e-3) << std::hex << row.code;
        for (LONG other : row.others)
            EXPECT_EQ(after.at(other), before.at(other)) << std::hex << other;
        Close(view);
    }
    app->ExitInstance();
}

TEST_F(LimitsEndToEndTest, TheLimitsCommandsOpenThePages)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    CMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Command 1230 leads to one of two pages depending on this feature, so its row picks document
    // name, title and view type to match.
    const bool thermistor = !frame->LacksFeature11();
    const struct {
        UINT command;
        const char* document;  // the template's document name
        const char* title;
        // A type cannot be stored in a table, so each row holds a function that tests the cast.
        // The unary plus in the 1230 row turns both lambdas into plain function pointers, giving
        // the conditional a common type.
        bool (*isPage)(CView*);
    } rows[] = {
        {1226, "Voltage", "Voltage Limits",
         [](CView* v) { return dynamic_cast<CDriveConfVoltageLimitsView*>(v) != nullptr; }},
        {1227, "Current", "Current Limits",
         [](CView* v) { return dynamic_cast<CDriveConfCurrentLimitsView*>(v) != nullptr; }},
        {1228, "Velocity", "Velocity Limits",
         [](CView* v) { return dynamic_cast<CDriveConfVelocityLimitsView*>(v) != nullptr; }},
        {1229, "Position", "Position Limits",
         [](CView* v) { return dynamic_cast<CDriveConfPositionLimitsView*>(v) != nullptr; }},
        {1230, thermistor ? "Thermistor" : "Temperature", thermistor ? "Thermistor Limits" : "Temperature Limits",
         thermistor ? +[](CView* v) { return dynamic_cast<CConfThermistorView*>(v) != nullptr; }
                    : +[](CView* v) { return dynamic_cast<CConfTemperatureView*>(v) != nullptr; }},
        {1231, "Stop", "Stop Limits", [](CView* v) { return dynamic_cast<CDriveConfStopView*>(v) != nullptr; }},
        {1232, "Power-up", "Power-up", [](CView* v) { return dynamic_cast<CDriveConfStartUpView*>(v) != nullptr; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        frame->SendMessage(WM_COMMAND, row.command);
        PumpEvents();
        CView* view = app->FindOpenView(row.document);
        ASSERT_NE(view, nullptr) << row.document;
        EXPECT_TRUE(row.isPage(view));
        EXPECT_EQ(dynamic_cast<CPlaceholderView*>(view), nullptr);
        // Finding the title at position 0 is a prefix test; the frame's text may go on after it.
        EXPECT_EQ(view->GetParentFrame()->GetWindowText().rfind(row.title, 0), 0u);
    }
    app->ExitInstance();
}

// Covers two moments of refusal: on leaving the field, shown as "Input Error", and on apply, shown
// as "Range Error". In either case the drive's values must equal the ones read at the start.
TEST_F(LimitsEndToEndTest, RefusedValuesNeverReachTheDrive)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    const std::vector<LONG> voltages = {0x1A0000, 0x1A0001, 0x1A0002};
    const std::map<LONG, double> before = DriveValues(0x1A, voltages);
    for (int cls : {33, 49}) {
        manager->EnsureTransfer(cls);
        manager->ReadTransfer(cls, 0);
        manager->ReadTransfer(cls, 1);
    }
    auto* view = dynamic_cast<CDriveConfVoltageLimitsView*>(app->OpenView(629));
    ASSERT_NE(view, nullptr);
    // Beyond the board's range, then out of order with the under voltage.
    Type(view, IDC_VOLT_OVER, "100000", IDC_VOLT_UNDER);
    EXPECT_EQ(view->GetDlgItem(IDC_VOLT_OVER)->GetBalloonTip().title, "Input Error");
    // With 75 as the under voltage and 72 as the over voltage the pair is in the wrong order,
    // which the page reports when applied.
    Type(view, IDC_VOLT_UNDER, "75", IDC_VOLT_OVER);
    Type(view, IDC_VOLT_OVER, "72", IDC_VOLT_UNDER);
    ASSERT_TRUE(view->IsModified());
    Apply(view);
    EXPECT_EQ(view->GetDlgItem(IDC_VOLT_OVER)->GetBalloonTip().title, "Range Error");
    // A refused apply keeps the page modified, so the user's entries are still pending.
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(DriveValues(0x1A, voltages), before);
    Close(view);

    // The velocity limit above the over speed is refused on the page.
    const std::vector<LONG> velocities = {0x330000, 0x330004, 0x330005};
    const std::map<LONG, double> velocitiesBefore = DriveValues(0x33, velocities);
    manager->ReadTransfer(46, 0);
    manager->ReadTransfer(46, 1);
    auto* velocity = dynamic_cast<CDriveConfVelocityLimitsView*>(app->OpenView(631));
    ASSERT_NE(velocity, nullptr);
    // The limit is taken from the page itself, so the value typed is in the same unit. Doubling
    // and adding 100 exceeds it even when it is 0: 0 gives 100, 3000 gives 6100.
    const double overSpeed = std::stod(velocity->GetDlgItem(IDC_VEL_OVER_SPEED)->GetWindowText());
    Type(velocity, IDC_VEL_POSITIVE, std::to_string(overSpeed * 2 + 100), IDC_VEL_NEGATIVE);
    EXPECT_EQ(velocity->GetDlgItem(IDC_VEL_POSITIVE)->GetBalloonTip().title, "Input Error");
    // Applied although the entry was refused, to show that the refused text is not sent along.
    Apply(velocity);
    EXPECT_EQ(DriveValues(0x33, velocities), velocitiesBefore);
    Close(velocity);
    app->ExitInstance();
}

TEST_F(LimitsEndToEndTest, APowerUpChoiceAppliedLandsInTheDrive)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    const std::vector<LONG> codes = {0x2A0000, 0x2A0003, 0x2A0004, 0x2A0005, 0x2A0006};
    const std::map<LONG, double> before = DriveValues(0x2A, codes);
    CDriveConfStartUpView* view = nullptr;
    bool ticked = false;
    // A failed assertion inside the helper would leave view null, so the test stops here instead
    // of using it.
    ASSERT_NO_FATAL_FAILURE(FlipSetPositionOnPowerUp(*app, view, ticked));
    Apply(view);
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());
    const std::map<LONG, double> after = DriveValues(0x2A, codes);
    // The box was flipped, so a tick found at the start must now be stored as 0 and an empty box
    // as 1.
    EXPECT_EQ(after.at(0x2A0005), ticked ? 0 : 1);
    for (LONG code : codes) {
        if (code != 0x2A0005)
            EXPECT_EQ(after.at(code), before.at(code)) << std::hex << code;
    }
    app->ExitInstance();
}

// The drive stops answering: the apply's write gets no answer, the server
// closes the link, and the user is told once, by the page, that the drive
// did not answer; the page stays pending. Nothing more is said of the loss.
TEST_F(LimitsEndToEndTest, APowerUpApplyTheDriveDoesNotAnswerIsToldOnceByThePage)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    CDriveConfStartUpView* view = nullptr;
    bool ticked = false;
    ASSERT_NO_FATAL_FAILURE(FlipSetPositionOnPowerUp(*app, view, ticked));
    // Boxes shown so far are counted, so that only those caused by the apply are judged.
    const std::size_t before = boxes->ShownBoxes().size();
    // The drive goes silent only now, because connecting and loading the page need its answers.
    sim.SetSilent(true);
    Apply(view);
    // Keeps handling events for about 200 ms more, so a second box that comes late would still be
    // counted.
    for (int i = 0; i < 20; ++i) {
        PumpEvents();
        QTest::qWait(10);
    }
    EXPECT_TRUE(view->LastApplyFailed());
    EXPECT_TRUE(view->IsModified());
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1) << boxes->ShownBoxes().back().text;
    const std::string& text = boxes->ShownBoxes().back().text;
    EXPECT_EQ(text.rfind("The changes of \"Power-up\" could not be written to the drive.", 0), 0u) << text;
    // The text has to give the missing answer as the cause, not a reply of the wrong size.
    EXPECT_NE(text.find("no answer"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong size"), std::string::npos) << text;
    // The drive answers again before the program shuts down.
    sim.SetSilent(false);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
