// The main frame's polls of the drive and what they show: the message-pane
// hint (timer 170), the connection, motion status and caption bar (timer 180,
// 400 ms), the bridge and stop bits to the Command toolbar (timer 190,
// 900 ms), the connection state with the disconnection when the drive is
// lost, and the bridge, motion and event-action panes of the status bar.

#include <QCoreApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/connection/ConnectDialog.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/ui/FaultReporter.h"

namespace {

// Both texts are padded to 21 characters, the length of kBlank21, as the event-action texts below
// are to the 17 of kBlank17.
constexpr const char* kBridgeDisabledText = "       DISABLED      ";
constexpr const char* kBridgeEnabledText = "       ENABLED       ";
constexpr const char* kBlank21 = "                     ";
constexpr const char* kBlank17 = "                 ";
// A COLORREF keeps red in its lowest byte and green in the next.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00C000;
constexpr LONG kOperationalStatus = 0x200000;
constexpr LONG kStatusWord0 = 0xD0000;
constexpr LONG kStatusWord3 = 0xD0003;
constexpr LONG kStatusWord5 = 0xD0005;
// The three periods are in milliseconds and count from the end of one tick's work, because OnTimer
// restarts the timer only then.
constexpr UINT kStatusTextPeriod = 2600;
constexpr UINT kDriveStatusPeriod = 400;
constexpr UINT kDriveStatePeriod = 900;

// The views' shared poll timer, null without one.
IDrivePollTimer* PollTimer()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetDrivePollTimer() : nullptr;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Format(const char* format, auto... args)
{
    // A longer text is cut to 255 characters. The arguments go to snprintf unchanged, so a
    // std::string must be passed as c_str().
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// The program file's modification time as "m/d/yy h:mm AM"; empty when the
// file cannot be read.
std::string BuildDateText()
{
    const QFileInfo file(QCoreApplication::applicationFilePath());
    if (!file.exists())
        return {};
    const QDateTime time = file.lastModified();
    return "Build Date: " + time.toString("M/d/yy h:mm AP").toStdString();
}

// One action code with its pane text and its rank; among the active events the action with the
// lowest rank is shown.
struct EventAction {
    int code;
    const char* text;
    int rank;
};
// The rank, not the code, decides: code 10 comes before 8 and 8 before 1, though all three show
// the same text. Code 0 has a null text, so the text must be checked before use.
constexpr EventAction kEventActions[] = {
    {10, "  BRIDGE DISABLED", 1}, {8, "  BRIDGE DISABLED", 2},  {1, "  BRIDGE DISABLED", 3},
    {11, "  DYNAMIC BRAKING", 4}, {9, "  DYNAMIC BRAKING", 5},  {4, "  DYNAMIC BRAKING", 6},
    {7, "     STOPPED     ", 7},  {2, "POSITIVE DISABLED", 8},  {3, "NEGATIVE DISABLED", 9},
    {5, " POSITIVE STOPPED", 10}, {6, " NEGATIVE STOPPED", 11}, {0, nullptr, 12},
};

const EventAction* FindEventAction(int code)
{
    for (const EventAction& a : kEventActions) {
        if (a.code == code)
            return &a;
    }
    return nullptr;
}

// A code missing from the table ranks before every listed one.
int RankOf(int code)
{
    const EventAction* action = FindEventAction(code);
    return action ? action->rank : 0;
}

}  // namespace

// ---------------------------------------------------------------- timers

bool CMainFrame::HasServer()
{
    // The pointer is asked for anew at each call, so the polls call this before they use Pellix().
    // Without an application the earlier pointer stays as it was.
    CKavelin300App* app = GetApp();
    if (app)
        app->GetPellix(m_pellix);
    return m_pellix != nullptr;
}

void CMainFrame::StartFrameTimer(UINT id, UINT period)
{
    SetTimer(id, period);
    m_timerRunning[id] = true;
}

void CMainFrame::KillFrameTimer(UINT id)
{
    // Only the frame's three own timers are handled here; OnTimer kills a timer of another id
    // itself.
    if (id != kStatusTextTimer && id != kDriveStatusTimer && id != kDriveStateTimer)
        return;
    if (m_timerRunning[id])
        KillTimer(id);
    m_timerRunning[id] = false;
}

bool CMainFrame::IsFrameTimerRunning(UINT id) const
{
    // Looks the id up with find, since operator[] would add an entry and cannot be used in a const
    // method. A timer that was never started counts as stopped.
    const auto it = m_timerRunning.find(id);
    return it != m_timerRunning.end() && it->second;
}

void CMainFrame::RunTimerWork(UINT id, const char* where, const std::function<void()>& work)
{
    // Reported once per run of failures, not at every tick; the timer goes on.
    bool& failing = m_timerFailing[id];
    // The flag falls only after work that succeeds: failure, failure, success, failure gives two
    // reports. It is kept by timer id, so SetConnectionState(), which runs under the drive status
    // id, shares it with that timer's poll.
    try {
        work();
        failing = false;
    } catch (const std::exception& e) {
        if (!failing)
            ReportHandlerFault(where, e.what());
        failing = true;
    }
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    const UINT id = static_cast<UINT>(nIDEvent);
    // The timer is stopped before its work and started again after it, so a slow drive read cannot
    // pile up ticks or let the same work start inside itself.
    KillFrameTimer(id);
    switch (id) {
    case kStatusTextTimer:
        RunTimerWork(id, "Status hint", [this] { ShowStatusHint(); });
        StartFrameTimer(id, kStatusTextPeriod);
        break;
    case kDriveStatusTimer:
    case kDriveStateTimer: {
        // A suspension during the work (the disconnection suspends every
        // drive-data user) keeps the timer stopped until the next resume.
        const unsigned suspensions = m_suspensions;
        if (id == kDriveStatusTimer)
            RunTimerWork(id, "Drive status", [this] { PollDriveStatus(); });
        else
            RunTimerWork(id, "Drive state", [this] { PollDriveState(); });
        // If the count was 3 before the work and the disconnection made it 4, the timer is not
        // started here. ResumeDriveData starts it when the drive is online again.
        if (suspensions == m_suspensions)
            StartFrameTimer(id, id == kDriveStatusTimer ? kDriveStatusPeriod : kDriveStatePeriod);
        break;
    }
    default:
        KillTimer(nIDEvent);
        break;
    }
}

void CMainFrame::ShowStatusHint()
{
    // The pane's own text is the state of the cycle. With an engineering word other than 0 it goes
    // from blank to notice to build date and back to blank; with 0 it alternates between notice
    // and blank. Each step lasts one period of 2600 ms.
    const std::string text = m_wndStatusBar.GetPaneText(0);
    const bool hint = text.find("Disable Key:") != std::string::npos;
    const bool buildDate = text.find("Build Date:") != std::string::npos;
    // A menu prompt is left alone.
    if (!text.empty() && !hint && !buildDate)
        return;
    CKavelin300App* app = GetApp();
    // The notice stays short enough to show whole; why the relay is off
    // (a folder's path and owner) is in the pane's tool tip.
    std::string notice = "Disable Key: " + m_disableKeyText;
    std::string noticeTip;
    if (!m_relayWarning.empty()) {
        noticeTip = notice + ", " + m_relayWarning;
        // Only the part before " (" goes into the pane: "relay off (folder)" gives "relay off".
        // Without that mark find returns npos and the whole warning is kept.
        notice += ", " + m_relayWarning.substr(0, m_relayWarning.find(" ("));
    }
    std::string next;
    if (text.empty())
        next = notice;
    else if (hint && app && app->GetEngineeringWord() != 0)
        next = BuildDateText();
    // A disable key whose presses no longer reach the other instances is
    // said for as long as it holds: the notice takes the blank's turn.
    if (next.empty() && !m_relayWarning.empty())
        next = notice;
    m_wndStatusBar.SetPaneText(0, next);
    // The tip is set or cleared together with the text, so the relay warning's tip does not stay
    // behind under the build date or a blank.
    m_wndStatusBar.SetTipText(0, next == notice ? noticeTip : std::string());
}

void CMainFrame::SetMessageText(const std::string& text)
{
    CMDIFrameWndEx::SetMessageText(text);
    // When a menu prompt is cleared, the relay warning comes back at once instead of at the next
    // hint tick. The base class must have cleared the pane first, since ShowStatusHint reads it.
    if (text.empty() && !m_relayWarning.empty())
        ShowStatusHint();
}

void CMainFrame::PollDriveStatus()
{
    if (!HasServer()) {
        // No server counts as a lost connection: if the frame was connected, this runs the whole
        // disconnection.
        SetConnectionState(false, true);
        return;
    }
    SetConnectionState(ConnectionStatus() != 0, true);
    // The call above may just have changed the flag, so it is tested afterwards; the rest needs a
    // connected drive.
    if (!m_connected)
        return;
    ActiveDriveMode mode{};
    LONG result = 0;
    // The mode returned here is not used. The call asks for a refresh, and UpdateMotionStatus then
    // asks with UseCurrentValues, so it has to come first.
    qvx::com::ThrowIfFailed(Pellix().GetActiveDriveMode(&mode, UseCurrentValuesAndRefresh, &result));
    UpdateMotionStatus();
    RefreshMotionEngine();
    if (CKavelin300App* app = GetApp())
        app->UpdateCaptionBar();
}

void CMainFrame::PollDriveState()
{
    if (!HasServer() || !m_connected)
        return;
    CKavelin300App* app = GetApp();
    // With an option other than 1, 2 or 64 no word is read for the bridge: flags stays 0, the bit
    // is 0 and Disable is the command offered.
    const int option = app ? app->GetDisableBridgeOption() : 0;
    LONG flags = 0;
    PARAMETER_ERRORS error{};
    // The option's own event: "Software Disable" (bit 1 of 0xD0003) for the
    // inhibit and for dynamic braking, "Software Stop" (bit 6 of 0xD0005)
    // for the quick stop; bit 1 of 0xD0005 is the PVT buffer's "empty".
    LONG bridgeMask = 0x02;
    if (option == 1 || option == 2) {
        qvx::com::ThrowIfFailed(Pellix().GetParameterValueInt(kStatusWord3, &flags, &error));
    } else if (option == 64) {
        qvx::com::ThrowIfFailed(Pellix().GetParameterValueInt(kStatusWord5, &flags, &error));
        bridgeMask = 0x40;
    }
    const int bridgeBit = (flags & bridgeMask) ? 1 : 0;
    // The buttons are touched only when the bit changes. With option 64 and a word of 0x40 the bit
    // becomes 1, which turns Enable on and Disable off.
    if (bridgeBit != m_bridgeBit) {
        m_bridgeBit = bridgeBit;
        m_disableAvailable = bridgeBit == 0;
        m_enableAvailable = bridgeBit != 0;
        EnableCommandButtons({{32802, m_enableAvailable}, {32803, m_disableAvailable}});
    }
    LONG stopWord = 0;
    // The stop bit is read whatever the option is, because Stop and motion have their own pair of
    // buttons: a set bit offers motion, a clear one offers Stop.
    qvx::com::ThrowIfFailed(Pellix().GetParameterValueInt(kStatusWord5, &stopWord, &error));
    const int stopBit = (stopWord & 0x40) ? 1 : 0;
    if (stopBit != m_stopBit) {
        m_stopBit = stopBit;
        m_stopAvailable = stopBit == 0;
        m_motionAvailable = stopBit != 0;
        EnableCommandButtons({{32860, m_motionAvailable}, {32859, m_stopAvailable}});
    }
}

void CMainFrame::SuspendDriveData()
{
    // OnTimer compares this count before and after its work, so it must rise at each suspension,
    // even when the timers are already stopped.
    ++m_suspensions;
    KillFrameTimer(kDriveStatusTimer);
    KillFrameTimer(kDriveStateTimer);
    if (IDrivePollTimer* polls = PollTimer())
        polls->Stop();
}

void CMainFrame::ResumeDriveData(bool online)
{
    // -1 equals neither 0 nor 1, so the next full PollDriveState takes both bits as changed and
    // sets the buttons again.
    m_bridgeBit = -1;
    m_stopBit = -1;
    if (online) {
        // A timer already running is left alone, so that repeated resumes do not keep putting off
        // its tick.
        if (!IsFrameTimerRunning(kDriveStatusTimer))
            StartFrameTimer(kDriveStatusTimer, kDriveStatusPeriod);
        if (!IsFrameTimerRunning(kDriveStateTimer))
            StartFrameTimer(kDriveStateTimer, kDriveStatePeriod);
        if (IDrivePollTimer* polls = PollTimer())
            polls->Start();
        return;
    }
    // Without a server nothing is asked and the drive counts as connected
    // to nothing: no poll starts.
    bool disconnected = false;
    // If the query throws, the fault is reported and disconnected stays false, so no timer is
    // started.
    RunTimerWork(kDriveStateTimer, "Drive state", [&] { disconnected = HasServer() && ConnectionStatus() == 0; });
    if (disconnected && !IsFrameTimerRunning(kDriveStateTimer))
        StartFrameTimer(kDriveStateTimer, kDriveStatePeriod);
}

// ---------------------------------------------------------------- connection

void CMainFrame::SetConnectionState()
{
    bool connected = false;
    // A query that fails leaves connected false, so it is treated as a lost drive. The call after
    // it is outside RunTimerWork, and its exceptions reach the caller.
    RunTimerWork(kDriveStatusTimer, "Connection state", [&] { connected = IsDriveConnected(); });
    SetConnectionState(connected, false);
}

void CMainFrame::SetConnectionState(bool connected, bool refresh)
{
    CKavelin300App* app = GetApp();
    if (connected) {
        LONG status = 0;
        PARAMETER_ERRORS error{};
        // The status is read before a member changes, so a failure here leaves the frame's
        // connection state as it was.
        qvx::com::ThrowIfFailed(Pellix().GetParameterValueInt(kOperationalStatus, &status, &error));
        m_configurationSwitchAllowed = true;
        m_gainSwitchAllowed = true;
        if (!m_connected) {
            // The flag has to be set before UpdateConnectionTexts, which would otherwise write the
            // texts for no connection.
            m_connected = true;
            SetPane(134, "    CONNECTED    ", {});
            UpdateConnectionTexts(-1, {});
            if (app)
                SendConnectionChanged(*app, true);
        }
        // The fault log panes are read once the connection first reaches
        // operational status 4.
        if (status >= 4 && !m_faultLogsRead) {
            // Set before the reads, so a read that throws is not tried again at each tick; the
            // disconnection clears it for the next connection.
            m_faultLogsRead = true;
            m_wndEventCounters.ReadCounters();
            m_wndCriticalEvents.ReadLog();
        }
        // The bridge and event panes are read only for the timer's poll, which passes refresh as
        // true, and only from operational status 4 on.
        if (refresh && status >= 4) {
            UpdateBridgeStatus();
            UpdateEventActionStatus();
        }
        return;
    }
    m_configurationSwitchAllowed = false;
    m_gainSwitchAllowed = false;
    // The switches above are withdrawn at each call without a drive; the steps below run once,
    // when the connection is lost.
    if (!m_connected)
        return;
    // The flag falls first, so that a failure below cannot repeat the
    // disconnection at the next tick.
    m_connected = false;
    m_faultLogsRead = false;
    m_enableAvailable = m_disableAvailable = m_stopAvailable = m_motionAvailable = false;
    if (IDrivePollTimer* polls = PollTimer())
        polls->Stop();
    // The open views show their values and enable states without the drive
    // at the end, also when a step below fails.
    struct TellViews {
        CKavelin300App* app;
        ~TellViews()
        {
            if (!app)
                return;
            // The destructor may run while another exception is on its way out, and one leaving it
            // would end the program, so a failure is reported here instead.
            try {
                SendConnectionChanged(*app, false);
            } catch (const std::exception& e) {
                ReportHandlerFault("Connection state", e.what());
            }
        }
    } tellViews{app};
    // This suspension also raises m_suspensions, which keeps OnTimer from restarting the timer
    // whose tick found the drive lost.
    SuspendDriveDataUsers(DriveDataUserList::Instance());
    // 3 lies outside the levels 0 to 2 for which UpdateConnectionTexts has an access text.
    if (app)
        app->SetAccessLevel(3);
    if (HasServer()) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(Pellix().Disconnect(&result));
    }
    RefreshMotionEngine();
    UpdateConnectionTexts(-1, {});
    for (UINT id : {32782u, 32783u}) {
        const int index = m_wndStandardBar.CommandToIndex(id);
        if (index >= 0)
            m_wndStandardBar.EnableButton(index, false);
    }
    EnableCommandButtons(
        {{32859, false}, {32860, false}, {32803, false}, {32802, false}, {32911, false}, {32912, false}});
}

