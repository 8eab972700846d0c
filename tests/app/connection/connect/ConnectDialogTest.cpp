// The connect dialog offscreen, over the program's real channel editors and
// panes behind the real adapter and the fake server: the remembered
// interface, the order of the server calls of a connection, the access-level
// step with its test write, the key sequence that offers CAN, and the
// settings of a connected drive.

#include "ChannelFixture.h"
#include "ConnectDialogDriver.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <set>

#include "app/connection/ChannelEditorRegistration.h"
#include "app/connection/ChannelPane.h"
#include "app/connection/ConnectDialog.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/VirtualKeys.h"

namespace {

using namespace kv_resources;

// A window that polls the drive, recording its resumptions.
class RecordingDriveUser : public CDriveDataUser {
public:
    // Does nothing, as the tests count only resumptions.
    void SuspendDriveData() override {}
    void ResumeDriveData(bool) override { ++resumed; }
    int resumed = 0;
};

// The methods of a connection, in the order the server received them.
const std::vector<std::string> kConnectMethods{"GetDriveCommunicationInterface",
                                               "SetDriveCommunicationInterface",
                                               "SetBaudRate",
                                               "SetComPort",
                                               "InitComPort",
                                               "SetDriveAddress",
                                               "AttemptToConnect"};

// Joins the channel fixture, with its descriptors, fake server, adapter and clock, to the driver
// that records the application's side and scripts the boxes. A test sets the server's answers,
// runs the dialog with a body acting as user, and compares calls, boxes and profile afterwards.
// The base order matters: the driver is constructed after the fixture and destroyed before it, so
// services and boxes are restored while the fixture still exists.
class ConnectDialogTest : public channel_test::ChannelFixture, protected connect_test::ConnectDialogDriver {
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // The probe passed to MakeEditors copies this list at each call, so a test can change the
        // ports after the editors are made.
        ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
        // Each test edits descriptors of its own.
        MakeEditors([this](std::vector<std::string>& out) { out = ports; },
                    {&rs232, &rs485, &usb, &can, &synqNet, &ethernet});
        // Tests start without a drive; the one for a connected drive sets the state itself.
        SetConnected(false);
    }
    void TearDown() override
    {
        // The editors point to the fixture's descriptors, so they go first. The driver's
        // destructor drops them again, which does nothing to empty slots.
        DropEditors();
        ChannelFixture::TearDown();
    }

    // A drive that answers the connection attempt.
    void AnswerAttempt()
    {
        // The connection comes up only when the attempt itself is received, so the dialog finds no
        // drive before that.
        fake->OnCall("AttemptToConnect", [this](const FakePellix::Call&) { SetConnected(true); });
    }
    // Answers for the status parameter alone; integer reads of other parameters keep their
    // answers.
    void HoldStatus(int status)
    {
        FakePellix::Answer answer;
        answer.value = status;
        fake->SetAnswer("GetParameterValueInt", CConnectDialog::kDriveStatusCode, answer);
    }
    // The interface the server claims to be using, which decides whether connecting has to switch
    // it.
    void CurrentInterface(PELLIX_COMMUNICATION_INTERFACES current)
    {
        FakePellix::Answer answer;
        answer.value = current;
        fake->SetAnswer("GetDriveCommunicationInterface", answer);
    }
    // A verified request queued with this handle, whose ticket is answered
    // with this status (1: done).
    void AnswerTicket(const char* method, int handle, int status)
    {
        // The request's own answer carries only the handle. The outcome comes from a second call
        // that asks by that handle, so a read and a write in one test can end differently.
        FakePellix::Answer queued;
        queued.result = 1;
        queued.value = handle;
        fake->SetAnswer(method, queued);
        FakePellix::Answer answer;
        answer.result = 1;
        answer.value = status;
        fake->SetAnswer("MessageVerifiedSentStatus", handle, answer);
    }
    // Every ticket answered with this status (1: done).
    void AnswerTickets(int status)
    {
        // Given without a handle, so reads and writes end alike.
        FakePellix::Answer answer;
        answer.result = 1;
        answer.value = status;
        fake->SetAnswer("MessageVerifiedSentStatus", answer);
    }
    // Filters the record down to the connection methods. Order and repeats are kept, since a
    // repeated interface switch is one of the things tested.
    std::vector<std::string> ConnectCalls() const
    {
        std::vector<std::string> names;
        for (const auto& call : fake->Calls()) {
            if (std::find(kConnectMethods.begin(), kConnectMethods.end(), call.method) != kConnectMethods.end())
                names.push_back(call.method);
        }
        return names;
    }
};

