/*
 * Lets the user choose what the disable hot key does and which function key it is. The constructor
 * reads the current action and key from the application and the profile, OnInitDialog shows them,
 * and OnOK checks the key, moves the system registration, stores the key and applies the action,
 * in that order. Software mode, decided once in the constructor, selects which of the two button
 * groups is shown and which action index counts.
 */
#include "app/shell/InhibitActionDialog.h"

#include <cstdint>
#include <vector>

#include "app/resources/HotKeyResources.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComError.h"
#include "platform/ui/HotKeyCtrl.h"

using namespace kv_resources;

namespace {

constexpr LONG kSoftwareModeParameter = 0x280036;
constexpr LONG kQuickStopParameter = 0x12000D;
constexpr WORD kFirstKey = 0x71;  // F2
constexpr WORD kLastKey = 0x7A;   // F11

// Answers false without an application or a server, but throws when the server's call fails, so
// both callers catch.
bool IsAvailable(CKavelin300App* app, LONG parameter)
{
    CComPtr<IPellix> pellix;
    if (app)
        app->GetPellix(pellix);
    if (!pellix)
        return false;
    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix->IsAvailable(parameter, &available));
    return available != 0;
}

// The stored key: modifiers in the low 16 bits, the key in the high 16 bits.
bool ReadStoredKey(CKavelin300App* app, WORD& key, WORD& modifiers)
{
    // On false the outputs stay untouched, and the caller's zeros then stand for no key.
    uint32_t word = 0;
    if (!ReadDisableHotKeyValue(app, word))
        return false;
    modifiers = static_cast<WORD>(word & 0xFFFF);
    key = static_cast<WORD>(word >> 16);
    return true;
}

}  // namespace

// The word is written after the size check and not otherwise. The stored bytes 00 00 73 00 give
// 0x00730000, which is F4 without modifiers.
bool ReadDisableHotKeyValue(const CWinApp* app, uint32_t& word)
{
    std::vector<BYTE> data;
    if (!app || !app->GetProfileBinary("Settings", "DisableHotKey", data) || data.size() != 4)
        return false;
    // Each byte is widened to unsigned before the shift, since shifting a byte of 0x80 or more by
    // 24 as a signed int would reach the sign bit.
    word = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return true;
}

void WriteDisableHotKeyValue(CWinApp* app, uint32_t word)
{
    // Splitting by shifts keeps the stored order the same on any host and matches the reading
    // above.
    const BYTE data[4] = {BYTE(word), BYTE(word >> 8), BYTE(word >> 16), BYTE(word >> 24)};
    if (app)
        app->WriteProfileBinary("Settings", "DisableHotKey", data, 4);
}

BEGIN_MESSAGE_MAP(CInhibitActionDialog, CDialog)
END_MESSAGE_MAP()

CInhibitActionDialog::CInhibitActionDialog(CWnd* parent) : CDialog(IDD_HOT_KEY_SETTINGS, parent)
{
    CKavelin300App* app = GetApp();
    try {
        // A failing server call counts as no software mode, so the dialog can still open.
        m_softwareMode = IsAvailable(app, kSoftwareModeParameter);
    } catch (const std::exception&) {
        m_softwareMode = false;
    }
    // Both indices are set whatever the mode. With the stop flag on they point to quick stop (2)
    // and software stop (1), the choices for which ApplyAction sets that flag.
    if (app && app->IsHotKeyStop()) {
        m_commandedAction = 2;
        m_softwareAction = 1;
    } else {
        // The application's option is one higher than the button index: option 1 is index 0
        // (inhibit), option 2 is index 1 (dynamic braking).
        m_commandedAction = app ? app->GetDisableBridgeOption() - 1 : 0;
        m_softwareAction = 0;
    }
    ReadStoredKey(app, m_key, m_modifiers);
}

void CInhibitActionDialog::SetHotKeyTarget(CMainFrame* owner, WORD id, const std::string& keyName)
{
    m_owner = owner;
    m_id = id;
    m_keyName = keyName;
}

void CInhibitActionDialog::GetHotKey(WORD& key, WORD& modifiers) const
{
    key = m_key;
    modifiers = m_modifiers;
}