// An address of -1 and an empty baud rate mean that the value is not known to the caller and is
// asked from the server. Without a connection both are ignored.
void CMainFrame::UpdateConnectionTexts(int address, const std::string& baud)
{
    const int connection = m_wndStatusBar.CommandToIndex(134);
    const int access = m_wndStatusBar.CommandToIndex(282);
    if (!m_connected) {
        SetPane(134, "  NOT CONNECTED  ", "Not Connected");
        // The blank also matters to UpdateBridgeStatus, which compares the pane's text: after a
        // new connection it finds a difference and sets text and colour again.
        SetPane(61447, kBlank21, {});
        m_wndStatusBar.SetPaneBackgroundColor(m_wndStatusBar.CommandToIndex(61447), m_defaultPaneColor);
        SetPane(281, kBlank17, {});
        SetPane(282, {}, {});
        Invalidate();
        return;
    }
    IPellix& pellix = Pellix();
    CComBSTR text;
    qvx::com::ThrowIfFailed(pellix.GetComPort(&text));
    const std::string port = text.ToUtf8();
    std::string rate = baud;
    if (rate.empty()) {
        qvx::com::ThrowIfFailed(pellix.GetBaudRate(&text));
        rate = text.ToUtf8();
    }
    if (address == -1) {
        LONG value = 0;
        qvx::com::ThrowIfFailed(pellix.GetDriveAddress(&value));
        address = value;
    }
    PELLIX_COMMUNICATION_INTERFACES kind{};
    PELLIX_INTERFACE_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetDriveCommunicationInterface(&kind, &error));
    std::string tip;
    switch (static_cast<int>(kind)) {
    case 1:
        tip = Format("Interface: SynqNet | Node: %d", address);
        break;
    case 3:
        // The rate is shown in thousands: "500000" gives 500. Text without leading digits gives 0.
        tip = Format("Interface: CAN | Node-ID: %d | Channel: %s | Bus Speed: %d", address, port.c_str(),
                     std::atoi(rate.c_str()) / 1000);
        break;
    case 4: {
        // The address is one 32-bit number with its first part in the highest byte, so a top byte
        // of 0x0A is printed as 10. Masking each shifted value keeps it between 0 and 255.
        const uint32_t ip = CConnectDialog::GetEthernetChannelAddress();
        tip = Format("Interface: Ethernet | IP: %d.%d.%d.%d", int(ip >> 24 & 0xFF), int(ip >> 16 & 0xFF),
                     int(ip >> 8 & 0xFF), int(ip & 0xFF));
        break;
    }
    case 6:
        tip = Format("Interface: RS485 | Drive Address: %d | Serial Port: %s | Baud Rate: %s", address, port.c_str(),
                     rate.c_str());
        break;
    case 7:
        tip = Format("Interface: USB | Drive Address: %d | Device: %s", address,
                     CConnectDialog::GetSelectedUsbDeviceName().c_str());
        break;
    default:
        // An interface kind without a case of its own is described as RS232.
        tip = Format("Interface: RS232 | Drive Address: %d | Serial Port: %s | Baud Rate: %s", address, port.c_str(),
                     rate.c_str());
        break;
    }
    m_wndStatusBar.SetTipText(connection, tip);
    CKavelin300App* app = GetApp();
    const struct {
        const char* text;
        const char* tip;
    } levels[] = {{" READ/WRITE    ", "Read/Write Access"},
                  {" READ-ONLY     ", "Read-Only Access"},
                  {" Restricted R/W", "Restricted Read/Write Access"}};
    // -1 stands for no application. A level outside 0 to 2 leaves the access pane's text and tip
    // as they are.
    const int level = app ? app->GetAccessLevel() : -1;
    if (level >= 0 && level < 3) {
        m_wndStatusBar.SetPaneText(access, levels[level].text);
        m_wndStatusBar.SetTipText(access, levels[level].tip);
    }
}

