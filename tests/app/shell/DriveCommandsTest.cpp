// The Drive menu's commands and the closing of the main window, on the manual
// timer clock against the recording fake of the server: the refusals without
// exclusive access, the preparation of an enable by drive mode, the store's
// connection writes by link, and the save question when the window closes.

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <fstream>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "MainFrameFixture.h"
#include "app/model/DriveModel.h"
#include "app/resources/ConnectionTimeResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedFileDialog.h"

namespace shell_test {
namespace {

// The tests compare box texts exactly, so the line break and the space after it belong to the
// expected question. In the restore table it comes first in the rows whose restore is not refused
// beforehand.
constexpr const char* kRestoreQuestion =
    "Press OK to restore drive parameters to the parameters in non-volatile memory.\n The bridge will be disabled "
    "with the commanded inhibit.";

// One started program serves a whole test. The table tests call Reset before each row, so a row
// sees default server answers, an empty call list and no boxes or faults left by the row before
// it.
class DriveCommandsTest : public MainFrameTest {
protected:
    // The base fixture must be set up before the program starts. A failed ASSERT here skips the
    // test body but still runs TearDown, so the pointers may be null there.
    void SetUp() override
    {
        MainFrameTest::SetUp();
        app = StartFrame();
        fake = Fake();
        ASSERT_NE(fake, nullptr);
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        // Failures inside the commands go to the fixture's recorder, not a box.
        SetHandlerFaultReporter(
            [this](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
    }
    // The null check covers a SetUp that failed before the program started. The program leaves its
    // instance before the base fixture takes down what it set up; the object itself goes later,
    // with the fixture's members.
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        MainFrameTest::TearDown();
    }
    // The order matters: the calls are cleared after the access level is set, so whatever that
    // change asks of the server is not counted in the row. Level 0 lets commands through, while
    // the refusal test uses 2. The new message box drops both the shown boxes and the answers a
    // row left unused. The frame's own flags are not touched here, so tests that set them put them
    // back themselves.
    void Reset()
    {
        fake->RestoreDefaults();
        app->SetAccessLevel(0);
        fake->ClearCalls();
        faults.clear();
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
    }
    // The effective command source: a configuration's source unless the
    // control names one of its own.
    void SetCommandSource(int source)
    {
        // Value-initialised, so the fields other than the command source reach the frame as zero.
        DriveModeConfiguration configuration{};
        configuration.CommandSource = static_cast<COMMAND_SOURCE_INPUT>(source);
        fake->SetAnswer("GetDriveModeConfiguration", RecordAnswer(BytesOf(configuration)));
    }
    // The texts come in call order, so comparing the whole list checks the sequence as well as the
    // content. Reads and queries are left out, and so are CommandDisableBridge,
    // RestoreDriveParameter and SetActiveDriveMode; tests that need those ask the fake for them by
    // name.
    std::vector<std::string> Writes()
    {
        return fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble", "WriteParameterToDrive",
                                "CommandEnableBridge", "StoreDriveParameter"});
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // The program is owned here; the two raw pointers below are borrowed and never deleted by the
    // fixture. A test that closes the main window sets the frame pointer to null afterwards.
    std::unique_ptr<FrameApp> app;
    FakePellix* fake = nullptr;
    FrameUnderTest* frame = nullptr;
};

// Calls the handlers directly with everything else prepared in their favour, so that the access
// level is what stops them. A refusal is one box with the row's text and caption, and no write.
TEST_F(DriveCommandsTest, EveryCommandThatChangesTheDriveIsRefusedWithoutExclusiveAccess)
{
    // The id selects the handler in the switch below and names the row in a failure. The two
    // motion commands and the two switching commands share one text and caption.
    const struct {
        UINT id;
        const char* text;
        const char* caption;
    } rows[] = {
        {32802, "You must have exclusive access rights to enable the drive.", "Enable Drive Error"},
        {32803, "You must have exclusive access rights to disable the drive.", "Disable Drive Error"},
        {32860, "You must have exclusive access rights to control the drive.", "Control Drive Error"},
        {32859, "You must have exclusive access rights to control the drive.", "Control Drive Error"},
        {32911, "You must have exclusive access rights to control the drive.", "Control Drive Error"},
        {32912, "You must have exclusive access rights to control the drive.", "Control Drive Error"},
        {32787, "You must have exclusive access rights to store parameters.", "Store Parameter Error"},
        {32800, "You must have exclusive access rights to restore parameters.", "Restore Parameter Error"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        Reset();
        // Reset has just granted access with level 0, so the level is taken away after it. The
        // calls are then cleared again to keep this change out of the list.
        app->SetAccessLevel(2);
        fake->ClearCalls();
        frame->SetDriveControlAllowed(true);
        frame->SetCommandAvailability(true, true, true, true);
        // The two switching commands have a permission of their own, which has to be given or they
        // could stop for another reason than the access level.
        if (r.id == 32911 || r.id == 32912)
            frame->SetSwitchingAllowed(true, true);
        app->SetProjectActive(1);
        frame->SetProjectReady(true);
        // The update rules decide whether the command runs at all; call it.
        switch (r.id) {
        case 32802:
            frame->OnEnableDrive();
            break;
        case 32803:
            frame->OnDisableDrive();
            break;
        case 32860:
            frame->OnMotionReady();
            break;
        case 32859:
            frame->OnStopMotion();
            break;
        case 32911:
            frame->OnSwitchConfiguration();
            break;
        case 32912:
            frame->OnSwitchGains();
            break;
        case 32787:
            frame->OnStore();
            break;
        case 32800:
            frame->OnRestore();
            break;
        }
        // Exactly one box: a refused store or restore must not go on to its confirmation question.
        ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes->ShownBoxes()[0].text, r.text);
        EXPECT_EQ(boxes->ShownBoxes()[0].caption, r.caption);
        EXPECT_TRUE(Writes().empty());
    }
}

// Runs an enable for combinations of latch, drive state and command source, and compares the full
// write sequence. With the latch and state bit 4, the latch is set to 1 and back to 0, with a
// write to the drive after each. Without the latch, the command source decides what is preloaded.
// The bridge enable has to be the last write, because a preload after it would come too late.
TEST_F(DriveCommandsTest, EnablePreparesTheCommandByDriveMode)
{
    // 196605 counts, chosen to divide evenly: the interface input gets 196605 / 65535 = 3.0, which
    // compares exactly as a double. The jog preload takes the raw count instead.
    constexpr int kPosition = 65535 * 3;
    const struct {
        const char* name;
        bool latchAvailable;
        // The rows use 0 or 4. Bit 4 makes the enable pulse the latch, or read the position when
        // there is no latch; without it, source 9 is preloaded with zero and no position is read.
        int state;
        int source;
        int answer;  // to the abrupt-motion question, 0 when none
        // False makes the server report the verified read as not confirmed. The enable must then
        // end without a write, since the position is unknown.
        bool confirmed;
        // The complete expected sequence; empty when the command must end before it touches the
        // drive. In the jog row the two borrowed parameters are set to 1 and the position, used
        // for a pulse of 0x130004, and put back to 7 and 8 before the bridge comes on.
        std::vector<std::string> writes;
        int preloadError = PARAMETER_OK;  // the server's answer to the preload
    } rows[] = {
        {"latch pulsed",
         true,
         4,
         24,
         0,
         true,
         {PellixCall("SetParameterValueInt", 0x130022, 1), PellixCall("WriteParameterToDrive", 0x130022),
          PellixCall("SetParameterValueInt", 0x130022, 0), PellixCall("WriteParameterToDrive", 0x130022),
          PellixCall("CommandEnableBridge")}},
        {"latch without state bit", true, 0, 24, 0, true, {PellixCall("CommandEnableBridge")}},
        {"interface input 25 gets the position",
         false,
         4,
         25,
         0,
         true,
         {PellixCall("SetParameterValueDouble", 0x340001, 3.0), PellixCall("WriteParameterToDrive", 0x340001),
          PellixCall("CommandEnableBridge")}},
        {"input 9 preloaded with zero",
         false,
         0,
         9,
         0,
         true,
         {PellixCall("SetParameterValueDouble", 0x340005, 0.0), PellixCall("WriteParameterToDrive", 0x340005),
          PellixCall("CommandEnableBridge")}},
        {"jog preload",
         false,
         4,
         18,
         0,
         true,
         {PellixCall("SetParameterValueInt", 0x3D0003, 1), PellixCall("SetParameterValueInt", 0x3D0004, kPosition),
          PellixCall("WriteParameterToDrive", 0x403D0000), PellixCall("SetParameterValueInt", 0x130004, 1),
          PellixCall("WriteParameterToDrive", 0x130004), PellixCall("SetParameterValueInt", 0x130004, 0),
          PellixCall("WriteParameterToDrive", 0x130004), PellixCall("SetParameterValueInt", 0x3D0003, 7),
          PellixCall("SetParameterValueInt", 0x3D0004, 8), PellixCall("WriteParameterToDrive", 0x403D0000),
          PellixCall("CommandEnableBridge")}},
        {"abrupt motion accepted", false, 0, 20, IDOK, true, {PellixCall("CommandEnableBridge")}},
        {"abrupt motion cancelled", false, 0, 20, IDCANCEL, true, {}},
        {"another mode", false, 0, 5, 0, true, {PellixCall("CommandEnableBridge")}},
        {"position read not confirmed", false, 4, 25, 0, false, {}},
        {"preload refused",
         false,
         4,
         25,
         0,
         true,
         {PellixCall("SetParameterValueDouble", 0x340001, 3.0)},
         OUT_OF_RANGE},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Reset();
        fake->SetAnswer("IsAvailable", 0x130022, ResultAnswer(r.latchAvailable ? 1 : 0));
        fake->SetAnswer("GetDriveModeState", ResultAnswer(r.state));
        SetCommandSource(r.source);
        // The position the preloads are made from.
        fake->SetAnswer("GetParameterValueInt", 0x3B0000, ValueAnswer(kPosition));
        // The old jog values, 7 and 8, differ from the temporary 1 and position, so the write list
        // shows whether the command really puts the old ones back.
        fake->SetAnswer("GetParameterValueInt", 0x3D0003, ValueAnswer(7));
        fake->SetAnswer("GetParameterValueInt", 0x3D0004, ValueAnswer(8));
        if (!r.confirmed)
            fake->SetAnswer("MessageVerifiedSentStatus", ResultAnswer(0, 0));
        // Refuses the set at the server. The attempt itself is still recorded, which is why the
        // row expects one write: neither the write to the drive nor the bridge enable may follow.
        if (r.preloadError)
            fake->SetAnswer("SetParameterValueDouble", 0x340001, ResultAnswer(r.preloadError));
        if (r.answer)
            boxes->Answer(r.answer);
        // Starts with enable offered and disable not. A command that ends early must leave it that
        // way; one that gets through swaps the two.
        frame->SetCommandAvailability(true, false, false, false);
        frame->OnEnableDrive();
        EXPECT_EQ(Writes(), r.writes);
        // The emptiness check has to come first, as back() on an empty vector is undefined; the
        // cancelled and the unconfirmed rows have no writes.
        const bool enabled = !r.writes.empty() && r.writes.back() == PellixCall("CommandEnableBridge");
        EXPECT_EQ(frame->IsDisableAvailable(), enabled);
        EXPECT_EQ(frame->IsEnableAvailable(), !enabled);
        // An unconfirmed read and a refused preload are reported as one fault. The user's Cancel
        // in the abrupt-motion question also stops the enable, but it is a choice and not a fault.
        EXPECT_EQ(faults.size(), r.confirmed && !r.preloadError ? 0u : 1u);
        // & binds tighter than &&, so this tests bit 4 and then the missing latch. It holds for
        // the input 25, jog, unconfirmed and refused rows; the zero preload needs no position.
        if (r.state & 4 && !r.latchAvailable) {
            // The position came from a verified read whose ticket was awaited.
            EXPECT_EQ(fake->CountCalls("ReadParameterVerifiedFromDrive"), 1u);
            EXPECT_EQ(fake->CountCalls("ReadParameterFromDrive"), 0u);
        }
    }
    // The last row ends with its expected fault in the recorder, and no Reset follows the loop to
    // remove it.
    faults.clear();
}

// Both commands run after a single Reset, so the list holds their writes one after the other:
// motion ready writes 0 to 0x130006, and the gain switch writes 1 to 0x130027.
TEST_F(DriveCommandsTest, MotionReadyAndGainsWriteTheirParameters)
{
    Reset();
    frame->OnMotionReady();
    ActiveDriveMode mode{};
    // The gain switch goes by the set the drive reports as active: with set zero active it must
    // choose set 1.
    mode.GainSet = ZeroActive;
    fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    frame->OnSwitchGains();
    EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x130006, 0),
                                                  PellixCall("WriteParameterToDrive", 0x130006),
                                                  PellixCall("SetParameterValueInt", 0x130027, 1),
                                                  PellixCall("WriteParameterToDrive", 0x130027)}));
    // Motion ready swaps the pair of motion commands, and the gain switch after it must leave them
    // so.
    EXPECT_TRUE(frame->IsStopAvailable());
    EXPECT_FALSE(frame->IsMotionAvailable());
}

