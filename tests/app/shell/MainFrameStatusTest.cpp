// The main frame's status: the message-pane hint, the drive polls and the
// disconnection, the status bar's connection, bridge, motion and event-action
// panes, the disable hot key (its name, registration and presses) and the
// Hot Key Settings dialog, on the manual timer clock against the recording
// fake of the server.

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "MainFrameFixture.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/host/EthernetChannel.h"
#include "app/resources/HotKeyResources.h"
#include "app/resources/UserUnitsResources.h"
#include "app/shell/InhibitActionDialog.h"
#include "platform/ui/HotKeyCtrl.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {
namespace {

using kv_resources::IDC_HOT_KEY;

// The frame with the system's registration of the key recorded (and refused
// on demand) and the relay counted.
class HotKeyFrame : public FrameUnderTest {
public:
    // Recorded before the answer, so a refused key is listed too, and the front entry is the first
    // key the frame tried.
    bool RegisterSystemHotKey(UINT modifiers, UINT key) override
    {
        registrations.push_back({modifiers, key});
        return !refuse;
    }
    void UnregisterSystemHotKey() override { ++unregistrations; }
    // Counts the press instead of sending it, so no other instance is reached from these tests.
    void RelayHotKeyPress() override { ++relays; }
    // Handler faults stay with the fixture's recorder.
    void InstallFaultReporter() override {}
    std::vector<std::pair<UINT, UINT>> registrations;
    int unregistrations = 0;
    int relays = 0;
    bool refuse = false;
};

class HotKeyApp : public FrameApp {
public:
    HotKeyFrame* Frame() const { return dynamic_cast<HotKeyFrame*>(m_pMainWnd); }
    // Read in NewMainFrame, before a test can get hold of the frame, which is why a refusal during
    // start-up has to be arranged through a static. It outlives the application, so a test that
    // sets it must put it back to false.
    static inline bool refuseAtStart = false;

protected:
    CMainFrame* NewMainFrame() override
    {
        auto* frame = new HotKeyFrame;
        frame->refuse = refuseAtStart;
        return frame;
    }
};

class MainFrameStatusTest : public MainFrameTest {
protected:
    // Follows the same steps as StartFrame but with HotKeyApp, and keeps the fake server in a
    // member for the helpers below. The arguments are handed over before InitInstance so that
    // start-up can act on them.
    std::unique_ptr<HotKeyApp> StartHotKeyFrame(const std::vector<std::string>& arguments = {})
    {
        RegisterTestServer();
        auto app = std::make_unique<HotKeyApp>();
        app->SetCommandLine(arguments);
        app->SetProgramFolder(programFolder.path().toStdString());
        started = app->InitInstance();
        fake = Fake();
        if (fake) {
            // Calls made by start-up are forgotten here; CallCount then sees only what the test
            // itself causes.
            fake->ClearCalls();
            driveClock.fake = fake;
        }
        app->SetDriveClock(&driveClock);
        return app;
    }
    std::string Pane(CMainFrame& frame, UINT id)
    {
        return frame.GetStatusBar().GetPaneText(frame.GetStatusBar().CommandToIndex(id));
    }
    std::string Tip(CMainFrame& frame, UINT id)
    {
        return frame.GetStatusBar().GetTipText(frame.GetStatusBar().CommandToIndex(id));
    }
    // Uses the stored fake without a check, so it may be called only after a start that found the
    // server.
    int CallCount(const std::string& method)
    {
        const auto calls = fake->Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.method == method; }));
    }
    // Answers with the raw bytes of the mode record. The record is zeroed first, so only the
    // command source and the loop differ from zero.
    void SetMode(int commandSource, int loop)
    {
        ActiveDriveMode mode{};
        mode.CommandSourceControl = static_cast<CommandSourceControls>(commandSource);
        mode.LoopConfiguration = static_cast<LoopConfigurations>(loop);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    }
    // Stores the word low byte first, whatever the host's byte order. 0x00780000 becomes 00 00 78
    // 00: the key code sits in the third byte and the modifiers in the first, so 0x00000002 is
    // Ctrl with no key.
    void SetProfileKey(uint32_t word)
    {
        const BYTE data[4] = {BYTE(word), BYTE(word >> 8), BYTE(word >> 16), BYTE(word >> 24)};
        ASSERT_TRUE(AfxGetApp()->WriteProfileBinary("Settings", "DisableHotKey", data, 4));
    }
    static std::vector<BYTE> ProfileKey()
    {
        std::vector<BYTE> data;
        AfxGetApp()->GetProfileBinary("Settings", "DisableHotKey", data);
        return data;
    }
    // Takes the numbers that GetDisableBridgeOption reports: 2 for dynamic braking and 64 for
    // quick stop. Any other number, 1 in these tests, selects the plain bridge disable.
    static void SelectOption(CKavelin300App& app, int option)
    {
        if (option == 2)
            app.SelectBridgeDynamicBraking();
        else if (option == 64)
            app.SelectBridgeQuickStop();
        else
            app.SelectBridgeDisable();
    }
    FakePellix* fake = nullptr;
};