void CMainFrame::SetPane(UINT id, const std::string& text, const std::string& tip)
{
    const int index = m_wndStatusBar.CommandToIndex(id);
    m_wndStatusBar.SetPaneText(index, text);
    m_wndStatusBar.SetTipText(index, tip);
}

void CMainFrame::EnableCommandButtons(std::initializer_list<std::pair<UINT, bool>> buttons)
{
    for (const auto& [id, enabled] : buttons) {
        // A button that is not on the Command toolbar gives a negative index and is skipped, so
        // callers need not know which buttons it holds.
        const int index = m_wndCommandBar.CommandToIndex(id);
        if (index >= 0)
            m_wndCommandBar.EnableButton(index, enabled);
    }
}

// ---------------------------------------------------------------- panes

void CMainFrame::UpdateBridgeStatus()
{
    IPellix& pellix = Pellix();
    LONG result = 0;
    // Both parameters are read from the drive before the status word is fetched; the word itself
    // comes from GetParameterValueInt, and result is not looked at.
    qvx::com::ThrowIfFailed(pellix.ReadParameterFromDrive(0x500D0000u, &result));
    qvx::com::ThrowIfFailed(pellix.ReadParameterFromDrive(0x50280000u, &result));
    LONG word = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetParameterValueInt(kStatusWord0, &word, &error));
    const int index = m_wndStatusBar.CommandToIndex(61447);
    const bool enabled = (word & 1) != 0;
    const char* text = enabled ? kBridgeEnabledText : kBridgeDisabledText;
    // The pane's text serves as the last known state. While it matches, the flag, the colour and
    // the repaint are left out, so a method that changes this text also makes the next poll set
    // them again.
    if (EqualsNoCase(m_wndStatusBar.GetPaneText(index), text))
        return;
    m_driveEnabled = enabled;
    SetPane(61447, text, enabled ? "Bridge Enabled" : "Bridge Disabled");
    m_wndStatusBar.SetPaneBackgroundColor(index, enabled ? kGreen : kRed);
    Invalidate();
}