// Reads the active mode, flips the loop configuration and checks the record sent back. With the
// second configuration disabled the loop stays at 0, but the record is still written.
TEST_F(DriveCommandsTest, SwitchingConfigurationTogglesTheLoopAndTakesTheChosenConfigurationsGainSet)
{
    const struct {
        bool allowed;
        int loopBefore;
        int loopAfter;
    } rows[] = {{true, 0, 1}, {true, 1, 0}, {false, 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.allowed) + " " + std::to_string(r.loopBefore));
        Reset();
        qvx_drive::DriveModel* edited = app->GetEditedModel();
        ASSERT_NE(edited, nullptr);
        auto& settings = edited->GetControl().GetDriveConfiguration();
        settings.SetSecondConfigurationEnabled(r.allowed);
        // Each configuration gets the gain set of its own number, so the expected gain set equals
        // the loop chosen. Going from loop 0 to 1 must therefore write gain set 1.
        settings.GetConfiguration(0)->SetGainSet(0);
        settings.GetConfiguration(1)->SetGainSet(1);
        ActiveDriveMode mode{};
        mode.LoopConfiguration = static_cast<LoopConfigurations>(r.loopBefore);
        // Values other than zero on purpose: the command must send 0 in these two fields, and a
        // record merely passed through would keep the 3 and the 2.
        mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(3);
        mode.CommandSourceControl = static_cast<CommandSourceControls>(2);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
        frame->OnSwitchConfiguration();
        // A local copy, so that the search, the end check and the iterator used below refer to the
        // same vector.
        const auto calls = fake->Calls();
        const auto set =
            std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "SetActiveDriveMode"; });
        ASSERT_NE(set, calls.end());
        ActiveDriveMode written{};
        // The recorded bytes must cover the whole record before they are copied, or memcpy would
        // read past their end.
        ASSERT_GE(set->bytes.size(), sizeof(written));
        std::memcpy(&written, set->bytes.data(), sizeof(written));
        EXPECT_EQ(static_cast<int>(written.LoopConfiguration), r.loopAfter);
        EXPECT_EQ(static_cast<int>(written.ControlLoopConfiguration), 0);
        EXPECT_EQ(static_cast<int>(written.CommandSourceControl), 0);
        // The gain set, profiler set and source modifier set all follow the chosen loop.
        EXPECT_EQ(static_cast<int>(written.GainSet), r.loopAfter);
        EXPECT_EQ(static_cast<int>(written.ProfilerParameterSet), r.loopAfter);
        EXPECT_EQ(static_cast<int>(written.SourceModifierParameterSet), r.loopAfter);
        EXPECT_NE(set->text.find(", 2)"), std::string::npos) << set->text << ": written to the drive";
    }
}