TEST_F(ConnectDialogTest, TheTemplateHasItsSizeCaptionAndControls)
{
    // Registers the templates, as no dialog has been created yet in this test.
    EnsureConnectResources();
    const DlgTemplate* t = CResourceTable::Instance().FindDialog(IDD_CONNECT);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 180);
    EXPECT_EQ(t->cy, 210);
    EXPECT_STREQ(t->caption, "Connect To Drive");
    std::set<int> ids;
    for (const DlgControl& control : t->controls)
        ids.insert(control.id);
    // Looks for these ids only; the template may hold further controls. The casts give the list a
    // single element type.
    for (int id : {IDC_CONNECT_INTERFACE, IDC_CONNECT_SETTINGS_GROUP, IDC_CONNECT_CHANNEL_PLACE, IDC_CONNECT_ACCESS,
                   static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        EXPECT_EQ(ids.count(id), 1u) << id;
    // The dialog fills the access list, so it has to run. The body leaves it open, and RunDialog
    // then ends it.
    RunDialog([](CConnectDialog& dialog) {
        CComboBox* access = Combo(dialog, IDC_CONNECT_ACCESS);
        ASSERT_EQ(access->GetCount(), 3);
        EXPECT_EQ(access->GetLBText(0), "Read/Write");
        EXPECT_EQ(access->GetLBText(1), "Read-Only");
        EXPECT_EQ(access->GetLBText(2), "Restricted R/W");
        EXPECT_EQ(dialog.GetDlgItemText(IDOK), "Connect");
    });
}

TEST_F(ConnectDialogTest, TheRememberedInterfaceSelectsItsItemAndPane)
{
    struct Case {
        std::optional<int> remembered;
        std::string selected;  // "" for none
        bool canItem;
    };
    // The table fixes what each remembered number leads to. With nothing remembered, 2 and 8
    // behave like 0 and select RS232; 4 and 5 both select Ethernet; 3 selects CAN and is the one
    // case where that item is in the list; 1 selects nothing.
    const std::vector<Case> cases{
        {std::nullopt, "RS232", false},
        {2, "RS232", false},
        {8, "RS232", false},
        {0, "RS232", false},
        {6, "RS485", false},
        {7, "USB", false},
        {3, "CAN", true},
        {4, "Ethernet", false},
        {5, "Ethernet", false},
        {1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered ? *c.remembered : -1);
        // Writing null removes the entry, so the first case finds nothing remembered and no case
        // inherits the number of the one before.
        app->WriteProfileString(ConnectProfileSection, CConnectDialog::kProfileInterface, nullptr);
        if (c.remembered)
            Remember(CConnectDialog::kProfileInterface, *c.remembered);
        RunDialog([&](CConnectDialog& dialog) {
            EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_INTERFACE), c.selected);
            EXPECT_EQ(CountOf(dialog, "CAN"), c.canItem ? 1 : 0);
            // Pane and Connect button both depend on a selection: without one there is no pane and
            // the button is disabled.
            EXPECT_EQ(dialog.GetPane() != nullptr, !c.selected.empty());
            EXPECT_EQ(Enabled(dialog, IDOK), !c.selected.empty());
            EXPECT_EQ(dialog.GetWindowText(), "Connect To Drive");
            if (dialog.GetPane() != nullptr) {
                EXPECT_TRUE(dialog.GetPane()->IsWindowVisible());
                EXPECT_FALSE(dialog.GetDlgItem(IDC_CONNECT_CHANNEL_PLACE)->IsWindowVisible());
                EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_SETTINGS_GROUP), "Settings");
            }
            // Connect with nothing selected does nothing at all.
            const std::size_t before = fake->Calls().size();
            // Called directly, because the button is disabled when nothing is selected; the
            // handler has to withstand that by itself.
            dialog.OnOK();
            if (c.selected.empty()) {
                EXPECT_EQ(fake->Calls().size(), before);
            }
            // Ends the dialog where OnOK left it open.
            if (!dialog.HasEnded())
                dialog.OnCancel();
        });
    }
}