// The stored form of F4 without modifiers: virtual key 0x73 in the third byte, zero elsewhere.
const std::vector<BYTE> kF4Profile = {0x00, 0x00, 0x73, 0x00};

TEST_F(MainFrameStatusTest, TheHintAlternatesWithBlankAndLeavesAMenuPromptAlone)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->GetStatusBar();
    bar.SetPaneText(0, "");
    // One millisecond short of the first hint; together with the next step this pins the first
    // delay at exactly 5000 ms. Later changes come every 2600 ms.
    clock->Advance(4999);
    EXPECT_EQ(bar.GetPaneText(0), "");
    clock->Advance(1);
    EXPECT_EQ(bar.GetPaneText(0), "Disable Key: F4");
    clock->Advance(2600);
    EXPECT_EQ(bar.GetPaneText(0), "");
    clock->Advance(2600);
    EXPECT_EQ(bar.GetPaneText(0), "Disable Key: F4");
    bar.SetPaneText(0, "Open an existing project");
    // Three periods, so both the turn that would show the hint and the one that would blank it
    // have passed over the foreign text.
    clock->Advance(2600 * 3);
    EXPECT_EQ(bar.GetPaneText(0), "Open an existing project");
    // The timer keeps running while the prompt stands, so the hint can return later without being
    // started again.
    EXPECT_EQ(clock->Interval(frame->GetSafeHwnd(), CMainFrame::kStatusTextTimer), 2600u);
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, InEngineeringModeTheBuildDateComesBetweenTheHintAndBlank)
{
    auto app = StartHotKeyFrame({"/Vortiquam"});
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Makes sure the argument took effect; without it the cycle would be the two-step one of the
    // test above and the date check would fail for the wrong reason.
    ASSERT_NE(app->GetEngineeringWord(), 0u);
    CStatusBar& bar = frame->GetStatusBar();
    bar.SetPaneText(0, "");
    clock->Advance(5000);
    EXPECT_EQ(bar.GetPaneText(0), "Disable Key: F4");
    clock->Advance(2600);
    // The date changes with each build, so only its shape is matched: one or two digits for the
    // first two parts, a two-digit year and a twelve-hour time.
    const QRegularExpression date("^Build Date: \\d{1,2}/\\d{1,2}/\\d{2} \\d{1,2}:\\d{2} (AM|PM)$");
    EXPECT_TRUE(date.match(QString::fromStdString(bar.GetPaneText(0))).hasMatch()) << bar.GetPaneText(0);
    clock->Advance(2600);
    EXPECT_EQ(bar.GetPaneText(0), "");
    // The cycle has three steps here: hint at 5000 ms, date at 7600, blank at 10200 and the hint
    // again at 12800.
    clock->Advance(2600);
    EXPECT_EQ(bar.GetPaneText(0), "Disable Key: F4");
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, LosingTheDriveDisconnectsOnceWithinOneTick)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(fake, nullptr);
    fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
    fake->SetAnswer("GetComPort", TextAnswer(u"/dev/pts/7"));
    fake->SetAnswer("GetBaudRate", TextAnswer(u"115200"));
    fake->SetAnswer("GetDriveAddress", ResultAnswer(3));
    fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(0));
    frame->ResumeDriveData(true);
    clock->Advance(400);
    EXPECT_TRUE(frame->IsConnectedFlag());
    EXPECT_EQ(Pane(*frame, 134), "    CONNECTED    ");
    EXPECT_EQ(Tip(*frame, 134), "Interface: RS232 | Drive Address: 3 | Serial Port: /dev/pts/7 | Baud Rate: 115200");

    // Forgets the calls of the connected phase, so the Disconnect count below belongs to the loss
    // alone.
    fake->ClearCalls();
    fake->SetAnswer("GetConnectionStatus", ResultAnswer(0));
    clock->Advance(400);
    EXPECT_FALSE(frame->IsConnectedFlag());
    EXPECT_EQ(CallCount("Disconnect"), 1);
    EXPECT_EQ(app->GetAccessLevelSetting(), 3);
    EXPECT_EQ(Pane(*frame, 134), "  NOT CONNECTED  ");
    EXPECT_EQ(Tip(*frame, 134), "Not Connected");
    EXPECT_FALSE(frame->IsFrameTimerRunning(CMainFrame::kDriveStatusTimer));
    EXPECT_FALSE(frame->IsFrameTimerRunning(CMainFrame::kDriveStateTimer));
    // The bridge enable and disable buttons (32802, 32803) and the stop and motion buttons (32859,
    // 32860) are among these; none may stay usable without a drive.
    for (UINT id : {32802u, 32803u, 32859u, 32860u, 32911u, 32912u})
        EXPECT_FALSE(frame->GetCommandBar().IsButtonEnabled(frame->GetCommandBar().CommandToIndex(id))) << id;
    EXPECT_FALSE(frame->GetStandardBar().IsButtonEnabled(frame->GetStandardBar().CommandToIndex(32783)));
    // Ten times the step that noticed the loss. Since the server still answers "not connected", a
    // poll left running would disconnect again and raise the count.
    clock->Advance(4000);
    EXPECT_EQ(CallCount("Disconnect"), 1) << "once";

    // Offline, only the drive state poll starts, and only while not connected.
    frame->ResumeDriveData(false);
    EXPECT_FALSE(frame->IsFrameTimerRunning(CMainFrame::kDriveStatusTimer));
    EXPECT_TRUE(frame->IsFrameTimerRunning(CMainFrame::kDriveStateTimer));
    frame->SuspendDriveData();
    fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
    frame->ResumeDriveData(false);
    EXPECT_FALSE(frame->IsFrameTimerRunning(CMainFrame::kDriveStateTimer));
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, LosingTheDriveStopsTheViewPollsAndTheOpenViewsMayEditAgain)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(fake, nullptr);
    fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
    fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(0));
    frame->ResumeDriveData(true);
    clock->Advance(400);
    ASSERT_TRUE(frame->IsConnectedFlag());
    IDrivePollTimer* polls = GetEditingServices()->GetDrivePollTimer();
    ASSERT_NE(polls, nullptr);
    EXPECT_TRUE(polls->IsRunning());

    // Connected at level 2, which the User Units page does not allow.
    app->SetAccessLevel(2);
    app->SetProjectActive(1);
    auto* units = dynamic_cast<CQVXFormView*>(app->OpenView(651));
    ASSERT_NE(units, nullptr);
    const int controls[] = {kv_resources::IDC_UU_TORQUE_UNIT, kv_resources::IDC_UU_LOAD_KIND,
                            kv_resources::IDC_UU_POSITION_FEEDBACK_AMOUNT};
    // The controls must be disabled first; otherwise finding them enabled after the loss would
    // prove nothing.
    for (int id : controls)
        EXPECT_FALSE(units->GetDlgItem(id)->IsWindowEnabled()) << id;
    int polled = 0;
    EXPECT_NE(units->StartPolling(400, [&] { ++polled; }), 0);
    // The test steps two clocks by the same amount: the drive clock given to the application and
    // the manual clock that fires the timers. Both then agree that one 400 ms period has passed.
    driveClock.SleepMilliseconds(400);
    clock->Advance(400);
    EXPECT_EQ(polled, 1);

    fake->SetAnswer("GetConnectionStatus", ResultAnswer(0));
    driveClock.SleepMilliseconds(400);
    clock->Advance(400);
    ASSERT_FALSE(frame->IsConnectedFlag());
    EXPECT_FALSE(polls->IsRunning());
    // The lost connection lifts the limit that level 2 put on the open page, without the page
    // being opened again.
    for (int id : controls)
        EXPECT_TRUE(units->GetDlgItem(id)->IsWindowEnabled()) << id;
    // Taken after the tick that noticed the loss, so a view poll that ran within that tick is
    // allowed; only the five periods after it must stay silent.
    const int before = polled;
    for (int i = 0; i < 5; ++i) {
        driveClock.SleepMilliseconds(400);
        clock->Advance(400);
    }
    EXPECT_EQ(polled, before);
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, TheBridgeAndStopBitsOfTheChosenStatusWordSetTheCommandButtons)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    frame->SetConnectedFlag(true);
    // Options 1 and 2 take the bridge state from 0xD0003, where value 2 means disabled; option 64
    // takes it from 0xD0005. There 0x42 counts as stopped while 0x02 alone does not, so bit 6
    // (0x40) decides. Enable and motion are offered in the stopped state, disable and stop in the
    // other.
    const struct {
        int option;
        LONG word;  // the status word the option chooses
        LONG bridgeFlags;
        LONG stopWord;  // 0xD0005
        bool enable, disable, stop, motion;
    } rows[] = {
        {1, 0xD0003, 2, 0x40, true, false, false, true},
        {2, 0xD0003, 0, 0, false, true, true, false},
        {64, 0xD0005, 2, 0x42, true, false, false, true},
        {64, 0xD0005, 0, 0, false, true, true, false},
        // The PVT buffer's "empty" alone is no quick stop.
        {64, 0xD0005, 0, 0x02, false, true, true, false},
    };
    auto& bar = frame->GetCommandBar();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.option);
        SelectOption(*app, r.option);
        // For option 64 this word answers 0 even in the row whose flags are 2, so the enabled
        // result of that row can come only from 0xD0005.
        fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(r.word == 0xD0003 ? r.bridgeFlags : 0));
        fake->SetAnswer("GetParameterValueInt", 0xD0005, ValueAnswer(r.word == 0xD0005 ? r.stopWord : r.stopWord));
        frame->ResumeDriveData(true);
        // Only the state poll is wanted. With the status poll gone, the connection flag set above
        // stands, whatever the fake server answers about the link.
        frame->KillFrameTimer(CMainFrame::kDriveStatusTimer);
        clock->Advance(900);
        EXPECT_EQ(frame->IsEnableAvailable(), r.enable);
        EXPECT_EQ(frame->IsDisableAvailable(), r.disable);
        EXPECT_EQ(frame->IsStopAvailable(), r.stop);
        EXPECT_EQ(frame->IsMotionAvailable(), r.motion);
        // The buttons are checked as well as the flags, since a flag could change without its
        // button following.
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32802)), r.enable);
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32803)), r.disable);
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32859)), r.stop);
        EXPECT_EQ(bar.IsButtonEnabled(bar.CommandToIndex(32860)), r.motion);
        frame->SuspendDriveData();
    }
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, ConnectionTipsByInterfaceAndAccessTextsByLevel)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    frame->SetConnectedFlag(true);
    fake->SetAnswer("GetComPort", TextAnswer(u"/dev/ttyS0"));
    fake->SetAnswer("GetBaudRate", TextAnswer(u"57600"));
    fake->SetAnswer("GetDriveAddress", ResultAnswer(5));
    // The program's channels live once per process: an earlier frame of this
    // test program may have deleted them at its end, and then there is no
    // Ethernet address to show.
    auto* ethernet = dynamic_cast<qvx_host::EthernetChannel*>(ConnectChannels().Get(qvx_host::kChannelEthernet));
    // The first octet is in the high byte: C0 A8 64 01 gives 192.168.100.1.
    if (ethernet)
        ethernet->SetAddress(0xC0A86401u);
    LastUsbDeviceText() = "USB Drive 1";
    const std::pair<int, std::string> tips[] = {
        {1, "Interface: SynqNet | Node: 5"},
        {4, ethernet ? "Interface: Ethernet | IP: 192.168.100.1" : "Interface: Ethernet | IP: 0.0.0.0"},
        {6, "Interface: RS485 | Drive Address: 5 | Serial Port: /dev/ttyS0 | Baud Rate: 57600"},
        {7, "Interface: USB | Drive Address: 5 | Device: USB Drive 1"},
        {0, "Interface: RS232 | Drive Address: 5 | Serial Port: /dev/ttyS0 | Baud Rate: 57600"},
    };
    for (const auto& [kind, tip] : tips) {
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(kind));
        // With -1 and an empty text the tip falls back on the server's values, here address 5 and
        // 57600 baud.
        frame->UpdateConnectionTexts(-1, "");
        EXPECT_EQ(Tip(*frame, 134), tip) << kind;
    }
    fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(3));
    // Values passed in replace the server's: node 2 is shown instead of 5. The CAN speed is shown
    // divided by a thousand, so "500000" becomes 500.
    frame->UpdateConnectionTexts(2, "500000");
    EXPECT_EQ(Tip(*frame, 134), "Interface: CAN | Node-ID: 2 | Channel: /dev/ttyS0 | Bus Speed: 500");

    fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(0));
    const struct {
        int level;
        const char* text;
        const char* tip;
    } levels[] = {{0, " READ/WRITE    ", "Read/Write Access"},
                  {1, " READ-ONLY     ", "Read-Only Access"},
                  {2, " Restricted R/W", "Restricted Read/Write Access"},
                  {3, " Restricted R/W", "Restricted Read/Write Access"}};  // another level leaves them
    // The order of the rows matters: level 3 writes nothing, so its row expects the texts that
    // level 2 left behind.
    for (const auto& l : levels) {
        app->SetAccessLevel(l.level);
        frame->UpdateConnectionTexts(-1, "");
        EXPECT_EQ(Pane(*frame, 282), l.text) << l.level;
        EXPECT_EQ(Tip(*frame, 282), l.tip) << l.level;
    }
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, TheBridgePaneIsWrittenOnlyOnChange)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->GetStatusBar();
    const int index = bar.CommandToIndex(61447);
    // 0xD0000 drives this pane: 0 reads as a disabled bridge, and 1, set further down, as an
    // enabled one.
    fake->SetAnswer("GetParameterValueInt", 0xD0000, ValueAnswer(0));
    frame->UpdateBridgeStatus();
    EXPECT_EQ(Pane(*frame, 61447), "       DISABLED      ");
    EXPECT_EQ(Tip(*frame, 61447), "Bridge Disabled");
    // A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0x00C000 below is green.
    EXPECT_EQ(bar.GetPaneBackgroundColor(index), COLORREF(0x0000FF));
    EXPECT_FALSE(frame->IsDriveEnabled());
    fake->SetAnswer("GetParameterValueInt", 0xD0000, ValueAnswer(1));
    frame->UpdateBridgeStatus();
    EXPECT_EQ(Pane(*frame, 61447), "       ENABLED       ");
    EXPECT_EQ(Tip(*frame, 61447), "Bridge Enabled");
    EXPECT_EQ(bar.GetPaneBackgroundColor(index), COLORREF(0x00C000));
    EXPECT_TRUE(frame->IsDriveEnabled());
    // Unchanged: the tip the test sets stays.
    bar.SetTipText(index, "kept");
    frame->UpdateBridgeStatus();
    EXPECT_EQ(Tip(*frame, 61447), "kept");
    const auto calls = fake->Calls();
    // The updates must also have asked the server to fetch both parameters from the drive. Only
    // the presence of each call is checked, not how often it was made.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const auto& c) { return c.text == PellixCall("ReadParameterFromDrive", 0x500D0000u); }),
              calls.end());
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const auto& c) { return c.text == PellixCall("ReadParameterFromDrive", 0x50280000u); }),
              calls.end());
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, MotionStatusAsATable)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    qvx_drive::DriveModel* model = app->GetDriveValuesModel();
    ASSERT_NE(model, nullptr);
    auto& engine = model->GetMotion().GetMotionEngine();
    // Most sources name the state by themselves. Source 17 needs the motion engine: status 1 is
    // ready, and status 2 shows an index or a sequence with its number. Source 0 shows the loop
    // number unless phase detect is set, which wins over "CONFIG 1". Source 5 with loop 7 matches
    // nothing and must blank both texts.
    const struct {
        int source, loop;
        bool phaseDetect;
        int status, engineMode, number;
        const char* text;
        const char* tip;
    } rows[] = {
        {1, 0, false, 0, 0, 0, "WAVEFORM", "Waveform Generator is Active."},
        {14, 0, false, 0, 0, 0, "FLUXREF", "Flux Reference is Active."},
        {15, 0, false, 0, 0, 0, "AUTOCOMM", "AutoComm is Active."},
        {16, 0, false, 0, 0, 0, "HOME", "Home is Active."},
        {17, 0, false, 1, 0, 0, "READY", "Motion Engine is On and Ready."},
        {17, 0, false, 2, 0, 4, "INDEX: 4", "Index: 4 is Active"},
        {17, 0, false, 2, 1, 7, "SEQUENCE: 7", "Sequence: 7 is Active."},
        {18, 0, false, 0, 0, 0, "JOG", "Jog is Active."},
        {0, 1, true, 0, 0, 0, "PHASE DETECT", "Phase Detect is Active"},
        {0, 0, false, 0, 0, 0, "CONFIG 0", "CONFIG 0 is Active."},
        {0, 1, false, 0, 0, 0, "CONFIG 1", "CONFIG 1 is Active."},
        {5, 7, false, 0, 0, 0, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        SetMode(r.source, r.loop);
        // Bit 11 of 0xD0003 is phase detect.
        fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(r.phaseDetect ? 0x800 : 0));
        engine.SetStatus(r.status);
        // The first value picks between index (0) and sequence (1), the sixth gives the number: 1
        // and 7 read "SEQUENCE: 7".
        engine.SetEngineValue1(r.engineMode);
        engine.SetEngineValue6(r.number);
        frame->UpdateMotionStatus();
        EXPECT_EQ(Pane(*frame, 269), r.text);
        EXPECT_EQ(Tip(*frame, 269), r.tip);
    }
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, TheEventActionPaneAsATable)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    qvx_drive::DriveModel* model = app->GetDriveValuesModel();
    ASSERT_NE(model, nullptr);
    auto& events = model->GetMonitoring().GetEvents();
    auto& actions = model->GetMonitoring().GetEventActions();
    struct Active {
        int event, action;
    };
    // One action wins when several events are active: in the row {3, 7}, {1, 1} the bridge disable
    // of event 1 is shown and not the stop of event 3. The tip then says "Multiple Events" instead
    // of one event's name. An action may have a tip and yet an empty pane text, as action 12 has;
    // that differs from the blanks shown when nothing counts.
    const struct {
        std::vector<Active> active;
        const char* text;
        const char* tip;
    } rows[] = {
        {{{2, 7}, {39, 7}}, "     STOPPED     ", "Action: Stop | Event: Multiple Events"},
        {{{3, 2}}, "POSITIVE DISABLED", "Action: Disable Positive Direction | Event: User Positive Limit"},
        {{{3, 2}, {53, 12}}, "", "Action: Phase Detect Fault AND Apply External Brake | Event: Multiple Events"},
        {{{3, 7}, {1, 1}}, "  BRIDGE DISABLED", "Action: Disable Power Bridge | Event: Multiple Events"},
        // Not shown by the catalog (80), unknown (26) or no action: nothing counts.
        {{{80, 1}, {26, 1}, {4, 0}}, "                 ", ""},
        {{}, "                 ", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // All events are switched off first, so a row is not affected by those the row before it
        // made active. Actions may stay set, since an inactive event does not count.
        for (int e = 0; e < qvx_drive::EventSettings::kEventCount; ++e)
            events.GetEntry(e)->SetActive(false);
        for (const Active& a : r.active) {
            events.GetEntry(a.event)->SetActive(true);
            // An event without an action entry is still made active but carries no action.
            if (auto* entry = actions.GetEntry(a.event)) {
                // All actions are allowed before one is set, so the event's own list of allowed
                // actions cannot stand in the way of the row's choice.
                entry->SetAllowedActions(0xFFFFFFFFu);
                entry->SetAction(a.action);
            }
        }
        frame->ShowEventActionStatus(events, actions);
        EXPECT_EQ(Pane(*frame, 281), r.text);
        EXPECT_EQ(Tip(*frame, 281), r.tip);
    }
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, AFailingServerCallInATimerIsReportedOncePerRunAndTheTimerGoesOn)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Runs the same sequence for each timer, with the server call that its handler depends on made
    // to fail.
    for (UINT timer : {CMainFrame::kDriveStatusTimer, CMainFrame::kDriveStateTimer}) {
        SCOPED_TRACE(timer);
        faults.clear();
        frame->SetConnectedFlag(true);
        SelectOption(*app, 1);
        const char* method = timer == CMainFrame::kDriveStatusTimer ? "GetConnectionStatus" : "GetParameterValueInt";
        fake->Fail(method, E_FAIL);
        frame->ResumeDriveData(true);
        // The other timer is stopped, so each recorded fault comes from the timer under test.
        frame->KillFrameTimer(timer == CMainFrame::kDriveStatusTimer ? CMainFrame::kDriveStateTimer
                                                                     : CMainFrame::kDriveStatusTimer);
        // Long enough for several failing ticks; a single recorded fault shows that repeats within
        // one run are held back.
        clock->Advance(2700);
        EXPECT_EQ(faults.size(), 1u);
        EXPECT_TRUE(frame->IsFrameTimerRunning(timer));
        fake->RestoreDefaults();
        // A stretch of successful ticks ends the run of failures. Without it, the next failure
        // would belong to the same run and stay unreported.
        clock->Advance(900);
        fake->Fail(method, E_FAIL);
        clock->Advance(900);
        EXPECT_EQ(faults.size(), 2u) << "a new run of failures is reported again";
        fake->RestoreDefaults();
        frame->SuspendDriveData();
    }
    faults.clear();
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, HotKeyNamesAsATable)
{
    // Modifiers are coded as for the Win32 RegisterHotKey: 1 Alt, 2 Ctrl, 4 Shift. They are
    // written in the order Ctrl, Shift, Alt, so 7 with 0x87 gives "Ctrl+Shift+Alt+F24". Letters
    // and digits have a space before them when a modifier precedes, as in "Ctrl+ A"; function keys
    // have none.
    const struct {
        WORD key;
        BYTE modifiers;
        const char* name;
    } rows[] = {
        {0x41, 2, "Ctrl+ A"},
        {0x7A, 0, "F11"},
        {0x20, 0, "SPACE"},
        {0xDC, 0, "\\"},
        {0, 0, "None"},
        {0x73, 0, "F4"},
        {0x35, 4, "Shift+ 5"},
        {0x70, 1, "Alt+F1"},
        {0x60, 0, "Num 0"},
        {0x69, 0, "Num 9"},
        {0x6A, 0, "Num *"},
        {0x6B, 0, "Num +"},
        {0x6C, 0, "Num Separator"},
        {0x6D, 0, "Num -"},
        {0x6E, 0, "Num ."},
        {0x6F, 0, "Num /"},
        {0x87, 7, "Ctrl+Shift+Alt+F24"},
        {0xDB, 0, "["},
        {0x22, 0, "Page Down"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CMainFrame::FormatHotKeyName(r.key, r.modifiers), r.name) << r.key;
}

TEST_F(MainFrameStatusTest, RegistrationFromTheProfileValue)
{
    // A stored word without a key still uses its modifiers: 0x00000002 registers Ctrl with F4 (2,
    // 0x73), and the name is "Ctrl+F4" while the profile ends as plain F4. When the system refuses
    // the key, both name and profile end as F4 and a warning is shown, even if the refused key was
    // F4 itself.
    const struct {
        std::optional<uint32_t> stored;
        bool refuse;
        std::pair<UINT, UINT> registered;
        std::vector<BYTE> after;  // empty: as stored
        const char* name;
        bool warning;
    } rows[] = {
        {std::nullopt, false, {0, 0x73}, kF4Profile, "F4", false},
        {std::nullopt, true, {0, 0x73}, kF4Profile, "F4", true},
        {0x00000002u, false, {2, 0x73}, kF4Profile, "Ctrl+F4", false},
        {0x00000002u, true, {2, 0x73}, kF4Profile, "F4", true},
        {0x00780000u, false, {0, 0x78}, {0x00, 0x00, 0x78, 0x00}, "F9", false},
        {0x00780000u, true, {0, 0x78}, kF4Profile, "F4", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        {
            // A first start leaves the default value; the row's value replaces it.
            HotKeyApp::refuseAtStart = false;
            // The profile is written through the running application, so one has to be started
            // first. Its scope ends before the second start, which is the one under test.
            auto first = StartHotKeyFrame();
            // Writing a null string removes the value, as in MFC, so a row without a stored word
            // really starts with none.
            if (r.stored)
                SetProfileKey(*r.stored);
            else
                first->WriteProfileString("Settings", "DisableHotKey", nullptr);
            first->ExitInstance();
        }
        // A fresh recorder, so boxes of the first start cannot be taken for the warning.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        // Must be set before the start, because the key is registered while InitInstance runs.
        HotKeyApp::refuseAtStart = r.refuse;
        auto app = StartHotKeyFrame();
        HotKeyFrame* frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_FALSE(frame->registrations.empty());
        // Only the first attempt is compared; after a refusal the frame may try another key.
        EXPECT_EQ(frame->registrations.front(), r.registered);
        EXPECT_EQ(ProfileKey(), r.after);
        EXPECT_EQ(frame->GetDisableKeyText(), r.name);
        // Looked up by caption, so another box shown during start-up does not disturb the result.
        const bool warned = std::any_of(boxes->ShownBoxes().begin(), boxes->ShownBoxes().end(),
                                        [](const auto& b) { return b.caption == "HotKey assignment warning"; });
        EXPECT_EQ(warned, r.warning);
        app->ExitInstance();
    }
    // The flag is static, so leaving it set would make the next test's start refuse the key.
    HotKeyApp::refuseAtStart = false;
}

TEST_F(MainFrameStatusTest, PressesAsATable)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // The stop setting chooses between stopping the motion and disabling the bridge. A stop also
    // needs the motion button to be disabled: the third row differs from the second only in that,
    // and nothing happens. A missing connection, a bridge that is already off or a failing status
    // call ends the press without a box, while missing exclusive access shows one.
    const struct {
        bool connected, enabled, hotKeyStop, motionReadyDisabled, statusFails, relayed, exclusive;
        const char* acted;  // "stop", "disable" or ""
        const char* refusal;
    } rows[] = {
        {true, true, false, false, false, false, true, "disable", ""},
        {true, true, true, true, false, false, true, "stop", ""},
        {true, true, true, false, false, false, true, "", ""},
        {false, true, false, false, false, false, true, "", ""},
        {true, false, false, false, false, false, true, "", ""},
        {true, true, false, false, true, false, true, "", ""},
        {true, true, false, false, false, true, true, "disable", ""},
        {true, true, false, false, false, false, false, "", "Disable Drive Error"},
        {true, true, true, true, false, false, false, "", "Control Drive Error"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.connected << r.enabled << r.hotKeyStop << r.motionReadyDisabled
                                        << r.statusFails << r.relayed << r.exclusive);
        // Clears the answers and failures of the row before, so a failing status call lasts for
        // one row only.
        fake->RestoreDefaults();
        fake->ClearCalls();
        faults.clear();
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(r.connected ? 1 : 0));
        // Set after the answer above, so that the failure is what the press meets.
        if (r.statusFails)
            fake->Fail("GetConnectionStatus", E_FAIL);
        app->SetAccessLevel(r.exclusive ? 0 : 1);
        frame->SetDriveEnabledFlag(r.enabled);
        app->SetHotKeyStop(r.hotKeyStop ? 1 : 0);
        auto& bar = frame->GetCommandBar();
        // The state of this button is an input of the press, not a result: the stop is sent only
        // while the button is disabled.
        bar.EnableButton(bar.CommandToIndex(32860), !r.motionReadyDisabled);
        frame->relays = 0;
        frame->SendMessage(r.relayed ? CMainFrame::kHotKeyGlobalMessage : WM_HOTKEY,
                           r.relayed ? 0 : CMainFrame::kHotKeyId, 0);
        // Exactly one call counts as disabled, so a press that disabled the bridge twice would
        // fail its row.
        const bool disabled = CallCount("CommandDisableBridge") == 1;
        const auto calls = fake->Calls();
        // A stop reaches the server as the value 1 written to parameter 0x130006.
        const bool stopped = std::any_of(calls.begin(), calls.end(), [](const auto& c) {
            return c.text == PellixCall("SetParameterValueInt", 0x130006, 1);
        });
        EXPECT_EQ(disabled, std::string(r.acted) == "disable");
        EXPECT_EQ(stopped, std::string(r.acted) == "stop");
        // A press of this instance is passed on even when its own drive did not act, for instance
        // when it is not connected or access is missing. A press that came from another instance
        // is never passed on, or two instances would keep sending it to each other.
        EXPECT_EQ(frame->relays, r.relayed ? 0 : 1);
        EXPECT_EQ(faults.size(), r.statusFails ? 1u : 0u);
        if (*r.refusal) {
            ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
            EXPECT_EQ(boxes->ShownBoxes()[0].caption, r.refusal);
        } else {
            EXPECT_TRUE(boxes->ShownBoxes().empty());
        }
    }
    faults.clear();
    app->ExitInstance();
}

