// The commutation pane on the Motor page, opened by the program on the fake
// server (offscreen): what it shows by motor and option code, its refusals,
// the apply's recorded writes and the commutation reset.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/AutoCommutationData.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationPane.h"
#include "app/motor/CommutationParametersForm.h"
#include "app/motor/MotorDataView.h"
#include "app/motor/MotorServices.h"
#include "app/resources/MotorResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiDefs.h"

namespace shell_test {
namespace {

using namespace kv_resources;

// These codes address the drive's parameters in the calls below. They must match the integers the
// program passes, because answers are registered under them and expected call texts are built from
// them.
constexpr int kMotorType = 0x30010;
constexpr int kFeedbackDevice = 0x2D0003;
constexpr int kHallPhasing = 0x1E000D;
constexpr int kOptionCode = 0x2C000C;
constexpr int kSyncWord = 0x3002C;

// The application's services with the drive's routines switched on by the
// test.
class RoutineServices : public IMotorServices {
public:
    // Keeps a plain pointer and takes no ownership, so the wrapped services must outlive this
    // object.
    explicit RoutineServices(IMotorServices* app) : app_(app) {}
    int GetOptionCode() override { return app_->GetOptionCode(); }
    void InitMotorCommutationFields(CommutationSettings& s) override { app_->InitMotorCommutationFields(s); }
    bool WriteSourceDependentData() override { return app_->WriteSourceDependentData(); }
    bool IsDriveEnabled() override { return app_->IsDriveEnabled(); }
    void StoreToDrive() override { app_->StoreToDrive(); }
    void UpdateAllDocuments(CView* sender) override { app_->UpdateAllDocuments(sender); }
    void SetMotorViewOpen(bool open) override { app_->SetMotorViewOpen(open); }
    // This and GetResolverResolution answer from the public fields instead of forwarding. While
    // the wrapper is installed, the program's own values for these two are hidden, even if a test
    // sets neither field.
    bool IsHomingActive() override { return homing; }
    bool IsPhaseDetectActive() override { return app_->IsPhaseDetectActive(); }
    int GetResolverResolution() override { return resolverResolution; }
    bool homing = false;
    // The low 16 bits hold the fine bit count, so a test that packs (16 << 16) | 12 asks for 12
    // fine bits.
    int resolverResolution = 0;

private:
    IMotorServices* app_;
};

// Refuses whatever change it is asked to approve and accepts the notices of finished reads and
// writes, so a test that subscribes it sees the effect of the refusal alone.
class Veto : public qvx_drive::ITransferSubscriber {
public:
    bool ApproveChange(int) override { return false; }
    bool TransferWritten(int) override { return true; }
    bool TransferRead(int) override { return true; }
};

// Tests call StartOn, register further answers, then call Open, click or apply, and compare the
// fake's recorded calls. Many loop over rows with a fresh application per row, closing its
// documents at the end of the row while the fake and the services are still there.
class CommutationPaneTest : public ServicesTest {
protected:
    // The defaults describe a drive with feedback device 3 and 120-degree halls; a test names just
    // the fields it varies. The phasing is text because the parameter is read as a string.
    struct Drive {
        int motorType = 0;
        int feedbackDevice = 3;
        int optionCode = 0;
        const char16_t* phasing = u"120";
    };
    std::unique_ptr<TestApp> StartOn(const Drive& drive)
    {
        // The cache is reached through static functions, so its state outlasts one application.
        // Without the reset, a row would start with the hall and encoder choices left by the row
        // before.
        CommutationCache::Reset();
        auto app = StartWithServer();
        fake = Fake();
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing fake is
        // recorded here and the function returns early instead of dereferencing null.
        EXPECT_NE(fake, nullptr);
        if (fake == nullptr)
            return app;
        // The answers are registered before a caller opens the view, since the pane fills its
        // controls from them while it opens.
        fake->SetAnswer("GetParameterValueInt", kMotorType, ValueAnswer(drive.motorType));
        fake->SetAnswer("GetParameterValueInt", kFeedbackDevice, ValueAnswer(drive.feedbackDevice));
        fake->SetAnswer("GetParameterValueInt", kOptionCode, ValueAnswer(drive.optionCode));
        fake->SetAnswer("GetParameterString", kHallPhasing, TextAnswer(drive.phasing));
        // The number of motor poles. The resolver test overrides it to check how it enters the
        // count calculation.
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, RealAnswer(4));
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    CCommutationPane* Open(TestApp& app)
    {
        // A null result means the view did not open or has another type. A non-null pane therefore
        // also proves that `view` is set, which is why tests assert the pane alone and then use
        // both.
        view = dynamic_cast<CMotorDataView*>(app.OpenView(612));
        return view != nullptr ? view->GetCommutationPane() : nullptr;
    }
    static void Click(CCommutationPane& pane, int id, bool checked)
    {
        // Setting the check state sends no notification, so the click message is sent by hand
        // afterwards. The state has to come first because the handler runs inside SendMessage and
        // reads the box as the user would have left it. For a push button the state is irrelevant
        // and just the message counts.
        pane.CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pane.GetDlgItem(id)));
    }
    static void ChooseSpacing(CCommutationPane& pane, const std::string& text)
    {
        auto* spacing = pane.GetDlgItemAs<CComboBox>(IDC_COMM_HALL_SPACING);
        // The search starts at the top of the list and needs the whole text to match. SetCurSel
        // does not notify the parent, hence the explicit selection-change message that follows.
        spacing->SetCurSel(spacing->FindStringExact(-1, text));
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMM_HALL_SPACING, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(spacing));
    }
    static std::string Selected(CComboBox* combo)
    {
        // With no combo or no selection this gives an empty string, so a comparison with an
        // expected entry fails cleanly instead of reading entry -1.
        return combo != nullptr && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : std::string();
    }
    std::vector<std::string> Calls() const { return fake->CallTexts(); }
    bool Called(const std::string& call) const
    {
        // Calls() returns a new vector each time, so one copy is kept; begin and end taken from
        // two separate calls would belong to different vectors.
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Gives the position of the first matching call, or the number of calls if there is none. In
    // EXPECT_LT(At(a), At(b)) a missing `a` fails, but a missing `b` passes, since with 10 calls
    // At(b) is 10. That is why ordering chains end with a check that the last position is below
    // Calls().size().
    std::size_t At(const std::string& call) const
    {
        const auto calls = Calls();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    bool Enabled(CCommutationPane& pane, int id) { return pane.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Checked(CCommutationPane& pane, int id) { return pane.IsDlgButtonChecked(id) == BST_CHECKED; }

    // StartOn and Open replace these two plain pointers, so a test must not keep values from an
    // earlier row.
    FakePellix* fake = nullptr;
    CMotorDataView* view = nullptr;
};

// The feedback device and motor type stay the same in the rows, so the option code alone decides
// the result. The encoder counts as used in each row, and sinusoidal stays visible because it is
// the mode left when the halls are gone.
TEST_F(CommutationPaneTest, ResolverInputsUseTheEncoderAndLeaveNoHallsOrTrapezoidal)
{
    struct Row {
        int optionCode;
        bool halls;
        bool trapezoidalEnabled;
    };
    // Option codes 1, 4 and 5 stand for resolver inputs here; 0 and 3 keep the hall box checked
    // and usable. Trapezoidal follows the halls, as it cannot be chosen without them.
    const Row rows[] = {{0, true, true}, {3, true, true}, {1, false, false}, {4, false, false}, {5, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.optionCode);
        auto app = StartOn({.motorType = 1, .feedbackDevice = 3, .optionCode = row.optionCode});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->IsEncoderUsed());
        EXPECT_EQ(Checked(*pane, IDC_COMM_HALLS), row.halls);
        EXPECT_EQ(Enabled(*pane, IDC_COMM_HALLS), row.halls);
        EXPECT_EQ(Enabled(*pane, IDC_COMM_TRAPEZOIDAL), row.trapezoidalEnabled);
        EXPECT_TRUE(pane->GetDlgItem(IDC_COMM_SINUSOIDAL)->IsWindowVisible());
        EXPECT_FALSE(pane->GetDlgItem(IDC_COMM_PHASE_PAIR)->IsWindowVisible());
        EXPECT_TRUE(boxes->ShownBoxes().empty());
        // Inside the Commutation box.
        CRect placed, group;
        // Both rectangles are in screen coordinates, so they can be compared although the pane and
        // the group box have different parents. Just the pane's top left corner is tested.
        pane->GetWindowRect(&placed);
        view->GetDlgItem(IDC_MOTOR_COMMUTATION_GROUP)->GetWindowRect(&group);
        EXPECT_TRUE(group.PtInRect(placed.TopLeft()));
        app->CloseAllDocuments(TRUE);
    }
}

// Clearing the hall box is refused for two separate reasons: device 2 leaves no encoder to
// commutate with, or the halls supply the velocity. The last row has neither obstacle and shows
// what a permitted change does.
TEST_F(CommutationPaneTest, TheHallBoxStaysCheckedWhileNothingElseCommutatesOrHallsGiveTheVelocity)
{
    struct Row {
        int feedbackDevice;
        int velocityCode;
        const char* message;
    };
    const Row rows[] = {
        {2, 0, "Cannot disable both encoder and commutation sensor."},
        {3, 0x2F0049, "Cannot disable the commutation sensor - it is being used for Velocity Feedback."},
        {3, 0x2F004A, "Cannot disable the commutation sensor - it is being used for Velocity Feedback."},
        {3, 0, nullptr},
    };
    for (const Row& row : rows) {
        // The device goes above the 24-bit code to give each row its own trace number: device 3
        // with 0x2F0049 becomes 0x32F0049.
        SCOPED_TRACE(row.feedbackDevice * 0x1000000 + row.velocityCode);
        auto app = StartOn({.motorType = 1, .feedbackDevice = row.feedbackDevice});
        if (row.velocityCode != 0)
            fake->SetAnswer("GetParameterValueInt", row.velocityCode, ValueAnswer(29));
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(Checked(*pane, IDC_COMM_HALLS));
        // Boxes are counted relative to this point, so one shown while the pane opened would not
        // be taken for the refusal.
        const std::size_t before = boxes->ShownBoxes().size();
        // The reply has to be in place before the click, because the message box is shown and
        // answered inside the SendMessage call.
        boxes->Answer(IDOK);
        Click(*pane, IDC_COMM_HALLS, false);
        if (row.message != nullptr) {
            ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().text, row.message);
            EXPECT_EQ(boxes->ShownBoxes().back().type, UINT(MB_OK | MB_ICONWARNING));
            // Click has already cleared the box, so finding it checked proves that the refusal put
            // it back. The cache and the modified flag must agree with that, or a later apply
            // would write a change the user was denied.
            EXPECT_TRUE(Checked(*pane, IDC_COMM_HALLS));
            EXPECT_TRUE(CommutationCache::IsHallSensorUsed());
            EXPECT_FALSE(view->IsModified());
        } else {
            EXPECT_EQ(boxes->ShownBoxes().size(), before);
            EXPECT_FALSE(Checked(*pane, IDC_COMM_HALLS));
            EXPECT_FALSE(CommutationCache::IsHallSensorUsed());
            // Without halls the encoder commutates sinusoidally.
            EXPECT_TRUE(Checked(*pane, IDC_COMM_SINUSOIDAL));
            EXPECT_FALSE(Enabled(*pane, IDC_COMM_TRAPEZOIDAL));
            EXPECT_TRUE(view->IsModified());
        }
        app->CloseAllDocuments(TRUE);
    }
}