// The link decides what is written ahead of the store: parameters 0 and 1 on RS-485, 2 and 3 on
// RS-232, none on USB. They have to come first so that the store takes them in.
TEST_F(DriveCommandsTest, StoreWritesTheLinksConnectionParametersFirst)
{
    const struct {
        const char* name;
        bool connected;
        int link;
        std::vector<std::string> writes;
        const char* box;
    } rows[] = {
        {"RS-485",
         true,
         RS_485,
         {PellixCall("WriteParameterToDrive", 0), PellixCall("WriteParameterToDrive", 1),
          PellixCall("StoreDriveParameter")},
         "Press OK to store drive parameters to non-volatile memory"},
        {"RS-232",
         true,
         RS_232,
         {PellixCall("WriteParameterToDrive", 2), PellixCall("WriteParameterToDrive", 3),
          PellixCall("StoreDriveParameter")},
         "Press OK to store drive parameters to non-volatile memory"},
        {"USB",
         true,
         USB,
         {PellixCall("StoreDriveParameter")},
         "Press OK to store drive parameters to non-volatile memory"},
        {"not connected", false, RS_232, {}, "You are not connected to a drive."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Reset();
        fake->SetResult("GetConnectionStatus", r.connected ? 1 : 0);
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(r.link));
        // Queued for the store question. The row without a connection gets a notice instead, and
        // its empty write list shows that the OK did not start a store.
        boxes->Answer(IDOK);
        frame->OnStore();
        EXPECT_EQ(Writes(), r.writes);
        ASSERT_FALSE(boxes->ShownBoxes().empty());
        EXPECT_EQ(boxes->ShownBoxes()[0].text, r.box);
        // The mark is never cleared once a store passed its checks.
        if (r.connected)
            EXPECT_TRUE(frame->IsStoreDone());
    }
}