void CMainFrame::UpdateMotionStatus()
{
    CKavelin300App* app = GetApp();
    ActiveDriveMode mode{};
    LONG result = 0;
    qvx::com::ThrowIfFailed(Pellix().GetActiveDriveMode(&mode, UseCurrentValues, &result));
    const bool phaseDetect = app && app->IsPhaseDetectActive(false);
    const int source = static_cast<int>(mode.CommandSourceControl);
    const int loop = static_cast<int>(mode.LoopConfiguration);
    // Nothing is rewritten while source, loop and phase detection stay the same. Source 17 is left
    // out of this shortcut because its index or sequence can start, end or change while the source
    // stays 17.
    if (m_modeCached && source == m_cachedCommandSource && loop == m_cachedLoopConfiguration && source != 17 &&
        phaseDetect == m_cachedPhaseDetect)
        return;
    m_modeCached = true;
    m_cachedCommandSource = source;
    m_cachedLoopConfiguration = loop;
    m_cachedPhaseDetect = phaseDetect;
    std::string text;
    std::string tip;
    switch (source) {
    case 1:
        text = "WAVEFORM", tip = "Waveform Generator is Active.";
        break;
    case 14:
        text = "FLUXREF", tip = "Flux Reference is Active.";
        break;
    case 15:
        text = "AUTOCOMM", tip = "AutoComm is Active.";
        break;
    case 16:
        text = "HOME", tip = "Home is Active.";
        break;
    case 17: {
        qvx_drive::MotionEngineCommander* commander = app ? app->GetMotionEngineCommander() : nullptr;
        qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
        const qvx_drive::MotionEngineSettings* engine = model ? &model->GetMotion().GetMotionEngine() : nullptr;
        // Without a commander, a model or a running engine the pane shows READY. When the engine
        // runs, value 1 chooses the kind and value 6 gives the number: 0 and 5 show "INDEX: 5", 1
        // and 5 show "SEQUENCE: 5".
        if (!commander || !engine || !engine->IsExecuting()) {
            text = "READY", tip = "Motion Engine is On and Ready.";
        } else if (engine->GetEngineValue1() == 0) {
            text = Format("INDEX: %d", engine->GetEngineValue6());
            tip = Format("Index: %d is Active", engine->GetEngineValue6());
        } else {
            text = Format("SEQUENCE: %d", engine->GetEngineValue6());
            tip = Format("Sequence: %d is Active.", engine->GetEngineValue6());
        }
        break;
    }
    case 18:
        text = "JOG", tip = "Jog is Active.";
        break;
    default:
        // Phase detection is shown only when no source above applies: with source 1 the pane says
        // WAVEFORM even while it is active. A loop other than 0 or 1 leaves text and tip empty.
        if (phaseDetect)
            text = "PHASE DETECT", tip = "Phase Detect is Active";
        else if (loop == 0)
            text = "CONFIG 0", tip = "CONFIG 0 is Active.";
        else if (loop == 1)
            text = "CONFIG 1", tip = "CONFIG 1 is Active.";
        break;
    }
    SetPane(269, text, tip);
    Invalidate();
}