// The stored text is matched to an entry of the list. A spacing that is neither 60 nor 120, such
// as 90, adds a third entry, "Other", so the pane can show it without claiming a spacing it does
// not have.
TEST_F(CommutationPaneTest, TheHallSpacingShowsSixtyOneTwentyOrOther)
{
    struct Row {
        const char16_t* stored;
        const char* shown;
        int entries;
    };
    const Row rows[] = {{u"60", "60", 2}, {u"120", "120", 2}, {u"", "120", 2}, {u"90", "Other", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        auto app = StartOn({.phasing = row.stored});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        auto* spacing = pane->GetDlgItemAs<CComboBox>(IDC_COMM_HALL_SPACING);
        EXPECT_EQ(Selected(spacing), row.shown);
        EXPECT_EQ(spacing->GetCount(), row.entries);
        app->CloseAllDocuments(TRUE);
    }
}

// A change of mode is refused while a routine runs on the drive. Homing is simulated through the
// wrapper's field, phase detection through the drive's answer, because the wrapper forwards that
// question to the application.
TEST_F(CommutationPaneTest, TheModeStaysWhileHomingOrPhaseDetectionRuns)
{
    struct Row {
        bool homing;
        const char* message;
    };
    const Row rows[] = {
        {true, "Cannot make this change while Homing is asserted.  Please allow the routine to finish first."},
        {false, "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        auto app = StartOn({.motorType = 1});
        RoutineServices routines(GetMotorServices());
        IMotorServices* previous = SetMotorServices(&routines);
        // A scope guard: the deleter also runs when an ASSERT leaves the loop body early. The
        // pointer must be non-null for it to run, which is why it holds &routines. Being declared
        // after `app` and `routines`, it is destroyed before them, and it closes the documents
        // before the wrapper is taken out of service.
        const std::unique_ptr<void, std::function<void(void*)>> restore(&routines, [&app, previous](void*) {
            app->CloseAllDocuments(TRUE);
            SetMotorServices(previous);
        });
        routines.homing = row.homing;
        // Bit 11 (0x800) in this answer makes the application report that phase detection is
        // running.
        if (!row.homing)
            fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(0x800));
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(Checked(*pane, IDC_COMM_TRAPEZOIDAL));
        const std::size_t before = boxes->ShownBoxes().size();
        boxes->Answer(IDOK);
        // Checking one radio button through the dialog call does not clear its neighbour, so the
        // old choice is cleared by hand to reproduce what a real click leaves. The refusal then
        // has to restore both buttons.
        pane->CheckDlgButton(IDC_COMM_TRAPEZOIDAL, BST_UNCHECKED);
        Click(*pane, IDC_COMM_SINUSOIDAL, true);
        ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, row.message);
        EXPECT_TRUE(Checked(*pane, IDC_COMM_TRAPEZOIDAL));
        EXPECT_FALSE(Checked(*pane, IDC_COMM_SINUSOIDAL));
        EXPECT_FALSE(view->IsModified());
    }
}

