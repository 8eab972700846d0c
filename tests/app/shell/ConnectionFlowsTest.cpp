// The main frame's connection flows on the manual timer clock against the
// recording fake of the server: the connect command, the post-connect
// procedure, the upload and download of projects, the command-source checks,
// the waveform check and the disconnection, with scripted message boxes and
// modal dialogs.

#include <QFile>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/resources/ConnectionTimeResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {
namespace {

using kv_resources::IDC_INCONSISTENCY_DEFAULTS;
using kv_resources::IDC_INCONSISTENCY_DISCONNECT;
using kv_resources::IDC_INCONSISTENCY_DOWNLOAD;
using kv_resources::IDC_SYNCHRONIZE_DOWNLOAD;
using kv_resources::IDC_SYNCHRONIZE_UPLOAD;

// Template ids of the two modal dialogs these flows can open. ClickInDialog matches them against
// the dialog on screen, and the connection cases compare them with the recorded list of dialogs.
constexpr UINT kSynchronizeDialog = 210;
constexpr UINT kInconsistencyDialog = 481;
constexpr char kDisconnected[] = "Disconnected from drive";
// The version question, word for word. The upload and the download expect the same text, so a
// change of wording in the frame has to be repeated here.
constexpr char kOldFirmware[] =
    "Kavelin only supports firmware version 7.1 or greater. The firmware on the drive must be changed to version 7.1 "
    "or greater.";

// The frame with the steps it takes from other flows recorded, and the
// connect and firmware dialogs scripted.
class FlowFrame : public CMainFrame {
public:
    // Left empty so that the frame under test puts no fault reporter of its own in place.
    void InstallFaultReporter() override {}
    // Records which kind of save was asked for and reports success, so a flow that saves first
    // carries on to its next step.
    bool SaveProjectForConnection(bool saveAs) override
    {
        steps.push_back(saveAs ? "SaveAs" : "Save");
        return true;
    }
    void BeginDriveProjectForUpload() override { steps.push_back("BeginDriveProject"); }
    // Returns false when cancelSave is set, which stands for the user cancelling the save
    // question; the disconnection must then stop before it touches the drive.
    bool SavePendingChangesForDisconnect() override
    {
        steps.push_back("SavePendingChanges");
        return !cancelSave;
    }
    void CheckBurnBaudRateForDownload() override { steps.push_back("CheckBurnBaudRate"); }
    // Plays the user's visit to the connect dialog. The step is recorded first, then the hook
    // runs, then the scripted result is returned, so whatever the hook changes on the fake is
    // already in force when OnConnect looks at the connection again.
    int RunConnectDialog() override
    {
        steps.push_back("ConnectDialog");
        if (onConnectDialog)
            onConnectDialog();
        return connectResult;
    }
    // The return value says whether a download began, not whether it finished. A flow that gets
    // false has to let the drive go.
    bool RunFirmwareDownload() override
    {
        steps.push_back("FirmwareDownload");
        return firmwareStarted;
    }
    // No expected list of steps contains this entry, so a flow that turned the scope off where the
    // steps are compared would fail its case.
    void TurnOffScope(CView&) override { steps.push_back("TurnOffScope"); }
    // Connect and Disconnect call the command handlers directly, so a test can run the commands
    // without a menu or a toolbar.
    void Connect() { OnConnect(); }
    void Disconnect() { OnDisconnect(); }