// Three failures in a row: in the store, in the latch pulse and in the restore. Each must give one
// fault, and what the command had taken or suspended must be free again afterwards.
TEST_F(DriveCommandsTest, AFailingCallIsReportedOnceAndTheCommandEnds)
{
    Reset();
    fake->Fail("StoreDriveParameter", E_FAIL);
    // USB has no connection parameters to write, so the failing store is the first write the
    // command makes.
    fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(USB));
    frame->StoreToDrive(true);
    EXPECT_EQ(faults.size(), 1u);
    // The lock of the latch pulse is released after a failure.
    Reset();
    // Fails in the middle of the latch pulse: the latch is already set at the server when the
    // write to the drive goes wrong.
    fake->Fail("WriteParameterToDrive", E_FAIL);
    fake->SetAnswer("IsAvailable", 0x130022, ResultAnswer(1));
    fake->SetAnswer("GetDriveModeState", ResultAnswer(4));
    frame->OnEnableDrive();
    EXPECT_EQ(faults.size(), 1u);
    // Takes away the failure, but the prepared answers with it, so the latch and the state have to
    // be set again. The recorded calls stay.
    fake->RestoreDefaults();
    fake->SetAnswer("IsAvailable", 0x130022, ResultAnswer(1));
    fake->SetAnswer("GetDriveModeState", ResultAnswer(4));
    frame->OnEnableDrive();
    // The count covers both attempts: the failed one must not have reached the bridge enable, and
    // the second must not be held up by a lock left from the first.
    EXPECT_EQ(fake->CountCalls("CommandEnableBridge"), 1u);
    // A restore that fails after the users were suspended resumes them.
    Reset();
    fake->SetAnswer("GetParameterValueInt", 0x200000, ValueAnswer(4));
    fake->Fail("RestoreDriveParameter", E_FAIL);
    // Suspending and resuming once puts the drive-data users into their running state, so the
    // timer check below shows that the failed restore brought them back to it.
    frame->SuspendDriveData();
    frame->ResumeDriveData(true);
    boxes->Answer(IDOK);
    frame->OnRestore();
    EXPECT_EQ(faults.size(), 1u);
    EXPECT_TRUE(frame->IsFrameTimerRunning(CMainFrame::kDriveStatusTimer));
    faults.clear();
}