// Opening the view is enough to write the synchronisation word; there is no Apply in this test.
// For that reason the recorded calls are not cleared after Open, as the expected write would be
// lost.
TEST_F(CommutationPaneTest, AnInductionMotorShowsCommutationNotApplicableAndSetsTheSynchronisationAtOnce)
{
    struct Row {
        int indexCount;
        int word;
    };
    // Bit 0 of the word tells whether both index angles are valid. The second angle is 100 in both
    // rows, so the first decides: -1 gives 64, and 100 gives 64 + 1 = 65.
    for (const Row row : {Row{-1, 64}, Row{100, 65}}) {
        SCOPED_TRACE(row.word);
        auto app = StartOn({.motorType = 4, .feedbackDevice = 1});
        fake->SetAnswer("GetParameterValueInt", 0x2D0007, ValueAnswer(row.indexCount));
        fake->SetAnswer("GetParameterValueInt", 0x2D0008, ValueAnswer(100));
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDlgItemText(IDC_COMM_PHASING_LABEL), "Commutation N/A");
        EXPECT_TRUE(pane->GetDlgItem(IDC_COMM_PHASING_LABEL)->IsWindowVisible());
        for (const int id : {IDC_COMM_PHASE_PAIR, IDC_COMM_HALL_SPACING, IDC_COMM_HALLS, IDC_COMM_RESET,
                             IDC_COMM_TRAPEZOIDAL, IDC_COMM_SINUSOIDAL, IDC_COMM_ANGLE_LABEL})
            EXPECT_FALSE(pane->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", kSyncWord, row.word)));
        app->CloseAllDocuments(TRUE);
    }
}

// The hall table is rewritten just when its input changed, so a plain apply does not replace a
// table that was tuned by other means. Three separate applications are used, so no block sees the
// edits of another.
TEST_F(CommutationPaneTest, ApplyWritesTheHallTableOnlyWhenTheSpacingOrTheHallsChanged)
{
    // Checked, spacing unchanged: the hall table stays as it is.
    {
        auto app = StartOn({.motorType = 1});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        // Dropping the calls made while opening leaves the apply's own calls for the checks below.
        fake->ClearCalls();
        pane->Apply();
        // 126 is 01111110 in binary, the mask that would go with a rewritten 120-degree table.
        EXPECT_FALSE(Called(PellixCall("SetParameterValueInt", 0x3001E, 126)));
        EXPECT_EQ(fake->CountCalls("SetParameterString"), 0u);
        // Trapezoidal: the mode word and the commit.
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", kMotorType, 1)));
        // The commit must come before the read that follows it. The next line then bounds the
        // read's position, which together prove that both calls were made.
        EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x40030000)),
                  At(PellixCall("ReadParameterFromDrive", 0x240003)));
        EXPECT_LT(At(PellixCall("ReadParameterFromDrive", 0x240003)), Calls().size());
        app->CloseAllDocuments(TRUE);
    }
    // Checked with "60" newly chosen: the phasing text and the 60-degree table.
    {
        auto app = StartOn({.motorType = 1});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        // Choosing the entry marks the view as modified straight away; the drive is not written
        // until Apply.
        ChooseSpacing(*pane, "60");
        EXPECT_TRUE(view->IsModified());
        fake->ClearCalls();
        pane->Apply();
        EXPECT_TRUE(Called(PellixCall("SetParameterString", kHallPhasing, "60")));
        // Angles are stored with a full turn as 65535, so 21845 is 120 degrees (65535 / 3). The
        // mask 219 is 11011011 in binary and differs from the 120-degree mask in which of its
        // eight entries count.
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001F, 21845)));
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001E, 219)));
        app->CloseAllDocuments(TRUE);
    }
    // Unchecked with "Sinusoidal" newly checked: "0", a zero table with mask
    // 255, and the synchronisation off before the commit.
    {
        auto app = StartOn({.motorType = 1});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        // Clearing the halls is what switches the mode: the pane itself moves from trapezoidal to
        // sinusoidal, so the test does not click the second button.
        Click(*pane, IDC_COMM_HALLS, false);
        ASSERT_TRUE(Checked(*pane, IDC_COMM_SINUSOIDAL));
        fake->ClearCalls();
        pane->Apply();
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", kMotorType, 2)));
        // The word 8 means no synchronisation. It has to be set before the commit, or the drive
        // would take the new mode while still synchronising on halls that are no longer used.
        const std::size_t syncOff = At(PellixCall("SetParameterValueInt", kSyncWord, 8));
        EXPECT_LT(syncOff, At(PellixCall("WriteParameterToDrive", 0x40030000)));
        EXPECT_TRUE(Called(PellixCall("SetParameterString", kHallPhasing, "0")));
        // The eight table entries lie at consecutive codes, 0x3001F to 0x30026. The mask 255 sets
        // the bit of each of them.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001F + i, 0))) << i;
        EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001E, 255)));
        app->CloseAllDocuments(TRUE);
    }
}