TEST_F(MainFrameStatusTest, TheHotKeySettingsDialogAsATable)
{
    auto app = StartHotKeyFrame();
    HotKeyFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Each row gives the state before, the user's actions and the state after. Radio 1027 selects
    // dynamic braking (option 2), 2846 quick stop (option 64 and the stop setting on), and 3083
    // the software stop, which turns the stop setting on but keeps the option. A refused key must
    // store nothing: in the F12 row radio 1027 was checked, yet the option stays 1.
    const struct {
        const char* name;
        bool software, quickStop, exclusive, refuseRegistration;
        int option;
        bool hotKeyStop;
        // What the user does: the radio to check (0: none), the key typed
        // (-1: none) with its control's modifiers, then OK or Cancel.
        int radio;
        int key;
        WORD flags;
        bool ok;
        // Expected.
        std::vector<std::string> boxCaptions;
        int option2;
        bool hotKeyStop2;
        std::vector<BYTE> profile;
        const char* keyText;
    } rows[] = {
        {"dynamic brake and F9",
         false,
         true,
         true,
         false,
         1,
         false,
         1027,
         0x78,
         0,
         true,
         {},
         2,
         false,
         {0, 0, 0x78, 0},
         "F9"},
        {"quick stop sets the stop byte",
         false,
         true,
         true,
         false,
         1,
         false,
         2846,
         -1,
         0,
         true,
         {},
         64,
         true,
         kF4Profile,
         "F4"},
        {"F12 refused, then Cancel",
         false,
         true,
         true,
         false,
         1,
         false,
         1027,
         0x7B,
         0,
         true,
         {"Invalid Hot Key Assignment Error"},
         1,
         false,
         kF4Profile,
         ""},
        {"A refused",
         false,
         true,
         true,
         false,
         1,
         false,
         0,
         'A',
         0,
         true,
         {"Invalid Hot Key Assignment Error"},
         1,
         false,
         kF4Profile,
         ""},
        {"Ctrl+F5 refused",
         false,
         true,
         true,
         false,
         1,
         false,
         0,
         0x74,
         HOTKEYF_CONTROL,
         true,
         {"Invalid Hot Key Assignment Error"},
         1,
         false,
         kF4Profile,
         ""},
        {"no key is stored and named None",
         false,
         true,
         true,
         false,
         1,
         false,
         0,
         0,
         0,
         true,
         {},
         1,
         false,
         {0, 0, 0, 0},
         "None"},
        {"registration fails",
         false,
         true,
         true,
         true,
         1,
         false,
         0,
         0x75,
         0,
         true,
         {"Hot Key Registration Error"},
         1,
         false,
         kF4Profile,
         ""},
        {"Cancel changes nothing",
         false,
         true,
         true,
         false,
         2,
         false,
         2846,
         0x76,
         0,
         false,
         {},
         2,
         false,
         kF4Profile,
         ""},
        {"software stop keeps the option",
         true,
         true,
         true,
         false,
         2,
         false,
         3083,
         -1,
         0,
         true,
         {},
         2,
         true,
         kF4Profile,
         "F4"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts F4 back in the profile before each row. The frame's own key text is not reset:
        // after the F9 row it still says F9, and the next row reaches "F4" by accepting the dialog
        // with its key untouched.
        SetProfileKey(0x00730000);
        SelectOption(*app, r.option);
        app->SetHotKeyStop(r.hotKeyStop ? 1 : 0);
        app->SetAccessLevel(r.exclusive ? 0 : 1);
        frame->refuse = r.refuseRegistration;
        // Kept for the rows with an empty key text, whose name must stay as the earlier rows left
        // it; the failed registration comes after the "None" row, for example.
        const std::string keyBefore = frame->GetDisableKeyText();
        // These two answers shape the dialog: the first changes the label, and the second decides
        // whether the quick stop radio can be chosen.
        fake->SetResult("IsAvailable", 0x280036, r.software ? 1 : 0);
        fake->SetResult("IsAvailable", 0x12000D, r.quickStop ? 1 : 0);
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        bool okEnabled = false;
        bool quickStopEnabled = false;
        std::string label;
        // Runs while the dialog is open, inside the SendMessage call below. The enabled states and
        // the label are read first, before any action of the row can change them.
        onDialog = [&](CDialog& dialog) {
            okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
            quickStopEnabled = dialog.GetDlgItem(2846)->IsWindowEnabled();
            label = dialog.GetDlgItemText(3091);
            if (r.radio) {
                // CheckDlgButton changes one button only, so the other radios are cleared here, as
                // a user's click would do.
                for (int id : {1718, 1027, 2846, 3081, 3083})
                    dialog.CheckDlgButton(id, id == r.radio ? 1 : 0);
            }
            if (r.key >= 0)
                dialog.GetDlgItemAs<CHotKeyCtrl>(IDC_HOT_KEY)->SetHotKey(static_cast<WORD>(r.key), r.flags);
            if (r.ok) {
                // Return stands for OK. A refused key leaves the dialog open, so Escape then
                // closes it; otherwise the modal loop would not end.
                dialog.HandleDialogKey(VK_RETURN);
                if (!dialog.HasEnded())
                    dialog.HandleDialogKey(VK_ESCAPE);
            } else {
                dialog.HandleDialogKey(VK_ESCAPE);
            }
        };
        // Returns only when the dialog has ended, so the checks below see the final state.
        frame->SendMessage(WM_COMMAND, 32792, 0);
        std::vector<std::string> captions;
        // All captions are compared in order, so an extra box fails the row as surely as a missing
        // one.
        for (const auto& b : boxes->ShownBoxes())
            captions.push_back(b.caption);
        EXPECT_EQ(captions, r.boxCaptions);
        EXPECT_EQ(okEnabled, r.exclusive);
        EXPECT_EQ(quickStopEnabled, r.quickStop);
        EXPECT_EQ(label, r.software ? "Hot Key corresponds to" : "Disable drive corresponds to");
        EXPECT_EQ(app->GetDisableBridgeOption(), r.option2);
        EXPECT_EQ(app->IsHotKeyStop() != 0, r.hotKeyStop2);
        // Read from the profile and not from the frame, so a key that was accepted but not stored
        // would be noticed.
        EXPECT_EQ(ProfileKey(), r.profile);
        EXPECT_EQ(frame->GetDisableKeyText(), *r.keyText ? std::string(r.keyText) : keyBefore);
    }
    // The handler refers to variables of the finished loop, so it must not stay installed.
    onDialog = nullptr;
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