    // Holds the overridden steps in the order they were taken. It needs no clearing between cases,
    // because each case starts an application with a new frame.
    std::vector<std::string> steps;
    // May stay empty. A case sets it to change the drive's state while the dialog is supposedly
    // open; its captures by reference hold because the dialog runs inside the same pass of the
    // loop.
    std::function<void()> onConnectDialog;
    int connectResult = IDOK;
    bool firmwareStarted = false;
    bool cancelSave = false;
};

// The test application with the scripted frame as its main window and the open-project dialog
// replaced by a counter and a fixed answer.
class FlowApp : public TestApp {
public:
    // Gives null when there is no main window or when it is not a FlowFrame, which is why the
    // tests assert on the result before they use it.
    FlowFrame* Flow() const { return dynamic_cast<FlowFrame*>(m_pMainWnd); }
    // Counts the request and returns the scripted answer without opening a file, so the
    // inconsistency cases can play both a chosen project and a cancelled dialog.
    int ShowOpenProjectDialog() override
    {
        ++openProjectDialogs;
        return projectChosen;
    }
    // Zero means that no project was opened; the upload then cannot write anything and
    // disconnects.
    int projectChosen = 0;

protected:
    // The factory through which the application gets its frame. Without it the cast in Flow would
    // give null and the tests would stop at their first assertion.
    CMainFrame* NewMainFrame() override { return new FlowFrame; }
};

// A case starts an application with StartFlows or StartConnectedFlows, changes the scripted
// answers it cares about, queues box answers or a dialog click, and then runs a flow on the frame.
// The outcome is read back from four records: the calls on the fake, the boxes since boxBase, the
// frame's steps and the pauses noted by driveClock.
class ConnectionFlowsTest : public ServicesTest {
protected:
    // Starts an application whose drive answers as healthy and connected, with successful
    // transfers, so a case has to script just what differs. The arguments become the command line
    // and must be set before InitInstance.
    std::unique_ptr<FlowApp> StartFlows(const std::vector<std::string>& arguments = {})
    {
        // The clock belongs to the fixture and outlives a case, so the pauses noted by an earlier
        // pass of a loop have to be dropped here.
        driveClock = SequenceClock();
        // Has to come before InitInstance, during which the application looks for its server; the
        // last test leaves this call out and ends up with no server ready.
        RegisterTestServer();
        auto app = std::make_unique<FlowApp>();
        app->SetCommandLine(arguments);
        app->SetProgramFolder(programFolder.path().toStdString());
        app->InitInstance();
        fake = Fake();
        // Exclusive access (level 0) unless a case says otherwise.
        app->SetAccessLevel(0);
        // A start without a server leaves no fake to script; the clock and the boxes are still set
        // up.
        if (fake) {
            // Drops the calls made during start-up, so the counts and lists in the tests cover the
            // flow alone.
            fake->ClearCalls();
            driveClock.fake = fake;
            // An operational drive on RS-232 at 115200 baud, a version that needs
            // no firmware change.
            fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
            fake->SetAnswer("GetParameterValueInt", 0x200000, ValueAnswer(8));
            fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(0));
            fake->SetAnswer("GetBaudRate", TextAnswer(u"115200"));
            fake->SetAnswer("ReadProjectFromDrive", ResultAnswer(1));
            fake->SetAnswer("WriteProjectToDrive", ResultAnswer(1));
            fake->SetAnswer("GetParameterString", 0x2C0001, TextAnswer(u"7.2.5"));
        }
        app->SetDriveClock(&driveClock);
        // Taken last, so that boxes shown during start-up are left out of BoxTexts.
        boxBase = boxes->ShownBoxes().size();
        return app;
    }
    // The flows with the frame showing the drive connected.
    std::unique_ptr<FlowApp> StartConnectedFlows()
    {
        // Sets just the frame's own flag. The connect command and its delayed procedure do not
        // run, so the flow under test is the first to transfer anything.
        auto app = StartFlows();
        if (FlowFrame* frame = app->Flow())
            frame->SetConnectedFlag(true);
        return app;
    }
    // Scripts the whole mode record that the frame reads. The other fields are zero, and the gain
    // set is 2 because the calls that return control to the source are expected to select that
    // same value, as in SetParameterValueInt on 0x130027 with 2.
    void SetCommandSource(int source)
    {
        ActiveDriveMode mode{};
        mode.CommandSourceControl = static_cast<CommandSourceControls>(source);
        mode.GainSet = static_cast<ActiveConfigurationStatuses>(2);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    }
    // Copies the texts from boxBase on, in the order shown. If ten boxes were up before the flow
    // and two came after, it returns entries 10 and 11.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        const auto& shown = boxes->ShownBoxes();
        for (size_t i = boxBase; i < shown.size(); ++i)
            texts.push_back(shown[i].text);
        return texts;
    }
    // The transfers, comparisons and disconnections the flow made.
    std::vector<std::string> DriveCalls() const
    {
        return fake->CallTexts({"CompareCurrentProjectAndDriveProjectSignature", "ReadProjectFromDrive",
                                "WriteProjectToDrive", "LoadEpromParametersDefaults", "Disconnect", "OpenProject"});
    }
    // Clicks `id` in the dialog of `templateId` (0 ends it with Escape).
    void ClickInDialog(UINT templateId, int id)
    {
        onDialog = [templateId, id](CDialog& dialog) {
            // A dialog other than the expected one is closed with Escape, so an unplanned dialog
            // cannot keep the test waiting and shows up in the results instead.
            if (dialog.GetTemplateID() != templateId || id == 0) {
                dialog.HandleDialogKey(VK_ESCAPE);
                return;
            }
            // In the synchronize dialog the click itself ends the dialog. In the inconsistency
            // dialog it just selects a choice, so OK has to follow or the dialog would stay open.
            dialog.GetDlgItemAs<CButton>(id)->Click();
            if (templateId == kInconsistencyDialog)
                dialog.GetDlgItemAs<CButton>(IDOK)->Click();
        };
    }
    // Set by StartFlows and not owned here. It belongs to the current application's server, so it
    // must be taken anew for each application.
    FakePellix* fake = nullptr;
    // The boxes shown before the flow under test.
    size_t boxBase = 0;
};