// A brush motor has no halls to configure, so the pane offers the phase pair instead. The checks
// pair each value with its write, since the value has to be set before it is sent to the drive.
TEST_F(CommutationPaneTest, ABrushMotorWritesItsSynchronisationAndPhasePairAlone)
{
    auto app = StartOn({.motorType = 3, .feedbackDevice = 1});
    fake->SetAnswer("GetParameterString", 0x1E000E, TextAnswer(u"A and C"));
    CCommutationPane* pane = Open(*app);
    ASSERT_NE(pane, nullptr);
    auto* pairs = pane->GetDlgItemAs<CComboBox>(IDC_COMM_PHASE_PAIR);
    ASSERT_TRUE(pairs->IsWindowVisible());
    EXPECT_FALSE(pane->GetDlgItem(IDC_COMM_HALLS)->IsWindowVisible());
    EXPECT_EQ(Selected(pairs), "A and C");
    // This selects the third entry, "B and C", without a notification, so the check below also
    // shows that Apply reads the combo itself and does not depend on a change message.
    pairs->SetCurSel(2);
    fake->ClearCalls();
    pane->Apply();
    const std::size_t sync = At(PellixCall("WriteParameterToDrive", 0x1003002C));
    const std::size_t mode = At(PellixCall("WriteParameterToDrive", 0x10030011));
    const std::size_t pair = At(PellixCall("WriteParameterToDrive", 0x1E000E));
    // The chain reads: synchronisation value, its write, mode value 0, its write. The phase pair
    // is checked as a separate chain because its place relative to the others is not fixed here.
    EXPECT_LT(At(PellixCall("SetParameterValueInt", kSyncWord, 65)), sync);
    EXPECT_LT(sync, At(PellixCall("SetParameterValueInt", 0x30011, 0)));
    EXPECT_LT(At(PellixCall("SetParameterValueInt", 0x30011, 0)), mode);
    EXPECT_LT(At(PellixCall("SetParameterString", 0x1E000E, "B and C")), pair);
    EXPECT_LT(pair, Calls().size());
}