void CMainFrame::UpdateEventActionStatus()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
    if (!manager || !model)
        return;
    // The transfers come first because ShowEventActionStatus looks only at the model and reads
    // nothing from the drive itself.
    manager->EnsureTransfer(16);
    manager->ReadFromDrive(15, false);
    ShowEventActionStatus(model->GetMonitoring().GetEvents(), model->GetMonitoring().GetEventActions());
}

void CMainFrame::ShowEventActionStatus(const qvx_drive::EventSettings& events,
                                       const qvx_drive::EventActionSettings& actions)
{
    int counted = 0;
    int winner = -1;
    int winnerEvent = -1;
    for (int event = 0; event < qvx_drive::EventActionSettings::kEventCount; ++event) {
        const qvx_events::IoFunctionInfo* info = qvx_events::GetEventInfo(event);
        const int action = actions.GetEntry(event)->GetAction();
        // An event counts only when it is known, available, part of the status list, active and
        // has an action. Action 0 therefore never becomes the winner.
        if (!info || !info->available || !info->statusList || action == 0 || !events.GetEntry(event)->GetActive())
            continue;
        ++counted;
        // On equal rank the event with the lower number stays. With actions 7 (rank 7) and 4 (rank
        // 6) active, 4 wins and the pane shows DYNAMIC BRAKING. A code missing from the table has
        // rank 0 and beats them both.
        if (winner < 0 || RankOf(action) < RankOf(winner)) {
            winner = action;
            winnerEvent = event;
        }
    }
    const int index = m_wndStatusBar.CommandToIndex(281);
    if (counted == 0) {
        SetPane(281, kBlank17, {});
        return;
    }
    // A winning code that is not in the table gives an empty pane text; its tip can still name the
    // action if the code lies within EventActionNames.
    const EventAction* entry = FindEventAction(winner);
    const std::string text = entry && entry->text ? entry->text : "";
    if (!EqualsNoCase(m_wndStatusBar.GetPaneText(index), text))
        m_wndStatusBar.SetPaneText(index, text);
    const char* actionName = winner >= 0 && winner < EventActionNameCount ? EventActionNames[winner] : "";
    std::string eventName = "Multiple Events";
    // The event is named only when it is the sole one counted; with two or more the tip says
    // "Multiple Events", though the action is still the winner's.
    if (counted == 1) {
        const qvx_events::IoFunctionInfo* info = qvx_events::GetEventInfo(winnerEvent);
        eventName = info ? info->name : "Unknown Event";
    }
    const std::string tip = Format("Action: %s | Event: %s", actionName, eventName.c_str());
    if (!EqualsNoCase(m_wndStatusBar.GetTipText(index), tip))
        m_wndStatusBar.SetTipText(index, tip);
}