// Runs the connect command on a drive that becomes connected during the dialog, then checks the
// procedure 50 ms later. With no active project it uploads, with equal signatures it writes
// nothing, and with differing ones the access level, the interface and the synchronize dialog
// decide. Over RS-232 at access 1 the upload comes without a question, while over CAN at the same
// level the dialog is shown.
TEST_F(ConnectionFlowsTest, ANewConnectionFinishesFiftyMillisecondsLaterByUploadOrDownload)
{
    struct Case {
        const char* name;
        LONG status;  // operational status 0x200000
        bool projectActive;
        LONG compare;       // 1: the signatures are equal
        int interfaceKind;  // 0 RS-232, 1 SynqNet, 3 CAN
        // Level 0 is exclusive access. In these cases level 1 leaves drive control refused even
        // when the upload succeeds.
        int accessLevel;
        const char* baud;
        int synchronizeClick;  // 0: Escape
        // 1 is success. 12 means that the control board names differ, which brings its own message
        // and a disconnection.
        LONG writeResult;
        std::vector<UINT> dialogs;
        std::vector<std::string> calls;
        std::vector<std::string> texts;
        // True in the cases that read the project from the drive; a download or an equal signature
        // leaves it false.
        bool projectReady;
        // Needs access 0 and a drive still connected at the end, so Cancel in the synchronize
        // dialog and a refused write both turn it off.
        bool driveControl;
        bool readingWindow;  // 500 ms before the read
    } cases[] = {
        {"boot loader",
         3,
         false,
         0,
         0,
         0,
         "115200",
         0,
         1,
         {},
         {},
         {"The drive is in bootloader mode.\nYou must burn main firmware to function properly."},
         false,
         true,
         false},
        {"no project uploads",
         8,
         false,
         0,
         0,
         0,
         "115200",
         0,
         1,
         {},
         {"CompareCurrentProjectAndDriveProjectSignature()", "ReadProjectFromDrive()"},
         {},
         true,
         true,
         false},
        {"equal signatures download without writing",
         8,
         true,
         1,
         0,
         0,
         "115200",
         0,
         1,
         {},
         {"CompareCurrentProjectAndDriveProjectSignature()"},
         {},
         false,
         true,
         false},
        {"differing with access 0: Download writes",
         8,
         true,
         0,
         0,
         0,
         "115200",
         IDC_SYNCHRONIZE_DOWNLOAD,
         1,
         {kSynchronizeDialog},
         {"CompareCurrentProjectAndDriveProjectSignature()", "WriteProjectToDrive()"},
         {},
         false,
         true,
         false},
        {"differing with access 0: Cancel disconnects",
         8,
         true,
         0,
         0,
         0,
         "115200",
         0,
         1,
         {kSynchronizeDialog},
         {"CompareCurrentProjectAndDriveProjectSignature()", "Disconnect()"},
         {kDisconnected},
         false,
         false,
         false},
        {"differing with access 1 over RS-232 uploads limited",
         8,
         true,
         0,
         0,
         1,
         "115200",
         0,
         1,
         {},
         {"CompareCurrentProjectAndDriveProjectSignature()", "ReadProjectFromDrive()"},
         {},
         true,
         false,
         false},
        {"differing over CAN asks and Upload is not limited",
         8,
         true,
         0,
         3,
         1,
         "115200",
         IDC_SYNCHRONIZE_UPLOAD,
         1,
         {kSynchronizeDialog},
         {"CompareCurrentProjectAndDriveProjectSignature()", "ReadProjectFromDrive()"},
         {},
         true,
         false,
         false},
        {"write result 12 disconnects",
         8,
         true,
         0,
         0,
         0,
         "115200",
         IDC_SYNCHRONIZE_DOWNLOAD,
         12,
         {kSynchronizeDialog},
         {"CompareCurrentProjectAndDriveProjectSignature()", "WriteProjectToDrive()", "Disconnect()"},
         {"This project is not compatible with this drive. Control board names differ."},
         false,
         false,
         false},
        {"9600 baud shows the reading window",
         8,
         false,
         0,
         0,
         0,
         "9600",
         0,
         1,
         {},
         {"CompareCurrentProjectAndDriveProjectSignature()", "ReadProjectFromDrive()"},
         {},
         true,
         true,
         true},
        {"SynqNet shows the reading window",
         8,
         false,
         0,
         1,
         0,
         "115200",
         0,
         1,
         {},
         {"CompareCurrentProjectAndDriveProjectSignature()", "ReadProjectFromDrive()"},
         {},
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(fake, nullptr);
        // The drive must be absent before the dialog and present after it. The change from 0 to 1
        // is what makes this a new connection and starts the delayed procedure.
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(0));
        fake->SetAnswer("GetParameterValueInt", 0x200000, ValueAnswer(c.status));
        fake->SetAnswer("CompareCurrentProjectAndDriveProjectSignature", ResultAnswer(c.compare));
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(c.interfaceKind));
        fake->SetAnswer("GetBaudRate",
                        TextAnswer(std::u16string(c.baud, c.baud + std::char_traits<char>::length(c.baud))));
        fake->SetAnswer("WriteProjectToDrive", ResultAnswer(c.writeResult));
        app->SetProjectActive(c.projectActive ? 1 : 0);
        // Connects the drive while the dialog is open and sets the access level there, as it is
        // settled together with the connection.
        frame->onConnectDialog = [&] {
            fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
            app->SetAccessLevel(c.accessLevel);
        };
        ClickInDialog(kSynchronizeDialog, c.synchronizeClick);
        dialogsShown.clear();
        frame->Connect();
        // Drops the calls made by the command itself, so the list below belongs to the delayed
        // procedure. The scripted answers stay in force.
        fake->ClearCalls();
        // The application keeps a pointer to this same object, so a new value restarts the record
        // without installing the clock again. The assignment also loses the link to the fake,
        // which has to be set once more.
        driveClock = SequenceClock();
        driveClock.fake = fake;
        EXPECT_TRUE(DriveCalls().empty());
        // Stops one millisecond short of the delay: 49 ms must give no drive call, and the next
        // millisecond completes the 50.
        clock->Advance(49);
        EXPECT_TRUE(DriveCalls().empty()) << "the procedure waits 50 ms";
        clock->Advance(1);
        std::vector<UINT> modal = dialogsShown;
        // Entries with template id 0 are dropped, so the comparison covers the dialogs that have a
        // template of their own.
        modal.erase(std::remove(modal.begin(), modal.end(), UINT(0)), modal.end());
        EXPECT_EQ(modal, c.dialogs);
        EXPECT_EQ(DriveCalls(), c.calls);
        EXPECT_EQ(BoxTexts(), c.texts);
        EXPECT_EQ(frame->IsProjectReady(), c.projectReady);
        EXPECT_EQ(frame->IsDriveControlAllowed(), c.driveControl);
        // Merges the pauses with the reads into one ordered list, which shows whether the wait
        // came before the read and not just that there was one.
        const auto sequence = driveClock.Sequence({"ReadProjectFromDrive"});
        const auto read = std::find(sequence.begin(), sequence.end(), "ReadProjectFromDrive()");
        // Cases without a read have nothing to check. In the others the entry right before the
        // first read must be Pause(500) if the reading window is expected, as at 9600 baud, and
        // must not be for RS-232 at 115200.
        if (read != sequence.end())
            EXPECT_EQ(read != sequence.begin() && *(read - 1) == "Pause(500)", c.readingWindow)
                << ::testing::PrintToString(sequence);
        // Closes the application before the next case starts its own on the shared fixture.
        app->ExitInstance();
    }
}