// The reset asks twice before it touches the drive: first the transfer subscribers, then the user.
// Either refusal must leave the drive unwritten and the store uncalled.
TEST_F(CommutationPaneTest, ResetCommutationEndsAtAVetoOrANoAndOtherwiseWritesTheDefaults)
{
    // A veto of the drive configuration, then a No: nothing written.
    {
        auto app = StartOn({.motorType = 2});
        fake->SetResult("GetConnectionStatus", 1);
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        Veto veto;
        // The subscriber lives on the stack, so it must be unsubscribed before the block ends.
        // There are just non-fatal checks up to that call, so a failure cannot skip it.
        app->GetTransferManager()->Subscribe(&veto, {13});
        fake->ClearCalls();
        Click(*pane, IDC_COMM_RESET, false);
        // No box after the first click shows that the veto is asked before the user is, so nobody
        // confirms a reset that would be refused anyway.
        EXPECT_TRUE(boxes->ShownBoxes().empty());
        app->GetTransferManager()->Unsubscribe(&veto, nullptr);
        boxes->Answer(IDNO);
        Click(*pane, IDC_COMM_RESET, false);
        // Exactly one box after two clicks: the vetoed click added none and the second asked once.
        // The call counts below also cover both clicks, as the record was cleared before the
        // first.
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].text,
                  "This will store the Project to NVM, are you sure you want to continue?");
        EXPECT_EQ(fake->CountCalls("SetParameterValueInt"), 0u);
        EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
        EXPECT_EQ(fake->CountCalls("StoreDriveParameter"), 0u);
        app->CloseAllDocuments(TRUE);
    }
    // Connected (Yes) with stored index angles -1, and disconnected with
    // both set: the defaults, both blocks, and the store only when connected.
    struct Row {
        bool connected;
        int indexCount;
    };
    // The rows vary connection and index angles together. The store follows the connection, while
    // bit 0 of the word and the -1 writes follow the angles.
    for (const Row row : {Row{true, -1}, Row{false, 100}}) {
        const bool connected = row.connected;
        SCOPED_TRACE(connected);
        auto app = StartOn({.motorType = 2});
        fake->SetResult("GetConnectionStatus", connected ? 1 : 0);
        fake->SetAnswer("GetParameterValueInt", 0x2D0007, ValueAnswer(row.indexCount));
        fake->SetAnswer("GetParameterValueInt", 0x2D0008, ValueAnswer(row.indexCount));
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        // When disconnected no confirmation is asked, because nothing will be stored, so no reply
        // is prepared.
        if (connected)
            boxes->Answer(IDYES);
        const std::size_t before = boxes->ShownBoxes().size();
        fake->ClearCalls();
        Click(*pane, IDC_COMM_RESET, false);
        EXPECT_EQ(boxes->ShownBoxes().size(), before + (connected ? 1u : 0u));
        // A single copy is kept because `syncCall` points into it and is used several lines later.
        const auto calls = Calls();
        // The word's value is not known in advance, so the search uses the start of the call text,
        // with the code in decimal: "SetParameterValueInt(196652, ". Calling rfind with position 0
        // tests for a prefix without searching further.
        const std::string syncPrefix = "SetParameterValueInt(" + std::to_string(kSyncWord) + ", ";
        const auto syncCall = std::find_if(calls.begin(), calls.end(),
                                           [&](const std::string& call) { return call.rfind(syncPrefix, 0) == 0; });
        ASSERT_NE(syncCall, calls.end());
        // Bit 0: both index angles valid.
        const int word = std::stoi(syncCall->substr(syncPrefix.size()));
        EXPECT_EQ(word & 1, row.indexCount >= 0 ? 1 : 0);
        // 8 would mean that synchronisation is off, and a reset has to leave it on.
        EXPECT_NE(word, 8);
        // With 65535 for a full turn, 182 is one degree (65535 / 360 = 182.04), and 3640 in the
        // next group is 20 degrees (3640.8, cut).
        for (const int code : {0x2D000A, 0x2D000C, 0x3001B})
            EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", code, 182))) << code;
        for (const int code : {0x2D0009, 0x2D000B, 0x3001A})
            EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", code, 3640))) << code;
        // Angles that were not set are written out as -1, which marks them as invalid; -1 is not
        // scaled like a real angle.
        if (row.indexCount < 0) {
            for (const int code : {0x30017, 0x30018, 0x2D0007, 0x2D0008})
                EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", code, -1))) << code;
        }
        // The feedback block goes to the drive before the motor block, and the line after proves
        // that the second write was made.
        EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x502D0000)),
                  At(PellixCall("WriteParameterToDrive", 0x50030000)));
        EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x50030000)), calls.size());
        EXPECT_EQ(fake->CountCalls("StoreDriveParameter"), connected ? 1u : 0u);
        // The button must be usable again once the reset has finished, whichever way it ran.
        EXPECT_TRUE(Enabled(*pane, IDC_COMM_RESET));
        app->CloseAllDocuments(TRUE);
    }
}