// Follows a restore through its refusals, the result of the project read and the choices of the
// inconsistency dialog. Each row compares the complete list of server commands and of box texts,
// so an extra step or box fails it too.
TEST_F(DriveCommandsTest, RestoreAsATable)
{
    // The common start once the question is accepted: the bridge goes off before the parameters
    // change, and the project is read after.
    const std::vector<std::string> restored = {PellixCall("CommandDisableBridge"), PellixCall("RestoreDriveParameter"),
                                               PellixCall("ReadProjectFromDrive")};
    // Appends a row's further commands to a copy, so the common start stays as it is for the next
    // row.
    const auto then = [&restored](std::vector<std::string> more) {
        std::vector<std::string> calls = restored;
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    const std::string firmware = "This version of setup software does not support this firmware 7.3";
    const std::string couldNotWrite = "Could not write project to the drive.";
    const struct {
        const char* name;
        // The two conditions that refuse a restore before it asks its question; their rows expect
        // no server command.
        bool phaseDetect, quickStopEnabled;
        // In these rows 1 is a good read, 0 a failed one, 10 unsupported firmware and 3 an
        // inconsistency, which opens the dialog.
        int read;         // the project read after the restore
        int choice;       // the data-inconsistency dialog's button after a read of 3
        bool fileChosen;  // in the open dialog of the download choice
        // 1 is success. 10 shows the firmware text but still goes on to the second read, so that
        // row has the text twice; 12 reports differing board names and disconnects without reading
        // again.
        int write;        // the project write of the download and defaults choices
        int readAgain;    // the read after the defaults were written
        std::vector<std::string> calls;
        std::vector<std::string> texts;
        // Stands last with a default of 1, so that just the row with a file that does not open has
        // to name it.
        int openStatus = 1;  // the server's open of the chosen project
    } rows[] = {
        {"phase detect asserted",
         true,
         false,
         1,
         0,
         false,
         1,
         1,
         {},
         {"Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."}},
        {"quick stop on an enabled bridge",
         false,
         true,
         1,
         0,
         false,
         1,
         1,
         {},
         {"Restoring drive parameters cannot be performed while the bridge is enabled and the selected HotKey "
          "function setting is set to commanded quick stop."}},
        {"read back", false, false, 1, 0, false, 1, 1, restored, {kRestoreQuestion}},
        {"read failed",
         false,
         false,
         0,
         0,
         false,
         1,
         1,
         restored,
         {kRestoreQuestion, "Project file failed to upload correctly."}},
        {"firmware unsupported", false, false, 10, 0, false, 1, 1, restored, {kRestoreQuestion, firmware}},
        {"inconsistent: disconnect",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DISCONNECT,
         false,
         1,
         1,
         then({PellixCall("Disconnect")}),
         {kRestoreQuestion}},
        {"inconsistent: download without a project",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DOWNLOAD,
         false,
         1,
         1,
         then({PellixCall("Disconnect")}),
         {kRestoreQuestion, couldNotWrite}},
        // The chosen project opens with the drive connected and is written.
        {"inconsistent: download of a chosen project",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DOWNLOAD,
         true,
         1,
         1,
         then({PellixCall("WriteProjectToDrive")}),
         {kRestoreQuestion}},
        // A chosen file that does not open: nothing the user did not choose is
        // written.
        {"inconsistent: download of a file that does not open",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DOWNLOAD,
         true,
         1,
         1,
         then({PellixCall("Disconnect")}),
         {kRestoreQuestion, couldNotWrite},
         0},
        {"inconsistent: defaults written and read again",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DEFAULTS,
         false,
         1,
         1,
         then({PellixCall("LoadEpromParametersDefaults"), PellixCall("WriteProjectToDrive"),
               PellixCall("ReadProjectFromDrive")}),
         {kRestoreQuestion}},
        {"inconsistent: defaults on firmware it does not support",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DEFAULTS,
         false,
         10,
         10,
         then({PellixCall("LoadEpromParametersDefaults"), PellixCall("WriteProjectToDrive"),
               PellixCall("ReadProjectFromDrive")}),
         {kRestoreQuestion, firmware, firmware}},
        {"inconsistent: defaults refused by board names",
         false,
         false,
         3,
         kv_resources::IDC_INCONSISTENCY_DEFAULTS,
         false,
         12,
         1,
         then({PellixCall("LoadEpromParametersDefaults"), PellixCall("WriteProjectToDrive"), PellixCall("Disconnect")}),
         {kRestoreQuestion, "This project is not compatible with this drive. Control board names differ."}},
    };
    // Without a queued answer the open dialog yields no file, which is the download row without a
    // project.
    auto files = std::make_shared<ScriptedFileDialog>();
    SetFileDialogService(files);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Reset();
        fake->SetResult("WriteProjectToDrive", r.write);
        // The read after the defaults answers on its own.
        fake->OnCall("LoadEpromParametersDefaults",
                     [this, &r](const FakePellix::Call&) { fake->SetResult("ReadProjectFromDrive", r.readAgain); });
        app->realProjects = r.choice == kv_resources::IDC_INCONSISTENCY_DOWNLOAD;
        if (r.fileChosen) {
            const std::string chosen = programFolder.path().toStdString() + "/chosen.kdf";
            // The temporary stream closes at the end of the statement, so the file is complete on
            // disk before the restore opens it.
            std::ofstream(chosen) << "[Project]\n";
            files->Answer(chosen);
        }
        fake->SetResult("OpenProject", r.openStatus);
        // Picks the row's button, if it has one, and then confirms with OK. Rows with choice 0
        // expect no inconsistency dialog.
        onDialog = [&r](CDialog& dialog) {
            if (r.choice)
                dialog.GetDlgItemAs<CButton>(r.choice)->Click();
            dialog.GetDlgItemAs<CButton>(IDOK)->Click();
        };
        // Bit 0x800 of this parameter is what the restore takes as phase detect being asserted.
        fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(r.phaseDetect ? 0x800 : 0));
        fake->SetAnswer("GetParameterString", 0x2C0001, [] {
            FakePellix::Answer answer;
            answer.text = u"7.3";
            return answer;
        }());
        fake->SetResult("ReadProjectFromDrive", r.read);
        // An operational drive: the users resume online.
        fake->SetAnswer("GetParameterValueInt", 0x200000, ValueAnswer(4));
        // The quick stop refusal needs both parts: the bridge marked as enabled and quick stop
        // selected. Both are set for each row, because Reset leaves them alone.
        frame->SetDriveEnabledFlag(r.quickStopEnabled);
        if (r.quickStopEnabled)
            app->SelectBridgeQuickStop();
        else
            app->SelectBridgeDisable();
        boxes->Answer(IDOK);
        // Brings the drive-data users to a running state first, so the timer check at the end of
        // the row also holds for the rows refused before anything was suspended.
        frame->SuspendDriveData();
        frame->ResumeDriveData(true);
        frame->OnRestore();
        EXPECT_EQ(fake->CallTexts({"CommandDisableBridge", "RestoreDriveParameter", "ReadProjectFromDrive",
                                   "LoadEpromParametersDefaults", "WriteProjectToDrive", "Disconnect"}),
                  r.calls);
        std::vector<std::string> texts;
        for (const auto& box : boxes->ShownBoxes())
            texts.push_back(box.text);
        EXPECT_EQ(texts, r.texts);
        // The drive-data users are running again: the frame's drive polls too.
        EXPECT_TRUE(frame->IsFrameTimerRunning(CMainFrame::kDriveStatusTimer));
    }
    // Reset does not undo these settings. The dialog handler and the call hook also refer to the
    // table's rows, which end with the test, so both are taken out before it returns.
    app->SelectBridgeDisable();
    frame->SetDriveEnabledFlag(false);
    app->realProjects = false;
    onDialog = {};
    fake->OnCall("LoadEpromParametersDefaults", {});
}