BOOL CInhibitActionDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CKavelin300App* app = GetApp();
    bool quickStop = false;
    try {
        quickStop = IsAvailable(app, kQuickStopParameter);
    } catch (const std::exception&) {
        quickStop = false;
    }
    // Quick stop can be chosen only if the server says that its parameter is available; the other
    // two choices have no such test.
    if (CWnd* item = GetDlgItem(IDC_COMMANDED_QUICK_STOP))
        item->EnableWindow(quickStop);
    for (int id : {IDC_SOFTWARE_DISABLE, IDC_SOFTWARE_STOP}) {
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(m_softwareMode ? SW_SHOW : SW_HIDE);
    }
    for (int id : {IDC_COMMANDED_INHIBIT, IDC_COMMANDED_DYNAMIC_BRAKE, IDC_COMMANDED_QUICK_STOP}) {
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(m_softwareMode ? SW_HIDE : SW_SHOW);
    }
    SetDlgItemText(IDC_HOT_KEY_LABEL, m_softwareMode ? "Hot Key corresponds to" : "Disable drive corresponds to");
    const int commanded[] = {IDC_COMMANDED_INHIBIT, IDC_COMMANDED_DYNAMIC_BRAKE, IDC_COMMANDED_QUICK_STOP};
    // An index outside 0 to 2 checks no button, and OnOK then reads that as inhibit.
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(commanded[i], i == m_commandedAction ? 1 : 0);
    CheckDlgButton(IDC_SOFTWARE_DISABLE, m_softwareAction == 0 ? 1 : 0);
    CheckDlgButton(IDC_SOFTWARE_STOP, m_softwareAction == 1 ? 1 : 0);
    // Without exclusive access the dialog can be looked at but not confirmed.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(app && app->HasExclusiveAccess());
    if (auto* hotKey = GetDlgItemAs<CHotKeyCtrl>(IDC_HOT_KEY))
        hotKey->SetHotKey(m_key, 0);
    SetDlgItemText(IDC_HOT_KEY_PROMPT, "Type a function key (F2 through F11) to assign a hot key to the selected "
                                       "function. (Currently " +
                                           m_keyName + ")");
    return TRUE;
}

void CInhibitActionDialog::ApplyAction()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    // Software mode stop sets the flag and leaves the bridge option alone, while software disable
    // also resets the option.
    if (m_softwareMode) {
        if (m_softwareAction == 1) {
            app->SetHotKeyStop(1);
        } else {
            app->SelectBridgeDisable();
            app->SetHotKeyStop(0);
        }
        return;
    }
    // Each choice sets the bridge option and the stop flag together, because the constructor reads
    // the flag first and would otherwise show quick stop for another option.
    switch (m_commandedAction) {
    case 1:
        app->SelectBridgeDynamicBraking();
        app->SetHotKeyStop(0);
        break;
    case 2:
        app->SelectBridgeQuickStop();
        app->SetHotKeyStop(1);
        break;
    default:
        app->SelectBridgeDisable();
        app->SetHotKeyStop(0);
        break;
    }
}

void CInhibitActionDialog::RestorePreviousKey()
{
    if (auto* hotKey = GetDlgItemAs<CHotKeyCtrl>(IDC_HOT_KEY))
        hotKey->SetHotKey(m_key, 0);
}

void CInhibitActionDialog::OnOK()
{
    // Both groups are read; the hidden one still has the state from OnInitDialog, and ApplyAction
    // ignores it.
    m_softwareAction = IsDlgButtonChecked(IDC_SOFTWARE_STOP) ? 1 : 0;
    m_commandedAction = IsDlgButtonChecked(IDC_COMMANDED_QUICK_STOP)      ? 2
                        : IsDlgButtonChecked(IDC_COMMANDED_DYNAMIC_BRAKE) ? 1
                                                                          : 0;
    WORD key = 0;
    WORD flags = 0;
    if (auto* hotKey = GetDlgItemAs<CHotKeyCtrl>(IDC_HOT_KEY))
        hotKey->GetHotKey(key, flags);
    // Zero passes as no key. F1 (0x70) and F12 (0x7B) fall outside the range, and any modifier is
    // refused as well.
    if (key != 0 && (key < kFirstKey || key > kLastKey || flags != 0)) {
        MessageBox("Function keys (F2 through F11) are the only keys available for hot key assignment.  "
                   "Please make another selection.",
                   "Invalid Hot Key Assignment Error", MB_OK | MB_ICONERROR);
        RestorePreviousKey();
        return;
    }
    if (m_owner) {
        // An empty key removes the registration and registers nothing.
        m_owner->UnregisterSystemHotKey();
        // When the new key is refused, the old one is registered again with its own modifiers.
        // This works because m_key and m_modifiers are not changed until further down.
        if (key != 0 && !m_owner->RegisterSystemHotKey(0, key)) {
            m_owner->UnregisterSystemHotKey();
            if (m_key != 0)
                m_owner->RegisterSystemHotKey(m_modifiers, m_key);
            MessageBox("Could not register the selected hot key.  Please make another selection.",
                       "Hot Key Registration Error", MB_OK | MB_ICONERROR);
            RestorePreviousKey();
            return;
        }
    }
    m_key = key;
    m_modifiers = 0;
    // The key goes to the high half and the modifiers stay zero: F5 (0x74) is stored as
    // 0x00740000.
    WriteDisableHotKeyValue(GetApp(), uint32_t(key) << 16);
    // The action is sent only now, so that Cancel after a refused key leaves
    // it as it was.
    ApplyAction();
    CDialog::OnOK();
}