// The advanced commutation settings, opened by the pane's hidden gesture.
class CommutationParametersTest : public CommutationPaneTest {
protected:
    // Must be called before Open, like StartOn. The two extra arguments decide which
    // synchronisation choices the form offers and which it picks; the default 3 for the
    // availability makes both the hall and the index edge available.
    std::unique_ptr<TestApp> StartForm(const Drive& drive, int commutationType = 3, int availability = 3)
    {
        auto app = StartOn(drive);
        if (fake == nullptr)
            return app;
        fake->SetAnswer("GetParameterValueInt", 0x2D0004, ValueAnswer(commutationType));
        fake->SetAnswer("GetParameterValueInt", 0x240005, ValueAnswer(availability));
        SetRecord(0xFFFF, 0xFFFF);
        return app;
    }
    // Starts from the view's default record so that the fields not under test hold usable values,
    // then replaces the two flag words. A second call before the form opens replaces the first
    // answer.
    void SetRecord(int flags, int flags2)
    {
        qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
        record.checkFlags = flags;
        record.checkFlags2 = flags2;
        const auto bytes = qvx_motor::ToBytes(record);
        fake->SetAnswer("GetAutoCommutationData", RecordAnswer({bytes.begin(), bytes.end()}));
    }
    // Runs `inside` on the open dialog; then the dialog ends as `inside`
    // left it (or with Escape).
    void OpenForm(CCommutationPane& pane, std::function<void(CCommutationParametersForm&)> inside)
    {
        // The hook has to be set before the message is sent: the dialog is modal, so SendMessage
        // returns after it has closed. This is also why `inside` may capture the test's locals by
        // reference.
        onDialog = [inside](CDialog& dialog) {
            auto* form = dynamic_cast<CCommutationParametersForm*>(&dialog);
            ASSERT_NE(form, nullptr);
            inside(*form);
        };
        CRect client;
        pane.GetClientRect(&client);
        // Ctrl with the right button, 10 pixels from the right edge and 10 from the top, falls
        // inside the hidden corner.
        pane.SendMessage(WM_RBUTTONDOWN, MK_CONTROL, MAKELPARAM(client.right - 10, 10));
        // Cleared so that a later dialog does not run a function whose captured locals may be
        // gone.
        onDialog = {};
    }
    // Unlike the pane's Click helper, this goes through the button itself, which changes its own
    // state and notifies the dialog.
    static void ClickIn(CDialog& dialog, int id) { dialog.GetDlgItemAs<CButton>(id)->Click(); }
    static bool On(CDialog& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Active(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static bool Shown(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowVisible() != FALSE; }
};

TEST_F(CommutationParametersTest, OnlyCtrlWithARightClickInTheCornerOpensItAndOKReloadsThePane)
{
    auto app = StartForm({.motorType = 2});
    CCommutationPane* pane = Open(*app);
    ASSERT_NE(pane, nullptr);
    CRect client;
    pane->GetClientRect(&client);
    // Within this test the local type hides the fixture's Click function of the same name.
    struct Click {
        UINT flags;
        int x;
        int y;
        bool opens;
    };
    // One condition is broken at a time: no Ctrl, too far left, too far down. Both limits of the
    // corner therefore lie between 10 and 70 pixels.
    const Click clicks[] = {
        {0, client.right - 10, 10, false},
        {MK_CONTROL, client.right - 70, 10, false},
        {MK_CONTROL, client.right - 10, 70, false},
        {MK_CONTROL, client.right - 10, 10, true},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.x * 1000 + click.y);
        dialogsShown.clear();
        onDialog = {};
        pane->SendMessage(WM_RBUTTONDOWN, click.flags, MAKELPARAM(click.x, click.y));
        EXPECT_EQ(dialogsShown, click.opens ? std::vector<UINT>{IDD_COMMUTATION_PARAMETERS} : std::vector<UINT>{});
    }
    // Cancel leaves the pane; OK makes it read the drive's values again.
    fake->ClearCalls();
    OpenForm(*pane, [](CCommutationParametersForm& form) {
        EXPECT_EQ(form.GetWindowText(), "Advanced Commutation Settings");
        ClickIn(form, IDCANCEL);
    });
    // Reading the hall phasing again is the sign of a reload. Its absence after Cancel shows that
    // the pane kept what it had.
    EXPECT_FALSE(Called(PellixCall("GetParameterString", kHallPhasing)));
    OpenForm(*pane, [](CCommutationParametersForm& form) { ClickIn(form, IDOK); });
    EXPECT_TRUE(Called(PellixCall("GetParameterString", kHallPhasing)));
}

TEST_F(CommutationParametersTest, OpeningShowsTheMaskAnglesStatusAndNormalisedSelection)
{
    struct Row {
        int mask;
        const char* maskText;
        int flags;
        const char* status;
    };
    // The mask is shown as eight binary digits, highest bit first: 219 = 128 + 64 + 16 + 8 + 2 + 1
    // gives 11011011. The flags show as eleven digits, or as "N/A" when the record has none set.
    const Row rows[] = {{219, "11011011", 0xFFFF, "11111111111"}, {126, "01111110", 0, "N/A"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maskText);
        auto app = StartForm({.motorType = 2});
        fake->SetAnswer("GetParameterValueInt", 0x3001E, ValueAnswer(row.mask));
        // These come back as degrees with one decimal: 10922 x 360 / 65535 is 59.998, shown as
        // 60.0, and 54613 gives 300.0.
        fake->SetAnswer("GetParameterValueInt", 0x3001F, ValueAnswer(10922));
        fake->SetAnswer("GetParameterValueInt", 0x30020, ValueAnswer(54613));
        // The code is above the largest positive int32_t, so it is written as unsigned and cast to
        // the negative value the interface carries.
        fake->SetAnswer("GetParameterValueInt", static_cast<int32_t>(0x80020000u), ValueAnswer(19));
        SetRecord(row.flags, row.flags);
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        // The checks sit inside the callback, so if the dialog did not appear they would be
        // skipped silently. This flag turns that into a failure.
        bool opened = false;
        OpenForm(*pane, [&](CCommutationParametersForm& form) {
            opened = true;
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_MASK), row.maskText);
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_HALL_ANGLE0), "60.0");
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_HALL_ANGLE1), "300.0");
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_STATUS), row.status);
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_HALL_SYNC_GROUP), "Hall Angle Synchronization");
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_INDEX_SYNC1_LABEL), "Null Torque Sync Angle #1");
            // 19 is a selection this drive can show: nothing to apply.
            EXPECT_EQ(form.GetSelection(), 19);
            EXPECT_FALSE(Active(form, IDC_CP_APPLY));
            ClickIn(form, IDCANCEL);
        });
        EXPECT_TRUE(opened);
        app->CloseAllDocuments(TRUE);
    }
    // A brush motor opens with selection 5, already to apply.
    {
        // The stored selection does not suit a brush motor, so the form replaces it when it opens.
        // Apply is enabled at once because the selection shown differs from the one on the drive.
        auto app = StartForm({.motorType = 3}, 1);
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        OpenForm(*pane, [](CCommutationParametersForm& form) {
            EXPECT_EQ(form.GetSelection(), 5);
            EXPECT_TRUE(Active(form, IDC_CP_APPLY));
            EXPECT_TRUE(On(form, IDC_CP_EXTERNAL));
            ClickIn(form, IDCANCEL);
        });
        app->CloseAllDocuments(TRUE);
    }
    // A resolver input: no hall table or hall synchronisation; the counts
    // from the resolver's fine bits and the pole pairs (12 bits, 8 poles).
    for (const double poles : {8.0, 1.0}) {
        SCOPED_TRACE(poles);
        auto app = StartForm({.motorType = 2, .optionCode = 4}, 0);
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, RealAnswer(poles));
        RoutineServices resolver(GetMotorServices());
        // 12 fine bits give 4096 steps per turn. With 8 poles, that is 4 pairs, the form shows
        // 4096 / 4 = 1024 counts.
        resolver.resolverResolution = (16 << 16) | 12;
        IMotorServices* previous = SetMotorServices(&resolver);
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        OpenForm(*pane, [poles](CCommutationParametersForm& form) {
            for (const int id : {IDC_CP_MASK, IDC_CP_HALL_ANGLE0, IDC_CP_HALL_ANGLE7, IDC_CP_HALL_SYNC_GROUP,
                                 IDC_CP_HALL_SYNC1, IDC_CP_HALL_ERROR, IDC_CP_HALL_EDGE})
                EXPECT_FALSE(Shown(form, id)) << id;
            EXPECT_TRUE(Shown(form, IDC_CP_INDEX_SYNC_GROUP));
            // One pole makes no whole pair, so the count must come out as 0 instead of dividing by
            // zero pairs.
            EXPECT_EQ(form.GetDlgItemText(IDC_CP_COUNTS), poles > 2 ? "1024" : "0");
            ClickIn(form, IDCANCEL);
        });
        // The documents close first, while the wrapper is still installed; it is a local of this
        // loop body and must be replaced before it goes out of scope.
        app->CloseAllDocuments(TRUE);
        SetMotorServices(previous);
    }
}