// Checks the refusal without a connection, then a bridge that stays on. Time is the manual
// clock's, so the wait of five seconds costs none.
TEST_F(DriveCommandsTest, FirmwareDownloadRefusalsAndABridgeThatNeverDisables)
{
    Reset();
    fake->SetResult("GetConnectionStatus", 0);
    frame->OnFirmwareDownload();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "You must be connected to a drive to burn firmware.");

    // The bridge keeps reporting enabled: ten polls 500 ms apart, then the
    // download ends.
    Reset();
    frame->SetDriveEnabledFlag(true);
    // A fixed answer, so the bridge still reads as enabled after the disable command and the
    // polling runs to its limit.
    fake->SetAnswer("GetParameterValueInt", 0xD0000, ValueAnswer(1));
    // Two answers, one for the question whether to proceed and one for the notice that the bridge
    // did not disable.
    boxes->Answer(IDOK);
    boxes->Answer(IDOK);
    const int64_t before = driveClock.NowMilliseconds();
    frame->OnFirmwareDownload();
    std::vector<std::string> texts;
    for (const auto& box : boxes->ShownBoxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"The Bridge must be disabled before downloading Firmware. Proceed?",
                                               "Bridge did not disable"}));
    EXPECT_EQ(fake->CountCalls("CommandDisableBridge"), 1u);
    const auto polls = fake->CallTexts({"ReadParameterFromDrive"});
    EXPECT_EQ(std::count(polls.begin(), polls.end(), PellixCall("ReadParameterFromDrive", 0x500D0000u)), 10);
    // 10 polls with 500 ms each make 5000 ms on the clock; another count or interval fails here.
    EXPECT_EQ(driveClock.NowMilliseconds() - before, 10 * 500);
    frame->SetDriveEnabledFlag(false);
}