// The status before and after the dialog decides what the command does. From 0 to 1 the procedure
// runs; from 1 to 1 it does not, and OK keeps drive control while Cancel loses it; with 0
// afterwards nothing follows even after OK.
TEST_F(ConnectionFlowsTest, TheConnectCommandByConnectionBeforeAndAfterTheDialog)
{
    struct Case {
        const char* name;
        LONG before;
        LONG after;
        int result;
        bool postConnect;  // the procedure ran 50 ms later
        bool driveControl;
    } cases[] = {
        {"no drive after the dialog", 0, 0, IDOK, false, false},
        {"a new connection", 0, 1, IDOK, true, true},
        {"connected again with OK", 1, 1, IDOK, false, true},
        {"connected again with Cancel", 1, 1, IDCANCEL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(c.before));
        // Interface kind 6 is the one the frame has to report as RS-485.
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(6));
        frame->connectResult = c.result;
        frame->onConnectDialog = [&] {
            fake->SetAnswer("GetConnectionStatus", ResultAnswer(c.after));
            app->SetAccessLevel(0);
        };
        frame->Connect();
        // Checked before the clock moves, so the interface flags must come from the command itself
        // and not from the delayed procedure. They hold in all four cases, with or without a drive
        // and after Cancel.
        EXPECT_TRUE(frame->IsRs485());
        EXPECT_FALSE(frame->IsRs232());
        EXPECT_EQ(frame->steps, std::vector<std::string>{"ConnectDialog"});
        clock->Advance(50);
        // The signature comparison is the first drive call of the procedure, so counting it tells
        // whether the procedure ran.
        EXPECT_EQ(fake->CountCalls("CompareCurrentProjectAndDriveProjectSignature"), c.postConnect ? 1u : 0u);
        EXPECT_EQ(frame->IsDriveControlAllowed(), c.driveControl);
        app->ExitInstance();
    }
}