TEST_F(ConnectDialogTest, WithNoPortListedRs232ShowsNoPortsFoundAndConnectIsDisabled)
{
    // The editors were made in SetUp with two ports, so this also shows that the list is asked for
    // again when the dialog opens.
    ports.clear();
    RunDialog([&](CConnectDialog& dialog) {
        EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_INTERFACE), "RS232");
        // The group's caption carries the message. RS232 stays selected, but gets no pane.
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_SETTINGS_GROUP), "No Ports Found");
        EXPECT_EQ(dialog.GetPane(), nullptr);
        EXPECT_FALSE(Enabled(dialog, IDOK));
        // Another interface brings the pane and the button back.
        Select(dialog, IDC_CONNECT_INTERFACE, "Ethernet");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_CONNECT_SETTINGS_GROUP), "Settings");
        EXPECT_NE(dialog.GetPane(), nullptr);
        EXPECT_TRUE(Enabled(dialog, IDOK));
    });
}

TEST_F(ConnectDialogTest, ConnectingSendsTheServerCallsInOrder)
{
    struct Case {
        const char* name;
        PELLIX_COMMUNICATION_INTERFACES current;
        std::string choose;
        // Makes one server call fail. Cases with a refusal do not set up an answer to the attempt,
        // as they must not get that far.
        std::function<void(FakePellix&)> refuse;  // empty: the drive answers
        std::vector<std::string> calls;
        // The interfaces switched to, in order; empty when no switch is expected.
        std::vector<PELLIX_COMMUNICATION_INTERFACES> selected;
        int remembered;  // "Interface" afterwards, -99 when not written
    };
    const std::vector<std::string> all = kConnectMethods;
    // The first case shows the full order with one switch. Choosing Ethernet while already on
    // Ethernet goes to RS_232 and back, so the switch appears twice. RS485 on RS485 needs none. A
    // refused rate still lets the port and address be sent, but the port is not initialised and no
    // attempt is made. A port that does not open also lets the address through and stops before
    // the attempt.
    const std::vector<Case> cases{
        {"rs232 from ethernet", ETHERNET, "RS232", {}, all, {RS_232}, 0},
        {"ethernet again",
         ETHERNET,
         "Ethernet",
         {},
         {"GetDriveCommunicationInterface", "SetDriveCommunicationInterface", "SetDriveCommunicationInterface",
          "SetBaudRate", "SetComPort", "InitComPort", "SetDriveAddress", "AttemptToConnect"},
         {RS_232, ETHERNET},
         4},
        {"rs485 already",
         RS_485,
         "RS485",
         {},
         {"GetDriveCommunicationInterface", "SetBaudRate", "SetComPort", "InitComPort", "SetDriveAddress",
          "AttemptToConnect"},
         {},
         6},
        {"usb", RS_232, "USB", {}, all, {USB}, 7},
        {"refused rate",
         ETHERNET,
         "RS232",
         [](FakePellix& f) { f.SetResult("SetBaudRate", 8); },
         {"GetDriveCommunicationInterface", "SetDriveCommunicationInterface", "SetBaudRate", "SetComPort",
          "SetDriveAddress"},
         {RS_232},
         -99},
        {"port that does not open",
         ETHERNET,
         "RS232",
         [](FakePellix& f) { f.SetResult("InitComPort", 7); },
         {"GetDriveCommunicationInterface", "SetDriveCommunicationInterface", "SetBaudRate", "SetComPort",
          "InitComPort", "SetDriveAddress"},
         {RS_232},
         -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the answers of the previous case together with the held values, so those are
        // held again before the case adds its own.
        fake->RestoreDefaults();
        HoldModelValues();
        SetConnected(false);
        CurrentInterface(c.current);
        if (c.refuse)
            c.refuse(*fake);
        else
            AnswerAttempt();
        // Remembered in every case, so the last check can show that only a USB connection takes
        // the name over.
        Remember(ProfileKeyUsbDevice, "Drive 0x01000021");
        // Without the old entry, a value of -99 afterwards means that this case wrote nothing.
        app->WriteProfileString(ConnectProfileSection, CConnectDialog::kProfileInterface, nullptr);
        LastUsbDeviceText().clear();
        connectServices.captions.clear();
        // Boxes and pauses add up over the cases, so each case counts from here.
        const std::size_t boxesBefore = boxes.ShownBoxes().size();
        const std::size_t pausesBefore = clock.Pauses().size();

        const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
            Select(dialog, IDC_CONNECT_INTERFACE, c.choose);
            // Cleared after the selection, which may itself call the server, so that only
            // Connect's calls are compared.
            fake->ClearCalls();
            Click(dialog, IDOK);
        });

        EXPECT_EQ(ConnectCalls(), c.calls);
        std::vector<PELLIX_COMMUNICATION_INTERFACES> selected;
        for (const auto& call : fake->Calls()) {
            // The method name has 30 characters and the bracket is the 31st, so position 31 is the
            // first character of the argument; stoi stops at the closing bracket.
            if (call.method == "SetDriveCommunicationInterface")
                selected.push_back(static_cast<PELLIX_COMMUNICATION_INTERFACES>(std::stoi(call.text.substr(31))));
        }
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(connectServices.captions, std::vector<std::string>{"Connecting to drive..."});
        EXPECT_EQ(RememberedInt(CConnectDialog::kProfileInterface), c.remembered);
        // A refusal leaves the dialog open, which RunDialog reports as -1, and shows one error
        // box. The success checks below are skipped.
        if (c.refuse) {
            EXPECT_EQ(result, -1) << "the dialog stays open";
            ASSERT_EQ(boxes.ShownBoxes().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.ShownBoxes().back().text, "Could not connect to drive");
            EXPECT_TRUE(boxes.ShownBoxes().back().type & MB_ICONERROR);
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(boxes.ShownBoxes().size(), boxesBefore);
        // The status is asked 500 ms after the attempt.
        const auto calls = fake->Calls();
        const auto attempt = std::find_if(
            calls.begin(), calls.end(), [](const FakePellix::Call& call) { return call.method == "AttemptToConnect"; });
        ASSERT_NE(attempt, calls.end());
        // Makes sure a call follows the attempt before the next line reads it.
        ASSERT_NE(attempt + 1, calls.end());
        EXPECT_EQ((attempt + 1)->method, "GetConnectionStatus");
        const auto pauses = clock.Pauses();
        // Takes only the pauses of this case: a single one, of 500 ms.
        EXPECT_EQ(std::vector<int>(pauses.begin() + static_cast<std::ptrdiff_t>(pausesBefore), pauses.end()),
                  std::vector<int>{500});
        // The editor was applied: its channel is in the profile.
        EXPECT_NE(RememberedInt(ProfileKeyDriveAddress), -99);
        // Empty for the other interfaces, because the text was cleared before the dialog ran.
        EXPECT_EQ(LastUsbDeviceText(), c.choose == "USB" ? "Drive 0x01000021" : "");
    }
}