TEST_F(DriveCommandsTest, BurningOverRs232BelowTheFullRateAsksToReconnectFirst)
{
    const struct {
        int link;
        const wchar_t* rate;
        bool asks;
    } rows[] = {{RS_232, L"230400", true}, {RS_232, L"115200", false}, {USB, L"230400", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.link);
        Reset();
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(r.link));
        FakePellix::Answer rate;
        // Copied character by character, because wchar_t has different widths on different
        // platforms. For digits the value is the same in UTF-16.
        rate.text = std::u16string(r.rate, r.rate + std::wcslen(r.rate));
        fake->SetAnswer("GetBaudRate", rate);
        // Reset does not touch this counter, so it starts from zero here for each row.
        frame->connectCommands = 0;
        frame->CheckBurnBaudRate();
        EXPECT_EQ(frame->connectCommands, r.asks ? 1 : 0);
        ASSERT_EQ(boxes->ShownBoxes().size(), r.asks ? 1u : 0u);
        if (r.asks)
            EXPECT_EQ(boxes->ShownBoxes()[0].text,
                      "Baud rate is less than 115200.\nChange the baud rate to 115200 before burning firmware.");
    }
}

// The modified project makes the close ask first. Cancel must stop it completely: the main window
// stays, the result is kept in the frame and the drive is not disconnected.
TEST_F(DriveCommandsTest, ClosingWithAModifiedProjectAndCancelKeepsTheWindow)
{
    Reset();
    app->SetProjectModified(1);
    onDialog = [](CDialog& dialog) { dialog.EndDialog(IDCANCEL); };
    frame->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_EQ(AfxGetApp()->m_pMainWnd, frame);
    EXPECT_EQ(frame->GetSaveDialogResult(), IDCANCEL);
    EXPECT_EQ(fake->CountCalls("Disconnect"), 0u);
    app->SetProjectModified(0);
}