// Follows the upload through its read results: 1 success, 0 failure, 10 unsupported firmware and 3
// an inconsistent project, which opens the dialog with its three ways out. The return value is
// false just when the user chooses to disconnect; a failed read or a refused write still returns
// true.
TEST_F(ConnectionFlowsTest, UploadByReadResultAndInconsistencyChoice)
{
    struct Case {
        const char* name;
        // Given for every read in the case. When defaults are written, the second read answers 3
        // again, and the expected list ends there, so the upload must not offer the choice a
        // second time.
        LONG readResult;
        int choice;         // the inconsistency dialog's button
        int projectChosen;  // the open dialog's answer
        LONG writeResult;
        bool returned;
        bool projectReady;
        std::vector<std::string> calls;
        std::vector<std::string> texts;
    } cases[] = {
        {"success", 1, 0, 0, 1, true, true, {"ReadProjectFromDrive()"}, {}},
        {"failure", 0, 0, 0, 1, true, true, {"ReadProjectFromDrive()"}, {"Project file failed to upload correctly."}},
        {"firmware not supported",
         10,
         0,
         0,
         1,
         true,
         true,
         {"ReadProjectFromDrive()"},
         {"This version of setup software does not support this firmware 7.2.5"}},
        {"inconsistent: disconnect ends the upload",
         3,
         IDC_INCONSISTENCY_DISCONNECT,
         0,
         1,
         false,
         false,
         {"ReadProjectFromDrive()", "Disconnect()"},
         {}},
        {"inconsistent: a project downloaded",
         3,
         IDC_INCONSISTENCY_DOWNLOAD,
         1,
         1,
         true,
         true,
         {"ReadProjectFromDrive()", "WriteProjectToDrive()"},
         {}},
        {"inconsistent: no project opened",
         3,
         IDC_INCONSISTENCY_DOWNLOAD,
         0,
         1,
         true,
         true,
         {"ReadProjectFromDrive()", "Disconnect()"},
         {"Could not write project to the drive."}},
        {"inconsistent: defaults written and read again",
         3,
         IDC_INCONSISTENCY_DEFAULTS,
         0,
         1,
         true,
         true,
         {"ReadProjectFromDrive()", "LoadEpromParametersDefaults()", "WriteProjectToDrive()", "ReadProjectFromDrive()"},
         {}},
        {"inconsistent: defaults refused by board names",
         3,
         IDC_INCONSISTENCY_DEFAULTS,
         0,
         12,
         true,
         true,
         {"ReadProjectFromDrive()", "LoadEpromParametersDefaults()", "WriteProjectToDrive()", "Disconnect()"},
         {"This project is not compatible with this drive. Control board names differ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartConnectedFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        fake->SetAnswer("ReadProjectFromDrive", ResultAnswer(c.readResult));
        fake->SetAnswer("WriteProjectToDrive", ResultAnswer(c.writeResult));
        app->projectChosen = c.projectChosen;
        ClickInDialog(kInconsistencyDialog, c.choice);
        EXPECT_EQ(frame->UploadProjectFromDrive(false), c.returned);
        EXPECT_EQ(DriveCalls(), c.calls);
        EXPECT_EQ(BoxTexts(), c.texts);
        EXPECT_EQ(frame->IsProjectReady(), c.projectReady);
        // The version check comes after the read is settled, so it must run once when the upload
        // goes on and not at all when the user disconnected.
        EXPECT_EQ(fake->CountCalls("IsProjectVersionEarlierThan"), c.returned ? 1u : 0u);
        // One entry is expected even where the project is read twice, so the preparation must not
        // be repeated for the second read.
        EXPECT_EQ(frame->steps, std::vector<std::string>{"BeginDriveProject"});
        app->ExitInstance();
    }
}

// Uploads a project that the server calls too old. Refusing the version question or cancelling the
// firmware dialog disconnects and returns false, while a started download keeps the connection. In
// all three cases the project is closed and not ready.
TEST_F(ConnectionFlowsTest, AnOldDriveProjectLeadsToTheFirmwareDownload)
{
    struct Case {
        const char* name;
        int gateAnswer;  // the version question
        bool started;    // the firmware dialog started a download
        bool returned;
        std::vector<std::string> steps;
        std::vector<std::string> texts;
    } cases[] = {
        {"refused", IDCANCEL, false, false, {"BeginDriveProject"}, {kOldFirmware, "Disconnecting from drive"}},
        {"dialog cancelled",
         IDOK,
         false,
         false,
         {"BeginDriveProject", "SaveAs", "CheckBurnBaudRate", "FirmwareDownload"},
         {kOldFirmware,
          "Do you want to save the project file from the drive before it is converted to a 7.3 version project?",
          "Disconnecting from drive"}},
        {"download started",
         IDOK,
         true,
         true,
         {"BeginDriveProject", "SaveAs", "CheckBurnBaudRate", "FirmwareDownload"},
         {kOldFirmware,
          "Do you want to save the project file from the drive before it is converted to a 7.3 version project?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartConnectedFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        // Makes a project active beforehand, so finding none afterwards proves that the flow
        // closed it.
        app->SetProjectActive(1);
        fake->SetAnswer("IsProjectVersionEarlierThan", ResultAnswer(1));
        frame->firmwareStarted = c.started;
        // Answers are used in the order they are queued: the first goes to the version question
        // and, if that was accepted, IDOK goes to the save question and leads to the SaveAs step.
        boxes->Answer(c.gateAnswer);
        boxes->Answer(IDOK);
        EXPECT_EQ(frame->UploadProjectFromDrive(false), c.returned);
        EXPECT_EQ(frame->steps, c.steps);
        EXPECT_EQ(BoxTexts(), c.texts);
        EXPECT_FALSE(app->IsProjectActive());
        EXPECT_FALSE(frame->IsProjectReady());
        EXPECT_EQ(fake->CountCalls("Disconnect"), c.started ? 0u : 1u);
        // A started download connects again through the post-connect procedure.
        fake->ClearCalls();
        // Runs the connection delay out in the cases that disconnected as well, to show that no
        // procedure was left waiting there.
        clock->Advance(50);
        EXPECT_EQ(fake->CountCalls("CompareCurrentProjectAndDriveProjectSignature"), c.started ? 1u : 0u);
        app->ExitInstance();
    }
}

// Engineering mode lifts the version question from the upload but not from the download. When the
// firmware has been burned, the download opens the project file again and writes it, in that
// order.
TEST_F(ConnectionFlowsTest, TheEngineeringModeSkipsOnlyTheUploadsFirmwareGate)
{
    const std::string saveFirst = "Do you want to save the opened project file before upgrading firmware?";
    struct Case {
        const char* name;
        bool engineering;
        bool download;  // else an upload
        int gateAnswer;
        // IDYES saves the project before the firmware is changed and IDNO goes straight on. Zero
        // in either answer means that its question is not expected.
        int saveAnswer;  // to the question before the firmware download
        bool started;    // the firmware dialog started a download
        bool returned;
        std::vector<std::string> steps;
        std::vector<std::string> texts;
        std::vector<std::string> calls;
    } cases[] = {
        {"upload in engineering mode",
         true,
         false,
         0,
         0,
         false,
         true,
         {"BeginDriveProject"},
         {},
         {"ReadProjectFromDrive()"}},
        {"download in engineering mode is still asked; Cancel",
         true,
         true,
         IDCANCEL,
         0,
         false,
         false,
         {},
         {kOldFirmware},
         {}},
        {"download: the firmware dialog cancelled",
         false,
         true,
         IDOK,
         IDNO,
         false,
         false,
         {"CheckBurnBaudRate", "FirmwareDownload"},
         {kOldFirmware, saveFirst},
         {}},
        {"download: firmware burned, the project opened again and written",
         false,
         true,
         IDOK,
         IDYES,
         true,
         true,
         {"SaveAs", "CheckBurnBaudRate", "FirmwareDownload"},
         {kOldFirmware, saveFirst},
         {"OpenProject", "WriteProjectToDrive()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument puts the application into engineering mode; the assertion below confirms
        // it, so a case cannot pass in the wrong mode.
        auto app = StartFlows(c.engineering ? std::vector<std::string>{"/Vortiquam"} : std::vector<std::string>{});
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(app->GetEngineeringWord() != 0, c.engineering);
        // A project opened from a file before the drive was connected.
        const std::string path = programFolder.path().toStdString() + "/old.kdf";
        // An empty file is enough, since the fake answers for the opening; the path just has to
        // exist.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(0));
        fake->SetAnswer("OpenProject", ResultAnswer(1));
        app->realProjects = true;
        ASSERT_TRUE(app->OpenProjectFile(path, true));
        app->realProjects = false;
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
        frame->SetConnectedFlag(true);
        // Opening the project has already called OpenProject on the fake. Without this the case
        // would count that call as the flow opening it again.
        fake->ClearCalls();
        // Moves the start of the counted boxes past those shown while the project was being
        // opened.
        boxBase = boxes->ShownBoxes().size();
        // Both version questions are answered with too old, so the engineering upload passes
        // because of its mode and not because of the project.
        fake->SetAnswer("IsProjectVersionEarlierThan", ResultAnswer(1));
        fake->SetAnswer("IsDriveProjectVersionEarlierThan", ResultAnswer(1));
        frame->firmwareStarted = c.started;
        // Queued just when the question is expected, because an answer nobody asked for would
        // remain and fail the count of pending answers at the end.
        if (c.gateAnswer)
            boxes->Answer(c.gateAnswer);
        if (c.saveAnswer)
            boxes->Answer(c.saveAnswer);
        EXPECT_EQ(c.download ? frame->DownloadProjectToDrive(true) : frame->UploadProjectFromDrive(false), c.returned);
        EXPECT_EQ(frame->steps, c.steps);
        EXPECT_EQ(BoxTexts(), c.texts);
        // The full path depends on the temporary folder of the run. A call with exactly this path
        // is shortened to the bare name, and one with another path stays as it is and fails the
        // comparison.
        std::vector<std::string> calls = DriveCalls();
        // The project is opened again by its full path.
        for (std::string& call : calls)
            if (call == PellixCall("OpenProject", path))
                call = "OpenProject";
        EXPECT_EQ(calls, c.calls);
        if (!c.download)
            EXPECT_TRUE(frame->IsProjectReady());
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
        app->ExitInstance();
    }
}

// Checks which explanation wins after a failed write. Result 12 is reported as differing board
// names even with hardware type 1, and a busy source takes the place of the general message.
// Whatever the text, the drive is let go and the download still returns true.
TEST_F(ConnectionFlowsTest, AFailedProjectWriteIsExplainedByCompatibilityHardwareOrTheBusySource)
{
    struct Case {
        const char* name;
        LONG write;
        LONG hardwareType;
        int source;
        std::vector<std::string> texts;
    } cases[] = {
        {"board names before the hardware type",
         12,
         1,
         0,
         {"This project is not compatible with this drive. Control board names differ."}},
        {"hardware type 1",
         0,
         1,
         0,
         {"Could not write project to the drive.  Either it contains invalid parameters, or the drive is not in the "
          "pre-operational state."}},
        {"another hardware type", 0, 2, 0, {"Could not write project to the drive."}},
        // Still homing after Yes: the warning names the source instead.
        {"a source still busy",
         0,
         2,
         16,
         {"Unable to write project to drive while homing. Would You like to Disable this Drive Mode?",
          "Unable to write project to drive while homing."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartConnectedFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        fake->SetAnswer("WriteProjectToDrive", ResultAnswer(c.write));
        fake->SetAnswer("GetParameterValueInt", 0x2C000B, ValueAnswer(c.hardwareType));
        // The fake's mode record does not change when the frame leaves the mode, so source 16 is
        // still homing after Yes. That is how the last case reaches the second warning.
        SetCommandSource(c.source);
        // Just a busy source asks whether to disable its mode; the other cases go straight to the
        // write.
        if (c.source)
            boxes->Answer(IDYES);
        EXPECT_TRUE(frame->DownloadProjectToDrive(true));
        EXPECT_EQ(BoxTexts(), c.texts);
        EXPECT_EQ(DriveCalls(), (std::vector<std::string>{"WriteProjectToDrive()", "Disconnect()"}));
        EXPECT_FALSE(frame->IsConnectedFlag());
        app->ExitInstance();
    }
}

// Takes each busy source through three steps on one application: the bare check, a download
// answered with No and one answered with Yes. Source 0 is idle and must write without a question.
TEST_F(ConnectionFlowsTest, ABusyCommandSourceRefusesTheWriteUntilItsModeIsLeft)
{
    // Returning control to the source: the gain set selected, the mode written
    // cleared, the gain set written.
    const std::vector<std::string> returned = {PellixCall("SetParameterValueInt", 0x130027, 2),
                                               "SetActiveDriveMode({record}, 2)",
                                               PellixCall("WriteParameterToDrive", 0x130027)};
    struct Case {
        int source;
        const char* reason;
        std::vector<std::string> leave;  // the calls that leave the mode on Yes
        bool modified;                   // the project marked modified by them
    } cases[] = {
        {1, "with waveform generator running", returned, true},
        {3,
         "with the PVT generator running",
         {PellixCall("EnablePvtSpooler", 0), PellixCall("EnterMode", EnterPVTMode, 0, 0)},
         false},
        {14, "while flux reference is tuning", returned, true},
        {16, "while homing", {PellixCall("EnterMode", EnterHomingMode, 0, 0)}, false},
        {17, "with Motion Engine enabled", {PellixCall("EnterMode", EnterMotionEngineMode, 0, 0)}, false},
        {18,
         "while jogging",
         {PellixCall("ActivateJogging", JogStop, 0), PellixCall("EnterMode", EnterJoggingMode, 0, 0)},
         false},
        {0, nullptr, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto app = StartFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        SetCommandSource(c.source);
        std::string text;
        // The check is true just for the idle source. For a busy one it fills the text and shows
        // it in a box, worded for saving; the download words the same reason for writing and adds
        // the question.
        EXPECT_EQ(frame->CheckCommandSourceIdle(text, false, true), c.reason == nullptr);
        // Has to be handled before the texts are built, since a null reason cannot be appended to
        // a string. This case ends here with its own ExitInstance.
        if (c.reason == nullptr) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(frame->DownloadProjectToDrive(true));
            EXPECT_EQ(fake->CountCalls("WriteProjectToDrive"), 1u);
            app->ExitInstance();
            continue;
        }
        const std::string save = std::string("Unable to save project to drive ") + c.reason + ".";
        EXPECT_EQ(text, save);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{save});
        // No keeps the drive's mode and writes nothing.
        boxes->Answer(IDNO);
        // After No the download returns false, and the write count stays at zero because nothing
        // has been written since the start.
        EXPECT_FALSE(frame->DownloadProjectToDrive(true));
        const std::string write = std::string("Unable to write project to drive ") + c.reason + ".";
        EXPECT_EQ(BoxTexts().back(), write + " Would You like to Disable this Drive Mode?");
        EXPECT_EQ(fake->CountCalls("WriteProjectToDrive"), 0u);
        // Yes leaves the mode, then the amplifier enable block is cleared and
        // the project written.
        fake->ClearCalls();
        // Clears the mark so that the check at the end sees what this download did. Sources 1 and
        // 14, which set the gain set again, mark the project modified; the others do not, although
        // they too clear 0x130002.
        app->SetProjectModified(0);
        boxes->Answer(IDYES);
        EXPECT_TRUE(frame->DownloadProjectToDrive(true));
        // The calls that leave the mode come first, then the two that clear the enable block, then
        // the write. For homing that gives four calls, starting with EnterMode.
        std::vector<std::string> expected = c.leave;
        for (const std::string& call :
             {PellixCall("SetParameterValueInt", 0x130002, 0), PellixCall("WriteParameterToDrive", 0x130002),
              PellixCall("WriteProjectToDrive")})
            expected.push_back(call);
        // Compares all these calls as one ordered list, so a write made before the mode was left
        // would fail even if each call was present.
        EXPECT_EQ(fake->CallTexts({"SetActiveDriveMode", "SetParameterValueInt", "WriteParameterToDrive", "EnterMode",
                                   "ActivateJogging", "EnablePvtSpooler", "WriteProjectToDrive"}),
                  expected);
        EXPECT_EQ(app->IsProjectModified() != 0, c.modified);
        app->ExitInstance();
    }
}

// The warning about a connected generator is held back for a second after the upload: nothing may
// appear at 999 ms, and the box must be there at 1000.
TEST_F(ConnectionFlowsTest, TheWaveformCheckComesOneSecondAfterAnUpload)
{
    auto app = StartConnectedFlows();
    FlowFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    fake->SetAnswer("GetParameterValueInt", 0x2F0005, ValueAnswer(1));
    ASSERT_TRUE(frame->UploadProjectFromDrive(false));
    clock->Advance(999);
    EXPECT_TRUE(BoxTexts().empty());
    clock->Advance(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The waveform generator is connected to a loop."});
    app->ExitInstance();
}

// With the save question cancelled nothing may happen: no call, no box, and the frame stays
// connected. Otherwise the disconnection follows a pause of 100 ms, and the generator still
// connected brings a warning.
TEST_F(ConnectionFlowsTest, DisconnectAsksAboutChangesPausesAndWarnsAboutTheGenerator)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        auto app = StartConnectedFlows();
        FlowFrame* frame = app->Flow();
        ASSERT_NE(frame, nullptr);
        frame->cancelSave = cancel;
        fake->SetAnswer("GetParameterValueInt", 0x2F0000, ValueAnswer(1));
        frame->Disconnect();
        EXPECT_EQ(frame->steps, std::vector<std::string>{"SavePendingChanges"});
        if (cancel) {
            EXPECT_EQ(fake->CountCalls("Disconnect"), 0u);
            EXPECT_TRUE(frame->IsConnectedFlag());
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            const auto sequence = driveClock.Sequence({"Disconnect"});
            // Ends the test here if nothing was recorded, since front may not be called on an
            // empty list.
            ASSERT_FALSE(sequence.empty());
            EXPECT_EQ(sequence.front(), "Pause(100)");
            EXPECT_EQ(fake->CountCalls("Disconnect"), 1u);
            EXPECT_FALSE(frame->IsConnectedFlag());
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The waveform generator is still connected to a loop."});
        }
        app->ExitInstance();
    }
}

// Makes the first call of the delayed procedure fail. The fault must be reported once under the
// command's name, and the frame must disconnect, lose drive control although the access level is
// 0, and resume its timer.
TEST_F(ConnectionFlowsTest, AFailingServerCallIsReportedOnceAndTheDriveLetGo)
{
    auto app = StartFlows();
    FlowFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    fake->SetAnswer("GetConnectionStatus", ResultAnswer(0));
    frame->onConnectDialog = [&] { fake->SetAnswer("GetConnectionStatus", ResultAnswer(1)); };
    fake->Fail("CompareCurrentProjectAndDriveProjectSignature", E_FAIL);
    frame->Connect();
    clock->Advance(50);
    ASSERT_EQ(faults.size(), 1u);
    // A search from the end limited to position 0 succeeds just when the text begins with this
    // prefix.
    EXPECT_EQ(faults[0].rfind("Connect: ", 0), 0u) << faults[0];
    faults.clear();
    EXPECT_EQ(fake->CountCalls("Disconnect"), 1u);
    EXPECT_FALSE(frame->IsConnectedFlag());
    EXPECT_FALSE(frame->IsDriveControlAllowed());
    // The frame, a drive-data user, was resumed (off-line: the state poll runs).
    EXPECT_TRUE(frame->IsFrameTimerRunning(CMainFrame::kDriveStateTimer));
    app->ExitInstance();
}

// Starts the application by hand, without registering the server, and runs all three flows. They
// must return quietly with no dialog, no box and no change of the connection flag.
TEST_F(ConnectionFlowsTest, WithoutAServerTheFlowsAskNothing)
{
    auto app = std::make_unique<FlowApp>();
    app->SetProgramFolder(programFolder.path().toStdString());
    app->InitInstance();
    FlowFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(app->IsServerReady());
    // A local count is used because StartFlows, which sets boxBase, is not called here.
    const size_t shown = boxes->ShownBoxes().size();
    frame->Connect();
    // Checked right after the command: without a server even the connect dialog must not open.
    EXPECT_TRUE(frame->steps.empty());
    // Called directly, because the refused command has set no delay that would bring it about.
    frame->FinishConnection();
    frame->Disconnect();
    EXPECT_FALSE(frame->IsConnectedFlag());
    EXPECT_FALSE(frame->IsDriveControlAllowed());
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