TEST_F(ConnectDialogTest, TheAccessLevelStepTestsWriteAccessWhenItMust)
{
    // Each case gives the drive's status, the level chosen and the two ticket answers, then what
    // should follow. Index is the access choice the dialog ends up with, which can differ from the
    // level chosen.
    struct Case {
        const char* name;
        int status;
        int level;  // access index chosen
        std::string kind;
        int readTicket;   // the read's answer before the write: 1 read
        int writeTicket;  // the test write's answer: 1 written
        bool writes;
        int testCode;
        bool ends;
        int index;
        bool disconnects;
    };
    // The parameter written as a test depends on the interface: CAN uses a code of its own.
    constexpr int kVoltage = CConnectDialog::kTestWriteCode;
    constexpr int kCanRate = CConnectDialog::kCanTestWriteCode;
    // Status 3 connects without a test write, and so does the read-only level at status 4.
    // Read/write at status 4 must pass the test. If the write gets 5, or the read before it does,
    // the dialog stays open and falls back to index 1. A refused write on CAN keeps index 0 and
    // disconnects instead.
    const std::vector<Case> cases{
        {"boot loader", 3, 0, "RS232", 1, 1, false, 0, true, 0, false},
        {"read only", 4, 1, "RS232", 1, 1, false, 0, true, 1, false},
        {"written", 4, 0, "RS232", 1, 1, true, kVoltage, true, 0, false},
        {"refused", 4, 0, "RS232", 1, 5, true, kVoltage, false, 1, false},
        {"read refused", 4, 0, "RS232", 5, 1, false, kVoltage, false, 1, false},
        {"can written", 4, 0, "CAN", 1, 1, true, kCanRate, true, 0, false},
        {"can refused", 4, 0, "CAN", 1, 5, true, kCanRate, false, 0, true},
    };
    // Two different handles, so the read's ticket can succeed while the write's is refused.
    constexpr int kReadHandle = 7;
    constexpr int kWriteHandle = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->RestoreDefaults();
        HoldModelValues();
        SetConnected(false);
        AnswerAttempt();
        HoldStatus(c.status);
        AnswerTicket("ReadParameterVerifiedFromDrive", kReadHandle, c.readTicket);
        AnswerTicket("WriteParameterVerifiedToDrive", kWriteHandle, c.writeTicket);
        // The value held before the step. The read from the drive may replace it, which is why the
        // step has to store it again.
        FakePellix::Answer taken;
        taken.real = 391.5;
        fake->SetAnswer("GetParameterValueDouble", kVoltage, taken);
        // Level 2 differs from both levels the cases choose, so going back to it is visible in the
        // recorded levels.
        connectServices.accessLevel = 2;
        connectServices.levels.clear();
        connectServices.modified = false;
        // Opens the dialog directly on CAN or RS232. CAN must be remembered, as it is not offered
        // otherwise.
        Remember(CConnectDialog::kProfileInterface, c.kind == "CAN" ? 3 : 0);
        const std::size_t boxesBefore = boxes.ShownBoxes().size();

        int index = -1;
        const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
            // On CAN the access list is locked at read/write, so there is nothing to choose.
            if (c.kind != "CAN")
                Select(dialog, IDC_CONNECT_ACCESS, c.level == 0 ? "Read/Write" : "Read-Only");
            fake->ClearCalls();
            Click(dialog, IDOK);
            // Read inside the body, because the dialog object is gone once RunDialog returns.
            index = dialog.GetAccessIndex();
            if (!dialog.HasEnded()) {
                EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_ACCESS), c.index == 0 ? "Read/Write" : "Read-Only");
            }
        });

        const auto writes = fake->CallTexts({"WriteParameterVerifiedToDrive"});
        if (!c.writes) {
            EXPECT_TRUE(writes.empty());
        } else {
            // One write and no retry, and to the code of the interface in use.
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0], PellixCall("WriteParameterVerifiedToDrive", c.testCode));
        }
        if (c.testCode == kVoltage) {
            // Taken, read from the drive and waited for, written back, and
            // the taken value stored again.
            std::vector<std::string> expected{PellixCall("GetParameterValueDouble", kVoltage),
                                              PellixCall("ReadParameterVerifiedFromDrive", kVoltage),
                                              PellixCall("MessageVerifiedSentStatus", kReadHandle)};
            // When the read is refused no write follows, yet the taken value is still stored
            // again.
            if (c.writes) {
                expected.push_back(PellixCall("WriteParameterVerifiedToDrive", kVoltage));
                expected.push_back(PellixCall("MessageVerifiedSentStatus", kWriteHandle));
            }
            expected.push_back(PellixCall("SetParameterValueDouble", kVoltage, 391.5));
            auto calls = fake->CallTexts({"GetParameterValueDouble", "ReadParameterVerifiedFromDrive",
                                          "WriteParameterVerifiedToDrive", "MessageVerifiedSentStatus",
                                          "SetParameterValueDouble"});
            // From the step on (the editor's own link read comes before it).
            calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), expected.front()));
            // Cuts each text at its first comma or closing bracket, leaving the method and its
            // first argument. Both lists are cut alike.
            for (auto& call : calls)  // the wait's budget is not the point here
                call = call.substr(0, call.find_first_of(",)"));
            for (auto& call : expected)
                call = call.substr(0, call.find_first_of(",)"));
            EXPECT_EQ(calls, expected);
        }
        EXPECT_EQ(result == IDOK, c.ends);
        EXPECT_EQ(index, c.index);
        // A disconnect is expected in the refused CAN case alone.
        EXPECT_EQ(!fake->CallTexts({"Disconnect"}).empty(), c.disconnects);
        if (c.ends) {
            // A connection that succeeds sets the chosen level exactly once.
            EXPECT_EQ(connectServices.levels, std::vector<int>{c.level});
            EXPECT_EQ(boxes.ShownBoxes().size(), boxesBefore);
            continue;
        }
        // Each failed case adds one plain box, without an error icon, and marks the project as
        // modified.
        ASSERT_EQ(boxes.ShownBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.ShownBoxes().back().text, "Failed test write to the drive.");
        EXPECT_EQ(boxes.ShownBoxes().back().type, static_cast<UINT>(MB_OK));
        EXPECT_TRUE(connectServices.modified);
        // The old level comes back, except on CAN, where the drive goes.
        EXPECT_EQ(connectServices.levels, c.kind == "CAN" ? std::vector<int>{0} : (std::vector<int>{0, 2}));
    }
}