TEST_F(CommutationParametersTest, BadEntriesKeepApplyDisabledAndOKWithNothingToApplyWritesNothing)
{
    auto app = StartForm({.motorType = 2});
    CCommutationPane* pane = Open(*app);
    ASSERT_NE(pane, nullptr);
    fake->ClearCalls();
    // Starts from an unmodified project so that the last check can tell that OK itself marked it.
    app->SetProjectModified(0);
    OpenForm(*pane, [&](CCommutationParametersForm& form) {
        struct Entry {
            int id;
            const char* text;
        };
        // A mask needs exactly eight binary digits: one entry has a wrong character, one is too
        // short. The angles cover trailing text, the words a number parser would accept as nan or
        // inf, and 400, which is beyond a full turn.
        const Entry refused[] = {{IDC_CP_MASK, "0000x111"},     {IDC_CP_MASK, "0111"},
                                 {IDC_CP_HALL_ANGLE2, "12abc"}, {IDC_CP_HALL_ANGLE2, "nan"},
                                 {IDC_CP_HALL_ANGLE2, "inf"},   {IDC_CP_HALL_ANGLE2, "400"}};
        for (const Entry& entry : refused) {
            SCOPED_TRACE(entry.text);
            const std::string before = form.GetDlgItemText(entry.id);
            form.SetDlgItemText(entry.id, entry.text);
            // Setting the text does not move the focus, so the message for leaving the field is
            // sent by hand to trigger its check.
            form.SendMessage(WM_COMMAND, MAKEWPARAM(entry.id, EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(form.GetDlgItem(entry.id)));
            EXPECT_FALSE(Active(form, IDC_CP_APPLY));
            // The click on the disabled button must have no effect; the call counts after the
            // dialog would show a write.
            ClickIn(form, IDC_CP_APPLY);
            // The old text is put back so that the next entry is judged alone and not refused
            // because of this one.
            form.SetDlgItemText(entry.id, before);
        }
        // Back to what was read: OK with "Apply" disabled.
        form.GetDlgItem(IDC_CP_APPLY)->EnableWindow(FALSE);
        ClickIn(form, IDOK);
    });
    EXPECT_EQ(fake->CountCalls("SetParameterValueInt"), 0u);
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
    EXPECT_EQ(fake->CountCalls("SetAutoCommutationData"), 0u);
    // OK marks the project as modified even though nothing was sent to the drive.
    EXPECT_NE(app->IsProjectModified(), 0);
}

// One apply covers the hall table, the tolerance record, the synchronisation angles and the
// sine/cosine window. Besides the values, the test fixes the order of the writes that depend on
// each other.
TEST_F(CommutationParametersTest, ApplyWritesTheTableTheRecordTheAnglesAndTheSinCosWindow)
{
    auto app = StartForm({.motorType = 2});
    // 0x13 has bits 0, 1 and 4 set. Bit 0 selects the index edge, so the error limit is taken from
    // the index field and not from the hall field.
    fake->SetAnswer("GetParameterValueInt", 0x3002C, ValueAnswer(0x13));
    CCommutationPane* pane = Open(*app);
    ASSERT_NE(pane, nullptr);
    fake->ClearCalls();
    OpenForm(*pane, [&](CCommutationParametersForm& form) {
        form.SetDlgItemText(IDC_CP_MASK, "00000111");
        // A valid mask enables Apply as soon as the text changes, without leaving the field.
        EXPECT_TRUE(Active(form, IDC_CP_APPLY));
        form.SetDlgItemText(IDC_CP_HALL_ANGLE0, "90.5");
        form.SetDlgItemText(IDC_CP_TOL_HALL, "12.5");
        form.SetDlgItemText(IDC_CP_INDEX_SYNC1, "45");
        form.SetDlgItemText(IDC_CP_INDEX_SYNC2, "-1");
        form.SetDlgItemText(IDC_CP_INDEX_ERROR, "20");
        form.SetDlgItemText(IDC_CP_SINCOS, "0.25");
        ClickIn(form, IDC_CP_APPLY);
        EXPECT_FALSE(Active(form, IDC_CP_APPLY));
        // Cancel after Apply closes the form but takes nothing back, so the writes below must
        // still be on record.
        ClickIn(form, IDCANCEL);
    });
    EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001E, 7)));
    // 90.5 degrees is 90.5 x 65535 / 360 = 16474.77, rounded to 16475.
    EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001F, 16475)));
    // The index edge (bit 0 of 0x13): the index error window is the limit.
    EXPECT_TRUE(Called(PellixCall("SetParameterValueInt", 0x3001A, 3640)));
    // 45 degrees is 8191.875 and is written as 8191: this angle is cut, whereas the table angle
    // above is rounded. The second angle was entered as -1 and goes out unscaled.
    const std::size_t first = At(PellixCall("SetParameterValueInt", 0x30017, 8191));
    EXPECT_LT(first, At(PellixCall("SetParameterValueInt", 0x30018, -1)));
    // The order checked here is 0x30016, then the second index angle, then the first, then the
    // error window of 20 degrees (3640).
    EXPECT_LT(At(PellixCall("SetParameterValueInt", 0x30016, 0)), At(PellixCall("SetParameterValueInt", 0x2D0008, -1)));
    EXPECT_LT(At(PellixCall("SetParameterValueInt", 0x2D0008, -1)),
              At(PellixCall("SetParameterValueInt", 0x2D0007, 8191)));
    EXPECT_LT(At(PellixCall("SetParameterValueInt", 0x2D0007, 8191)),
              At(PellixCall("SetParameterValueInt", 0x2D000B, 3640)));
    // The feedback block is sent before the motor block, the same order as in the reset.
    EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x402D0000)), At(PellixCall("WriteParameterToDrive", 0x40030000)));
    EXPECT_LT(At(PellixCall("SetParameterValueDouble", 0x42000C, 0.25)),
              At(PellixCall("WriteParameterToDrive", 0x42000C)));
    EXPECT_LT(At(PellixCall("WriteParameterToDrive", 0x42000C)), Calls().size());
    // The record goes back whole with the new hall tolerance.
    ASSERT_EQ(fake->CountCalls("SetAutoCommutationData"), 1u);
    for (const auto& call : fake->Calls()) {
        if (call.method != "SetAutoCommutationData")
            continue;
        // The size is checked before the copy because the target is a fixed array; a longer record
        // would be written past its end.
        ASSERT_EQ(call.bytes.size(), qvx_motor::kAutoCommutationDataSize);
        qvx_motor::AutoCommutationBytes bytes{};
        std::copy(call.bytes.begin(), call.bytes.end(), bytes.begin());
        const qvx_motor::AutoCommutationData sent = qvx_motor::FromBytes(bytes);
        // 12.5 has an exact binary form, so comparing for equality is sound. The unchanged flags
        // below show that the record read at opening is sent back, not a fresh one.
        EXPECT_EQ(sent.hallAngleTolerance, 12.5);
        EXPECT_EQ(sent.checkFlags, 0xFFFF);
    }
}

