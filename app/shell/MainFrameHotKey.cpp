// The disable hot key: its registration from the profile value, its name,
// the press (Disable or Stop Motion on this drive, then the relay to the
// other instances) and the Hot Key Settings dialog; with the two drive
// commands it runs.

#include <QKeySequence>
#include <QShortcut>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/resources/HotKeyResources.h"
#include "app/shell/InhibitActionDialog.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComError.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/VirtualKeys.h"

namespace {

constexpr WORD kDefaultKey = 0x73;  // F4
constexpr uint32_t kDefaultProfileWord = 0x00730000;
// The registration's modifier bits.
constexpr UINT kModAlt = 1;
constexpr UINT kModControl = 2;
constexpr UINT kModShift = 4;
constexpr LONG kAmplifierStop = 0x130006;

std::string KeyText(WORD key)
{
    if (key < 128 && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
        return std::string(" ") + static_cast<char>(key);
    switch (key) {
    case 0x20:
        return "SPACE";
    case 0x21:
        return "Page Up";
    case 0x22:
        return "Page Down";
    case 0x23:
        return "End";
    case 0x24:
        return "Home";
    case 0x25:
        return "Left";
    case 0x26:
        return "Up";
    case 0x27:
        return "Right";
    case 0x28:
        return "Down";
    case 0x6A:
        return "Num *";
    case 0x6B:
        return "Num +";
    case 0x6C:
        return "Num Separator";
    case 0x6D:
        return "Num -";
    case 0x6E:
        return "Num .";
    case 0x6F:
        return "Num /";
    case 0xDB:
        return "[";
    case 0xDC:
        return "\\";
    case 0xDD:
        return "]";
    case 0xDE:
        return "'";
    default:
        break;
    }
    if (key >= 0x60 && key <= 0x69)
        return "Num " + std::to_string(key - 0x60);
    if (key >= 0x70 && key <= 0x87)
        return "F" + std::to_string(key - 0x70 + 1);
    return "None";
}

}  // namespace

std::string CMainFrame::FormatHotKeyName(WORD key, BYTE modifiers)
{
    // Named by the bits that are registered, so a profile value written by
    // other means shows the modifiers the key really has.
    std::string name;
    if (modifiers & kModControl)
        name += "Ctrl+";
    if (modifiers & kModShift)
        name += "Shift+";
    if (modifiers & kModAlt)
        name += "Alt+";
    return name + KeyText(key);
}

void CMainFrame::WriteDefaultHotKey()
{
    WriteDisableHotKeyValue(GetApp(), kDefaultProfileWord);
}

void CMainFrame::RegisterDisableHotKey()
{
    uint32_t word = 0;
    const bool stored = ReadDisableHotKeyValue(GetApp(), word);
    WORD key = kDefaultKey;
    UINT modifiers = 0;
    bool registered = false;
    if (!stored) {
        registered = RegisterSystemHotKey(0, kDefaultKey);
        WriteDefaultHotKey();
    } else {
        modifiers = word & 0xFFFF;
        key = static_cast<WORD>(word >> 16);
        const bool replaced = key == 0;
        if (replaced)
            key = kDefaultKey;
        registered = RegisterSystemHotKey(modifiers, key);
        if (replaced && registered)
            WriteDefaultHotKey();
    }
    if (registered) {
        m_disableKeyText = FormatHotKeyName(key, static_cast<BYTE>(modifiers));
        return;
    }
    MessageBox(AfxLoadString(kv_resources::IDS_HOT_KEY_WARNING), "HotKey assignment warning", MB_OK);
    m_disableKeyText = "F4";
    WriteDefaultHotKey();
}

bool CMainFrame::RegisterSystemHotKey(UINT modifiers, UINT key)
{
    UnregisterSystemHotKey();
    HWND frame = GetSafeHwnd();
    // Under X11 the key is grabbed system-wide; another client's grab is
    // the registration's failure.
    CX11HotKey::Result result = CX11HotKey::Result::NotOffered;
    m_x11HotKey = CX11HotKey::Grab(
        modifiers, key, [frame] { ::PostMessage(frame, WM_HOTKEY, kHotKeyId, 0); }, &result);
    if (result == CX11HotKey::Result::Refused)
        return false;
    if (m_x11HotKey) {
        m_hotKeyRegistered = true;
        return true;
    }
    // Elsewhere an application-wide shortcut of the same key: it acts while
    // a window of the program has the focus, and it is never refused.
    QWidget* widget = GetWidget();
    const int qtKey = VirtualKeyToQtKey(key);
    if (!widget || qtKey == 0)
        return false;
    int sequence = qtKey;
    if (modifiers & kModAlt)
        sequence |= Qt::AltModifier;
    if (modifiers & kModControl)
        sequence |= Qt::ControlModifier;
    if (modifiers & kModShift)
        sequence |= Qt::ShiftModifier;
    auto* shortcut = new QShortcut(QKeySequence(sequence), widget);
    shortcut->setContext(Qt::ApplicationShortcut);
    HWND hwnd = GetSafeHwnd();
    QObject::connect(shortcut, &QShortcut::activated, [hwnd] { ::PostMessage(hwnd, WM_HOTKEY, kHotKeyId, 0); });
    m_hotKeyShortcut = shortcut;
    m_hotKeyRegistered = true;
    return true;
}

void CMainFrame::UnregisterSystemHotKey()
{
    m_x11HotKey.reset();
    delete m_hotKeyShortcut.data();
    m_hotKeyShortcut = nullptr;
    m_hotKeyRegistered = false;
}

void CMainFrame::StartHotKeyRelay()
{
    auto relay = std::make_unique<CHotKeyRelay>();
    std::string reason;
    const std::string folder = CHotKeyRelay::DefaultFolder(&reason);
    if (folder.empty() || !relay->Listen(folder, &reason)) {
        // The program goes on without the relay; the press still acts here.
        // The user sees it beside the key in the status bar: a press here no
        // longer reaches the other instances' drives.
        m_relayWarning = "not relayed to other instances (" + reason + ")";
        std::fprintf(stderr, "Disable hot key %s\n", m_relayWarning.c_str());
        ShowStatusHint();
        return;
    }
    m_relayWarning.clear();
    HWND hwnd = GetSafeHwnd();
    relay->WatchOnEventLoop([hwnd] { ::PostMessage(hwnd, kHotKeyGlobalMessage, 0, 0); });
    m_relay = std::move(relay);
}

void CMainFrame::RelayHotKeyPress()
{
    if (m_relay)
        m_relay->Broadcast();
}

LRESULT CMainFrame::OnHotKey(WPARAM id, LPARAM)
{
    CKavelin300App* app = GetApp();
    // Without a server nothing is asked and nothing acts; a failing status
    // read is reported, and the press is still relayed so that the other
    // instances act on their drives.
    bool connected = false;
    try {
        connected = IsDriveConnected();
    } catch (const std::exception& e) {
        ReportHandlerFault("Disable hot key", e.what());
        connected = false;
    }
    if (connected && m_driveEnabled) {
        if (app && app->IsHotKeyStop()) {
            const int index = m_wndCommandBar.CommandToIndex(32860);
            if (index >= 0 && !m_wndCommandBar.IsButtonEnabled(index))
                SafeCall("Stop Motion", [this] { OnStopMotion(); });
        } else {
            SafeCall("Disable Drive", [this] { OnDisableDrive(); });
        }
    }
    if (id != kRelayedPress)
        RelayHotKeyPress();
    return 1;
}

LRESULT CMainFrame::OnHotKeyGlobal(WPARAM, LPARAM)
{
    OnHotKey(kRelayedPress, 0);
    return 1;
}

void CMainFrame::OnHotKeySettings()
{
    CKavelin300App* app = GetApp();
    if (!app || !app->IsProjectActive()) {
        MessageBox("There is no active project.  Please open an existing project file or connect to a drive.",
                   "No Active Project", MB_OK);
        return;
    }
    RunHotKeyDialog();
}

void CMainFrame::OnConfigureSoftware()
{
    RunHotKeyDialog();
}

void CMainFrame::RunHotKeyDialog()
{
    CInhibitActionDialog dialog(nullptr);
    dialog.SetHotKeyTarget(this, kHotKeyId, m_disableKeyText);
    if (dialog.DoModal() != IDOK)
        return;
    WORD key = 0;
    WORD modifiers = 0;
    dialog.GetHotKey(key, modifiers);
    m_disableKeyText = FormatHotKeyName(key, static_cast<BYTE>(modifiers));
}

// ---------------------------------------------------------------- drive commands

void CMainFrame::OnDisableDrive()
{
    if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to disable the drive.",
                                     "Disable Drive Error"))
        return;
    m_disableAvailable = false;
    m_enableAvailable = true;
    SetDriveButtons(true);
    qvx::com::ThrowIfFailed(Pellix().CommandDisableBridge());
}

void CMainFrame::OnStopMotion()
{
    if (RefuseWithoutExclusiveAccess("You must have exclusive access rights to control the drive.",
                                     "Control Drive Error"))
        return;
    EnableCommandButtons({{32859, false}, {32860, true}});
    m_stopAvailable = false;
    m_motionAvailable = true;
    IPellix& pellix = Pellix();
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.SetParameterValueInt(kAmplifierStop, 1, &error));
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.WriteParameterToDrive(kAmplifierStop, &result));
}