TEST_F(ConnectDialogTest, TheKeySequenceOffersCanOnceWhereverItIsTyped)
{
    RunDialog([&](CConnectDialog& dialog) {
        CWnd* access = dialog.GetDlgItem(IDC_CONNECT_ACCESS);
        // The address edit belongs to the pane, a child dialog, so releases there take a longer
        // way to the connect dialog than those in the access list.
        CWnd* address = dialog.GetPane()->GetDlgItem(IDC_CHANNEL_ADDRESS);
        Release(access, Qt::Key_F2);  // whatever came before starts over
        EXPECT_EQ(CountOf(dialog, "CAN"), 0);

        // A wrong key, or the first key again, starts the sequence over.
        for (Qt::Key key : {Qt::Key_J, Qt::Key_W, Qt::Key_A, Qt::Key_Z, Qt::Key_Control})
            Release(access, key);
        EXPECT_EQ(CountOf(dialog, "CAN"), 0);
        // The second J sends the sequence back to its start and is not itself taken as a new first
        // key, so W, Z and Control match nothing.
        for (Qt::Key key : {Qt::Key_J, Qt::Key_J, Qt::Key_W, Qt::Key_Z, Qt::Key_Control})
            Release(access, key);
        EXPECT_EQ(CountOf(dialog, "CAN"), 0);

        // Typed in the pane: every release counts once.
        TypeKeySequence(address);
        // Had each release reached the dialog twice, the doubled J would have started the sequence
        // over and no item would have appeared.
        EXPECT_EQ(CountOf(dialog, "CAN"), 1);
        // Typed again, now outside the pane: the item is there already and is not added twice.
        TypeKeySequence(access);
        EXPECT_EQ(CountOf(dialog, "CAN"), 1);

        // Read-only is chosen first, so that the change to read/write on selecting CAN can be
        // seen.
        Select(dialog, IDC_CONNECT_ACCESS, "Read-Only");
        Select(dialog, IDC_CONNECT_INTERFACE, "CAN");
        EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_ACCESS), "Read/Write");
        EXPECT_FALSE(Enabled(dialog, IDC_CONNECT_ACCESS));
        EXPECT_EQ(dialog.GetAccessIndex(), 0);
        // The lock on the access list belongs to CAN and ends with it.
        Select(dialog, IDC_CONNECT_INTERFACE, "RS232");
        EXPECT_TRUE(Enabled(dialog, IDC_CONNECT_ACCESS));
    });
}