// Covers how the radio groups influence each other, and that the synchronisation word built from
// them leads back to the same radios when the form is opened again.
TEST_F(CommutationParametersTest, TheRadioRulesAndTheSynchronisationWordReadBackAsApplied)
{
    // Trapezoidal with an edge picked becomes sinusoidal with "Complete on
    // StartUp; Partial there after".
    {
        auto app = StartForm({.motorType = 1});
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        OpenForm(*pane, [](CCommutationParametersForm& form) {
            ASSERT_TRUE(On(form, IDC_CP_TRAPEZOIDAL));
            // Enabled by hand so that the click reaches the button while trapezoidal is selected.
            form.GetDlgItem(IDC_CP_HALL_EDGE)->EnableWindow(TRUE);
            ClickIn(form, IDC_CP_HALL_EDGE);
            EXPECT_TRUE(On(form, IDC_CP_SINUSOIDAL));
            EXPECT_TRUE(On(form, IDC_CP_STARTUP));
            ClickIn(form, IDCANCEL);
        });
        app->CloseAllDocuments(TRUE);
    }
    // Sinusoidal chosen with no edge: the edge by feedback device and
    // fitted sensors.
    struct ModeRow {
        int device;
        int availability;
        int edge;
        int correction;
    };
    // Availability 2 leads to the index edge and 1, with device 3, to the hall edge, both with
    // complete correction. With no sensor fitted there is no edge, and therefore no correction.
    const ModeRow modeRows[] = {{1, 2, IDC_CP_INDEX_EDGE, IDC_CP_COMPLETE},
                                {1, 0, IDC_CP_NO_EDGE, IDC_CP_NONE},
                                {3, 1, IDC_CP_HALL_EDGE, IDC_CP_COMPLETE}};
    for (const ModeRow& row : modeRows) {
        SCOPED_TRACE(row.device * 10 + row.availability);
        auto app = StartForm({.motorType = 1, .feedbackDevice = row.device}, 3, row.availability);
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        OpenForm(*pane, [&row](CCommutationParametersForm& form) {
            ClickIn(form, IDC_CP_SINUSOIDAL);
            EXPECT_TRUE(On(form, row.edge));
            EXPECT_TRUE(On(form, row.correction));
            ClickIn(form, IDCANCEL);
        });
        app->CloseAllDocuments(TRUE);
    }
    // Applied, closed and opened again: the same radios.
    struct SyncRow {
        int edge;
        int correction;
    };
    // Both edges are combined with the four corrections. Without an edge there is nothing to
    // correct from, so "no edge" is paired with "none" alone.
    const SyncRow rows[] = {
        {IDC_CP_HALL_EDGE, IDC_CP_COMPLETE}, {IDC_CP_HALL_EDGE, IDC_CP_PARTIAL},   {IDC_CP_HALL_EDGE, IDC_CP_STARTUP},
        {IDC_CP_HALL_EDGE, IDC_CP_NONE},     {IDC_CP_INDEX_EDGE, IDC_CP_COMPLETE}, {IDC_CP_INDEX_EDGE, IDC_CP_PARTIAL},
        {IDC_CP_INDEX_EDGE, IDC_CP_STARTUP}, {IDC_CP_INDEX_EDGE, IDC_CP_NONE},     {IDC_CP_NO_EDGE, IDC_CP_NONE},
    };
    for (const SyncRow& row : rows) {
        SCOPED_TRACE(row.edge * 10000 + row.correction);
        auto app = StartForm({.motorType = 2});
        fake->SetAnswer("GetParameterValueInt", 0x3002C, ValueAnswer(4));
        CCommutationPane* pane = Open(*app);
        ASSERT_NE(pane, nullptr);
        fake->ClearCalls();
        OpenForm(*pane, [&row](CCommutationParametersForm& form) {
            // The edge is clicked before the correction because picking an edge can itself select
            // a correction; in the other order the row's choice could be overwritten.
            ClickIn(form, row.edge);
            ClickIn(form, row.correction);
            ClickIn(form, IDC_CP_APPLY);
            ClickIn(form, IDCANCEL);
        });
        const auto calls = Calls();
        const std::string prefix = "SetParameterValueInt(" + std::to_string(kSyncWord) + ", ";
        // The search runs from the end, because the last value set is the one the drive is left
        // with.
        const auto written = std::find_if(calls.rbegin(), calls.rend(),
                                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        ASSERT_NE(written, calls.rend());
        const int word = std::stoi(written->substr(prefix.size()));
        // Bit 2 of the word read at opening stays with an edge; no edge is 8.
        if (row.edge == IDC_CP_NO_EDGE)
            EXPECT_EQ(word, 8);
        else
            EXPECT_EQ(word & 4, 4);
        // The written word becomes the drive's answer, so the reopened form has to work out the
        // radios from the word. Each row must therefore give a word that tells its edge and
        // correction apart from the others.
        fake->SetAnswer("GetParameterValueInt", 0x3002C, ValueAnswer(word));
        OpenForm(*pane, [&row](CCommutationParametersForm& form) {
            EXPECT_TRUE(On(form, IDC_CP_SINUSOIDAL));
            EXPECT_TRUE(On(form, row.edge));
            EXPECT_TRUE(On(form, row.correction));
            ClickIn(form, IDCANCEL);
        });
        app->CloseAllDocuments(TRUE);
    }
}

}  // namespace
}  // namespace shell_test