// With a connected drive and no unsaved changes the close goes straight through. The 300 ms pause
// has to come before the disconnect, and the clock's sequence shows the two in order.
TEST_F(DriveCommandsTest, ClosingWithNothingPendingDisconnectsTheDriveAfterAPause)
{
    Reset();
    frame->SetConnectedFlag(true);
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(driveClock.Sequence({"Disconnect"}), (std::vector<std::string>{"Pause(300)", "Disconnect()"}));
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    // The window is closed, so the pointer must not be used again, in TearDown or elsewhere.
    frame = nullptr;
}

// Chooses Exit the way a user does, through the menu's update pass, and expects the same two
// outcomes as a direct close.
TEST_F(DriveCommandsTest, FileExitClosesTheWindowThroughItsClosePath)
{
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    QAction* exit = file->FindAction(57665, MF_BYCOMMAND);
    ASSERT_NE(exit, nullptr);
    // Confirms that the id really finds the Exit item before it is triggered.
    ASSERT_EQ(exit->text().toStdString(), "E&xit");
    // Opening the menu runs the update pass: an item no handler takes is grey.
    const auto choose = [&] {
        emit file->GetQMenu()->aboutToShow();
        // A failing ASSERT leaves just this lambda, not the test, but it keeps the trigger from
        // running. Triggering a disabled action would do nothing.
        ASSERT_TRUE(exit->isEnabled());
        exit->trigger();
        // Runs the pending events, so that work queued by the choice is done before the checks
        // look at it.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };

    // Unsaved changes: the save question comes, and Cancel keeps the program.
    Reset();
    app->SetProjectModified(1);
    frame->SetConnectedFlag(true);
    // Counted so that the question is seen to come once, neither skipped nor repeated.
    int questions = 0;
    onDialog = [&](CDialog& dialog) {
        ++questions;
        dialog.EndDialog(IDCANCEL);
    };
    choose();
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(AfxGetApp()->m_pMainWnd, frame);
    EXPECT_EQ(frame->GetSaveDialogResult(), IDCANCEL);
    EXPECT_EQ(fake->CountCalls("Disconnect"), 0u);
    app->SetProjectModified(0);
    // The handler would cancel any dialog of the second half, and it refers to a local counter, so
    // it is removed here.
    onDialog = nullptr;

    // Nothing pending: the drive is let go and the window goes.
    Reset();
    frame->SetConnectedFlag(true);
    choose();
    EXPECT_EQ(driveClock.Sequence({"Disconnect"}), (std::vector<std::string>{"Pause(300)", "Disconnect()"}));
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    frame = nullptr;
}

}  // namespace
}  // namespace shell_test