TEST_F(ConnectDialogTest, OpenedWhileConnectedItEditsTheConnectedDrivesSettings)
{
    struct Case {
        const char* name;
        int accessLevel;
        int ticket;  // the link write's answer: 1 written
        bool ends;
    };
    const std::vector<Case> cases{
        {"full access, written", 0, 1, true},
        {"read only, written", 1, 1, true},
        {"refused", 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->RestoreDefaults();
        HoldModelValues();
        SetConnected(true);
        // The same answer goes to every ticket, whichever handle the link write gets.
        AnswerTickets(c.ticket);
        connectServices.accessLevel = c.accessLevel;
        connectServices.modified = false;
        // New editors for each case, so the 57600 chosen in one round does not carry over. Only
        // the first slot is bound to a test descriptor.
        MakeEditors([this](std::vector<std::string>& out) { out = ports; }, {&rs232});
        Remember(CConnectDialog::kProfileInterface, 0);
        // The remembered settings start at address 63 and 9600, which makes 57600 a real change.
        Remember(ProfileKeyDriveAddress, 63);
        Remember(ProfileKeyBaudRate, "9600");
        RecordingDriveUser user;
        // The list holds a pointer to this local, so it is removed again at the end of the round.
        DriveDataUserList::Instance()->Add(&user);
        const std::size_t boxesBefore = boxes.ShownBoxes().size();

        const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
            EXPECT_FALSE(Enabled(dialog, IDC_CONNECT_INTERFACE));
            EXPECT_EQ(dialog.GetDlgItemText(IDOK), "OK");
            EXPECT_EQ(dialog.GetWindowText(), "Connection Settings");
            ASSERT_NE(dialog.GetPane(), nullptr);
            // Read-only here means the form for a connected drive, in which the rate can still be
            // changed. Whether the pane is enabled is a separate matter and follows the access
            // level: only 0 enables it.
            EXPECT_TRUE(dialog.GetPane()->IsReadOnly());
            EXPECT_EQ(dialog.GetPane()->IsPaneEnabled(), c.accessLevel == 0);
            EXPECT_EQ(dialog.GetAccessIndex(), c.accessLevel);

            // A new rate forces read/write access.
            Select(*dialog.GetPane(), IDC_CHANNEL_RATE, "57600");
            // The pane posts the change, so the dialog locks the access list a little later.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Enabled(dialog, IDC_CONNECT_ACCESS); }, 10000));
            EXPECT_EQ(SelectedText(dialog, IDC_CONNECT_ACCESS), "Read/Write");
            EXPECT_TRUE(connectServices.modified);
            // Leaves only what OK sends, so the write found below comes from it and not from the
            // selection.
            fake->ClearCalls();
            Click(dialog, IDOK);
        });

        // The rate went to the drive as a verified link write.
        bool rateWritten = false;
        // Other verified writes may occur as well; one with the rate's code and the link-write bit
        // is enough.
        for (const auto& text : fake->CallTexts({"WriteParameterVerifiedToDrive"}))
            rateWritten |= text == PellixCall("WriteParameterVerifiedToDrive",
                                              ChannelEditor::kRs232BaudCode | ChannelEditor::kLinkWriteBit);
        EXPECT_TRUE(rateWritten);
        EXPECT_EQ(result == IDOK, c.ends);
        // A dialog that closes with OK has not resumed the polling window. A refused write shows
        // the error, keeps the dialog open and resumes it exactly once.
        if (c.ends) {
            EXPECT_EQ(boxes.ShownBoxes().size(), boxesBefore);
            EXPECT_EQ(user.resumed, 0);
        } else {
            ASSERT_EQ(boxes.ShownBoxes().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.ShownBoxes().back().text, "Could not change baud rate.");
            EXPECT_TRUE(boxes.ShownBoxes().back().type & MB_ICONERROR);
            EXPECT_EQ(user.resumed, 1);
        }
        DriveDataUserList::Instance()->Remove(&user);
    }
}