void CMainFrame::RefreshMotionEngine()
{
    CKavelin300App* app = GetApp();
    // Called on each connected status tick and once after a disconnection; without an application
    // or a commander nothing is done.
    if (qvx_drive::MotionEngineCommander* commander = app ? app->GetMotionEngineCommander() : nullptr)
        commander->Execute();
}

// ---------------------------------------------------------------- status group

void CMainFrame::FitStatusGroup()
{
    // Widens the status group to its tab row or its widest event list, whichever needs more. A
    // hidden dock is left alone, as its sizes say nothing about the group on screen.
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    QDockWidget* dock = m_wndDriveStatus.GetDock();
    if (!window || !dock || !dock->isVisible())
        return;
    int wanted = 0;
    // The group's tab row, as the window tabs the three panes.
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            // The window may have several tab bars; the group's own is recognised by a tab bearing
            // the drive status pane's title.
            if (bar->isVisible() && bar->tabText(i) == dock->windowTitle())
                wanted = std::max(wanted, bar->sizeHint().width());
        }
    }
    // Each event list's columns beside its scroll bar, within the pane's own
    // margins (the list fills the pane's width).
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndCriticalEvents), static_cast<CDockablePane*>(&m_wndEventCounters)}) {
        QWidget* content = pane->GetContent();
        auto* list = content ? content->findChild<QTreeWidget*>() : nullptr;
        if (!list)
            continue;
        const int margins = std::max(0, dock->width() - content->width());
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        // Columns of 300, a frame of 1 on each side, a scroll bar of 16 and margins of 4 ask for
        // 300 + 2 + 16 + 4 = 322.
        wanted = std::max(wanted, list->header()->length() + 2 * list->frameWidth() + scrollBar + margins);
    }
    // The group gets at most a third of the window: in a window 900 wide the 322 becomes 300. The
    // inner max keeps the limit at 1 or more.
    wanted = std::min(wanted, std::max(1, window->width() / 3));
    // The dock is only ever widened, so a width the user has made larger stays.
    if (wanted > dock->width())
        window->resizeDocks({dock}, {wanted}, Qt::Horizontal);
}

// A zero timer runs once control is back in the event loop. The dock is its context object, so Qt
// drops the call if the dock is destroyed first.
void CMainFrame::FitStatusGroupLater()
{
    // The tab row exists once the window has laid the shown group out.
    if (QDockWidget* dock = m_wndDriveStatus.GetDock())
        QTimer::singleShot(0, dock, [this] { SafeCall("Status Panel", [this] { FitStatusGroup(); }); });
}

void CMainFrame::FollowStatusListWidths()
{
    for (CDockablePane* pane :
         {static_cast<CDockablePane*>(&m_wndCriticalEvents), static_cast<CDockablePane*>(&m_wndEventCounters)}) {
        QWidget* content = pane->GetContent();
        // Each call adds a connection, so one call per list is enough; Qt ends it when the list is
        // destroyed. A fit that resizes a column can lead back here, but this settles because
        // FitStatusGroup only widens, up to its limit.
        if (auto* list = content ? content->findChild<QTreeWidget*>() : nullptr)
            QObject::connect(list->header(), &QHeaderView::sectionResized, list, [this] { FitStatusGroupLater(); });
    }
}