TEST_F(ConnectDialogTest, CancelClearsTheProjectModifiedFlagOnlyWhenItWasClearAtOpening)
{
    // Starts once with a clean project and once with a modified one.
    for (const bool modifiedAtOpening : {false, true}) {
        SCOPED_TRACE(modifiedAtOpening);
        connectServices.modified = modifiedAtOpening;
        const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
            Select(dialog, IDC_CONNECT_ACCESS, "Read-Only");
            // Changing the access level sets the flag while the dialog is still open, so there is
            // something for Cancel to take back.
            EXPECT_TRUE(connectServices.modified);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        // The flag ends as it began: cleared when it was clear at opening, kept when it was
        // already set.
        EXPECT_EQ(connectServices.modified, modifiedAtOpening);
    }
}

TEST_F(ConnectDialogTest, AFailedServerCallIsShownAndTheDialogStaysUsable)
{
    AnswerAttempt();
    // The call itself now fails with E_FAIL, unlike the refusals above, where the server answers
    // with a result code.
    fake->Fail("AttemptToConnect", E_FAIL);
    const INT_PTR result = RunDialog([&](CConnectDialog& dialog) {
        Click(dialog, IDOK);
        // The failure must neither end the dialog nor escape from it; one error box is shown.
        EXPECT_FALSE(dialog.HasEnded());
        ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
        EXPECT_FALSE(boxes.ShownBoxes()[0].text.empty());
        EXPECT_TRUE(boxes.ShownBoxes()[0].type & MB_ICONERROR);
        // The server answers again: the next Connect connects.
        fake->RestoreDefaults();
        // Restoring the defaults also removed the held values and the connection state, so all are
        // set up again before the second try.
        HoldModelValues();
        SetConnected(false);
        AnswerAttempt();
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Still the one box from the first try: the second connects without a message.
    EXPECT_EQ(boxes.ShownBoxes().size(), 1u);
}

TEST_F(ConnectDialogTest, TheProgramsEthernetAddressAndUsbDeviceName)
{
    LastUsbDeviceText() = "Drive 0x01000021";
    // Compares addresses, not texts: both functions must give the same string object, so a change
    // through one is seen through the other.
    EXPECT_EQ(&CConnectDialog::GetSelectedUsbDeviceName(), &LastUsbDeviceText());
    auto* ethernetChannel = dynamic_cast<qvx_host::EthernetChannel*>(ConnectChannels().Get(qvx_host::kChannelEthernet));
    // The cast gives null if the program's channel of this kind has another type.
    ASSERT_NE(ethernetChannel, nullptr);
    ethernetChannel->SetAddress(0x7F000001u);
    EXPECT_EQ(CConnectDialog::GetEthernetChannelAddress(), 0x7F000001u);
    // Going from kind to interface and back must return every kind, so no two kinds may share an
    // interface.
    for (int kind = 0; kind < qvx_host::kChannelKindCount; ++kind)
        EXPECT_EQ(CConnectDialog::KindOfInterface(CConnectDialog::InterfaceOfKind(kind)), kind);
    // The text belongs to the program and outlives the test, so it is left empty for the next one.
    LastUsbDeviceText().clear();
}

}  // namespace
