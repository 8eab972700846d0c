/*
 * Lets the user pick a drive interface, hosts the matching channel pane and connects, or edits the
 * link of a drive already connected. The selected list item carries the channel kind;
 * ChangeInterface turns it into an editor from the program's table and a new pane, and OnOK does
 * nothing unless both are set. Connect hands the editor's channel to the connector, remembers the
 * interface and lets ApplyAccessLevel try a write on the drive. ApplyConnectedSettings applies
 * changed settings instead and shares that access step. A COM error caught on the way is shown in
 * a message box and leaves the dialog open.
 */
#include "app/connection/ConnectDialog.h"

#include <array>

#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ChannelEditor.h"
#include "app/connection/EthernetChannelPane.h"
#include "app/connection/SerialChannelPane.h"
#include "app/connection/SynqNetChannelPane.h"
#include "app/connection/USBChannelPane.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/controls/WaitDialog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/EthernetChannel.h"
#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectResources.h"
#include "app/resources/ControlResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"

using namespace kv_resources;

namespace {

// The four key releases that add the CAN interface: three letter keys, then
// a modifier key. Kept out of every text the program shows or writes.
constexpr std::array<UINT, 4> kCanKeySequence{'J', 'W', 'Z', VK_CONTROL};

// Position in the key sequence, shared by every connect dialog of the process
// (user-interface thread only).
std::size_t g_keyPosition = 0;

// Borrowed, and null until SetServices installs one, so each use tests it first.
IConnectDialogServices* g_services = nullptr;

// Positions in the access combo box; the same numbers are passed to SetAccessLevel as the
// application's level, so the order of the list must match them.
constexpr int kAccessReadWrite = 0;
constexpr int kAccessReadOnly = 1;

constexpr char kConnectingText[] = "Connecting to drive...";
constexpr char kNotConnectedText[] = "Could not connect to drive";
constexpr char kTestWriteFailedText[] = "Failed test write to the drive.";

// Profile value "Interface" of each channel kind (the server's interface
// numbers), in kind order.
constexpr std::array<int, qvx_host::kChannelKindCount> kInterfaceOfKind{
    RS_232, RS_485, USB, CAN_KVASER, SYNQ_NET, ETHERNET,
};

// Used for the server calls of ApplyAccessLevel and TestWrite, whose errors are caught in OnOK.
void ThrowIfFailed(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace

BEGIN_MESSAGE_MAP(CConnectDialog, CDialog)
ON_CBN_SELCHANGE(IDC_CONNECT_INTERFACE, &CConnectDialog::OnInterfaceChange)
ON_CBN_SELCHANGE(IDC_CONNECT_ACCESS, &CConnectDialog::OnAccessChange)
ON_MESSAGE(WM_CHANNEL_SETTING_CHANGED, &CConnectDialog::OnSettingChanged)
END_MESSAGE_MAP()

CConnectDialog::CConnectDialog(CWnd* parent) : CDialog((EnsureConnectResources(), IDD_CONNECT), parent)
{
    EnsureChannelResources();
    ChannelEditorSlots& editors = ConnectChannelEditors();
    // The slot number is the channel kind; ChangeInterface indexes the same table by kind.
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        auto* editor = dynamic_cast<ChannelEditor*>(editors[static_cast<std::size_t>(slot)].get());
        // The editors outlive the dialog, so one that already has its channel from an earlier
        // dialog keeps it.
        if (editor != nullptr && editor->GetChannel() == nullptr)
            editor->SetChannel(ConnectChannels().Get(slot));
    }
}

CConnectDialog::~CConnectDialog()
{
    // The editor lives on after this dialog and must not keep a pointer to the destroyed pane.
    ClosePane();
}

// The previous pointer is handed back so that a caller can reinstall it later.
IConnectDialogServices* CConnectDialog::SetServices(IConnectDialogServices* services)
{
    IConnectDialogServices* previous = g_services;
    g_services = services;
    return previous;
}

int CConnectDialog::InterfaceOfKind(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(kInterfaceOfKind.size()))
        return -1;
    return kInterfaceOfKind[static_cast<std::size_t>(kind)];
}

// Reverses InterfaceOfKind, except that POWER_LINK also selects the Ethernet kind. A remembered
// POWER_LINK is therefore stored as ETHERNET after the next successful connection.
int CConnectDialog::KindOfInterface(int value)
{
    switch (value) {
    case RS_232:
        return qvx_host::kChannelRS232;
    case RS_485:
        return qvx_host::kChannelRS485;
    case USB:
        return qvx_host::kChannelUSB;
    case CAN_KVASER:
        return qvx_host::kChannelCAN;
    case SYNQ_NET:
        return qvx_host::kChannelSynqNet;
    case ETHERNET:
    case POWER_LINK:
        return qvx_host::kChannelEthernet;
    default:
        return -1;
    }
}

std::string& CConnectDialog::GetSelectedUsbDeviceName()
{
    return LastUsbDeviceText();
}

std::uint32_t CConnectDialog::GetEthernetChannelAddress()
{
    // The cast answers null both for an empty slot and for a channel of another type; either gives
    // address 0.
    const auto* ethernet =
        dynamic_cast<const qvx_host::EthernetChannel*>(ConnectChannels().Get(qvx_host::kChannelEthernet));
    return ethernet != nullptr ? ethernet->GetAddress() : 0;
}

void CConnectDialog::DeleteConnectionTables()
{
    ::DeleteConnectionTables();
}

// ---------------------------------------------------------------- opening

BOOL CConnectDialog::OnInitDialog()
{
    // Taken before the dialog can mark the project itself; OnCancel uses it to decide whether the
    // flag may be cleared.
    m_modifiedAtOpening = g_services != nullptr && g_services->IsProjectModified() ? 1 : 0;
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    m_connector = adapter != nullptr ? adapter->GetDriveConnector() : nullptr;

    CDialog::OnInitDialog();
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CONNECT_INTERFACE);
    // The channel kind travels as item data, so the position AddString chooses for an entry does
    // not matter.
    for (const auto& entry : ConnectInterfaceEntries()) {
        const int item = combo->AddString(entry.text);
        combo->SetItemData(item, static_cast<DWORD_PTR>(entry.value));
    }

    try {
        CWinApp* app = AfxGetApp();
        const int remembered =
            app != nullptr ? static_cast<int>(app->GetProfileInt(ConnectProfileSection, kProfileInterface, -1)) : -1;
        // A missing profile value reads as -1, which matches no interface and ends as RS-232
        // below. CAN is not among the standard entries handled above, so its item has to be added
        // before the loop looks for the kind.
        int kind = KindOfInterface(remembered);
        if (kind == qvx_host::kChannelCAN)
            AddCanItem();
        if (kind < 0)
            kind = qvx_host::kChannelRS232;
        for (int item = 0; item < combo->GetCount(); ++item) {
            if (static_cast<int>(combo->GetItemData(item)) == kind)
                combo->SetCurSel(item);
        }
        // The application's level first: CAN then forces "Read/Write".
        m_accessIndex = ApplicationAccessLevel();
        UpdateData(FALSE);
        // Setting the selection from code sends no CBN_SELCHANGE, so the pane for the initial
        // interface has to be made by this call.
        ChangeInterface();

        if (IsConnected()) {
            combo->EnableWindow(FALSE);
            SetDlgItemText(IDOK, "OK");
            SetWindowText("Connection Settings");
        } else {
            SetWindowText("Connect To Drive");
        }
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error.Description());
    }
    // Repeated because ChangeInterface may have changed m_accessIndex, and reached as well when an
    // error cut the block above short.
    UpdateData(FALSE);
    return TRUE;
}

void CConnectDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_CONNECT_ACCESS, m_accessIndex);
}

// ---------------------------------------------------------------- interface

int CConnectDialog::SelectedKind()
{
    // Answers the kind stored with the selected item, not its list position; -1 when nothing is
    // selected.
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CONNECT_INTERFACE);
    const int item = combo != nullptr ? combo->GetCurSel() : -1;
    return item < 0 ? -1 : static_cast<int>(combo->GetItemData(item));
}

void CConnectDialog::OnInterfaceChange()
{
    try {
        ChangeInterface();
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error.Description());
    }
}

// Unlinks the editor first, and only if it still points to this pane, then destroys the window
// while the pane object is still complete, and frees the object last. Without a pane it does
// nothing, so it may be called repeatedly.
void CConnectDialog::ClosePane()
{
    if (!m_pane)
        return;
    if (m_editor != nullptr && m_editor->GetWindow() == m_pane.get())
        m_editor->SetWindow(nullptr);
    if (m_pane->GetSafeHwnd() != nullptr)
        m_pane->DestroyWindow();
    m_pane.reset();
}

void CConnectDialog::ChangeInterface()
{
    const int kind = SelectedKind();
    if (m_pane) {
        const qvx_host::Channel* shown = m_editor != nullptr ? m_editor->GetChannel() : nullptr;
        // Choosing the interface already shown keeps its pane and whatever was entered there.
        if (shown != nullptr && shown->GetKind() == kind)
            return;
        // ClosePane still needs m_editor to unlink the pane, so the pointer is cleared only
        // afterwards.
        ClosePane();
        m_editor = nullptr;
    }
    CWnd* connect = GetDlgItem(IDOK);
    // Guards the table access below; -1 for no selection ends here with Connect disabled.
    if (kind < 0 || kind >= ConnectChannelSlotCount) {
        m_editor = nullptr;
        connect->EnableWindow(FALSE);
        return;
    }
    m_editor = dynamic_cast<ChannelEditor*>(ConnectChannelEditors()[static_cast<std::size_t>(kind)].get());
    // When Open fails, m_editor stays set although there is no pane, which is why OnOK tests both.
    if (m_editor == nullptr || !m_editor->Open()) {
        connect->EnableWindow(FALSE);
        SetDlgItemText(IDC_CONNECT_SETTINGS_GROUP, "No Ports Found");
        return;
    }
    connect->EnableWindow(TRUE);
    SetDlgItemText(IDC_CONNECT_SETTINGS_GROUP, "Settings");

    // RS-232 and RS-485 share one pane class and template; CAN uses the same class with a template
    // of its own.
    switch (kind) {
    case qvx_host::kChannelRS232:
    case qvx_host::kChannelRS485:
        m_pane = std::make_unique<CSerialChannelPane>(IDD_SERIAL_CHANNEL_PANE, this);
        break;
    case qvx_host::kChannelUSB:
        m_pane = std::make_unique<CUSBChannelPane>(this);
        break;
    case qvx_host::kChannelCAN:
        m_pane = std::make_unique<CSerialChannelPane>(IDD_CAN_CHANNEL_PANE, this);
        break;
    case qvx_host::kChannelSynqNet:
        m_pane = std::make_unique<CSynqNetChannelPane>(this);
        break;
    default:
        m_pane = std::make_unique<CEthernetChannelPane>(this);
        break;
    }
    // Editor and pane are linked both ways, and the read-only flag is set, before CreatePane makes
    // the window.
    m_pane->SetEditor(m_editor);
    m_editor->SetWindow(m_pane.get());
    const bool connected = IsConnected();
    m_pane->SetReadOnly(connected);
    m_pane->CreatePane(this);
    // At a level other than Read/Write even the address and rate, which a read-only pane leaves
    // open, are locked.
    if (connected && ApplicationAccessLevel() != 0)
        m_pane->SetControlsEnabled(false);
    // A placeholder control in the template marks where the pane goes. Its rectangle comes in
    // screen coordinates, while the child pane is moved in the dialog's client coordinates, hence
    // the conversion.
    CWnd* place = GetDlgItem(IDC_CONNECT_CHANNEL_PLACE);
    CRect rect;
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    place->ShowWindow(SW_HIDE);
    m_pane->MoveWindow(rect);
    m_pane->ShowWindow(SW_SHOW);

    // CAN fixes the access at Read/Write. Leaving CAN only enables the list again; the index it
    // set stays until the user picks another.
    if (kind == qvx_host::kChannelCAN)
        ShowAccessIndex(kAccessReadWrite, false);
    else
        GetDlgItem(IDC_CONNECT_ACCESS)->EnableWindow(TRUE);
}

// Sets member and control together, so that an UpdateData in either direction finds them equal.
void CConnectDialog::ShowAccessIndex(int index, bool enabled)
{
    m_accessIndex = index;
    auto* access = GetDlgItemAs<CComboBox>(IDC_CONNECT_ACCESS);
    access->SetCurSel(index);
    access->EnableWindow(enabled ? TRUE : FALSE);
}

void CConnectDialog::AddCanItem()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CONNECT_INTERFACE);
    // Searches the whole list for the exact text, so repeating the key sequence or starting with a
    // remembered CAN interface adds the item just once.
    if (combo->FindStringExact(-1, ConnectCanInterfaceText) >= 0)
        return;
    const int item = combo->AddString(ConnectCanInterfaceText);
    combo->SetItemData(item, static_cast<DWORD_PTR>(qvx_host::kChannelCAN));
}

void CConnectDialog::OnAccessChange()
{
    // The chosen level itself reaches the application only when OK is pressed.
    MarkProjectModified();
}

LRESULT CConnectDialog::OnSettingChanged(WPARAM, LPARAM)
{
    // Without a connection the project is merely marked, since Connect will use the edited channel
    // anyway. With one, the access list is locked at Read/Write and the change is noted for
    // ApplyConnectedSettings.
    MarkProjectModified();
    try {
        if (IsConnected()) {
            ShowAccessIndex(kAccessReadWrite, false);
            // Not cleared again in this dialog, so an OK after a failed Apply tries the write once
            // more.
            m_changedWhileConnected = 1;
        }
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error.Description());
    }
    return 0;
}

// ---------------------------------------------------------------- keys

BOOL CConnectDialog::PreTranslateMessage(MSG* pMsg)
{
    // The key is only observed; it goes on to the base class and the focused control as usual.
    if (pMsg->message == WM_KEYUP)
        AdvanceKeySequence(static_cast<UINT>(pMsg->wParam));
    return CDialog::PreTranslateMessage(pMsg);
}

void CConnectDialog::AdvanceKeySequence(UINT vk)
{
    // Letter keys have the code of their capital letter, so shift state plays no part. Each
    // matching release moves the position on, from 0 to 4 over the whole sequence; any other key
    // sets it back to 0 and is not itself tried as a first key.
    if (vk != kCanKeySequence[g_keyPosition]) {
        g_keyPosition = 0;
        return;
    }
    if (++g_keyPosition < kCanKeySequence.size())
        return;
    g_keyPosition = 0;
    AddCanItem();
}

// ---------------------------------------------------------------- OK

void CConnectDialog::OnOK()
{
    // Without a selected interface there is no channel to connect with.
    if (m_editor == nullptr || !m_pane)
        return;
    // The connection state is asked anew at each OK. If a connection was made but its access test
    // failed, the dialog is still open and the next OK takes the connected path.
    try {
        if (IsConnected())
            ApplyConnectedSettings();
        else
            Connect();
    } catch (const qvx::com::_com_error& error) {
        ReportComError(error.Description());
    }
}

void CConnectDialog::Connect()
{
    UpdateData(TRUE);
    const int newLevel = m_accessIndex;
    // Read before ApplyAccessLevel replaces it, because a failed test write has to restore it.
    const int oldLevel = ApplicationAccessLevel();
    int address = 0;
    m_editor->GetInt(0, address);
    if (g_services != nullptr)
        g_services->SetCaptionBarText(kConnectingText);
    if (m_connector == nullptr)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    m_connector->SetChannel(m_editor->GetChannel());

    bool connected = false;
    {
        // Both objects end with this block, so the wait display is over before a message box or
        // the access test follows.
        std::unique_ptr<CWaitDialog> wait;
        std::unique_ptr<CWaitCursor> cursor;
        if (SelectedKind() == qvx_host::kChannelSynqNet) {
            // The wait dialog's template is registered on first need only.
            if (CResourceTable::Instance().FindDialog(IDD_WAIT) == nullptr)
                RegisterControlResources();
            wait = std::make_unique<CWaitDialog>(this);
            wait->SetMessageId(IDS_WAIT_CONNECTING);
            wait->ShowModeless(this);
        } else {
            cursor = std::make_unique<CWaitCursor>();
        }
        // The channel is applied first, then the address is set, then the connection opened. If
        // applying fails, the short circuit skips Connect.
        const bool applied = m_connector->ApplyChannel();
        m_connector->SetDriveAddress(address);
        connected = applied && m_connector->Connect();
        if (wait)
            wait->DestroyWindow();
    }

    if (!connected) {
        AfxMessageBox(kNotConnectedText, MB_OK | MB_ICONERROR);
        return;
    }
    // Stored before the access test, so the interface is remembered even when the test write then
    // fails.
    RememberConnection();
    if (ApplyAccessLevel(newLevel, oldLevel))
        EndDialog(IDOK);
}

void CConnectDialog::RememberConnection()
{
    const int kind = SelectedKind();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(ConnectProfileSection, kProfileInterface, InterfaceOfKind(kind));
    // Runs before the USB name is read back from the profile, so that the text for the main frame
    // reflects anything Apply stores there.
    m_editor->Apply();
    if (kind == qvx_host::kChannelUSB) {
        CWinApp* app = AfxGetApp();
        LastUsbDeviceText() =
            app != nullptr ? app->GetProfileString(ConnectProfileSection, ProfileKeyUsbDevice, "") : "";
    }
}

void CConnectDialog::ApplyConnectedSettings()
{
    UpdateData(TRUE);
    const int newLevel = m_accessIndex;
    const int oldLevel = ApplicationAccessLevel();
    // Set only by a pane's change message; without one the link settings are left alone and just
    // the access level is looked at.
    if (m_changedWhileConnected != 0) {
        if (!m_editor->Apply()) {
            std::string error;
            m_editor->GetError(error);
            AfxMessageBox(error, MB_OK | MB_ICONERROR);
            IEditingServices* services = GetEditingServices();
            IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
            // After a failed Apply the registered users of the drive data are notified, and the
            // return leaves the dialog open with the access level untouched.
            DriveDataUserList::Instance()->NotifyAll(adapter != nullptr ? adapter->GetParamTransfer() : nullptr);
            return;
        }
        MarkProjectModified();
    }
    // An unchanged level closes the dialog without a test write; going from 1 to 0, for example,
    // runs ApplyAccessLevel first.
    if (newLevel == oldLevel || ApplyAccessLevel(newLevel, oldLevel))
        EndDialog(IDOK);
}

// ---------------------------------------------------------------- access

bool CConnectDialog::ApplyAccessLevel(int newLevel, int oldLevel)
{
    // The new level is already in force during the test write; a failure takes it back below.
    if (g_services != nullptr)
        g_services->SetAccessLevel(newLevel);
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    if (!pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    LONG status = 0;
    PARAMETER_ERRORS result = PARAMETER_OK;
    ThrowIfFailed(pellix->GetParameterValueInt(kDriveStatusCode, &status, &result));
    // The test runs only for Read/Write with a status above 3: status 3 at level 0 passes
    // untested, status 4 at level 0 is tested, status 4 at level 1 passes again.
    if (status <= 3 || newLevel != 0)
        return true;

    const bool can = SelectedKind() == qvx_host::kChannelCAN;
    if (TestWrite(*pellix, can))
        return true;
    // CAN has no read-only fallback, so a failed test disconnects it. Other interfaces stay
    // connected: the old level returns and the list shows Read Only, remaining disabled if it was.
    // The connector is not null here, since Connect and IsConnected have both tested it.
    if (!can && g_services != nullptr)
        g_services->SetAccessLevel(oldLevel);
    AfxMessageBox(kTestWriteFailedText, MB_OK);
    if (can)
        m_connector->Disconnect();
    else
        ShowAccessIndex(kAccessReadOnly, GetDlgItem(IDC_CONNECT_ACCESS)->IsWindowEnabled() != FALSE);
    MarkProjectModified();
    return false;
}

bool CConnectDialog::TestWrite(IPellix& pellix, bool can)
{
    // One verified request: queued, then waited for; true when the drive
    // answered it with success.
    auto verified = [&](bool write, int code) {
        // Success takes three things: the request was queued, it was sent within the wait, and its
        // status is 1. An unqueued request is not waited for and counts as failed.
        ULONG handle = 0;
        LONG queued = 0;
        if (write)
            ThrowIfFailed(pellix.WriteParameterVerifiedToDrive(static_cast<ULONG>(code), &handle, &queued));
        else
            ThrowIfFailed(pellix.ReadParameterVerifiedFromDrive(static_cast<ULONG>(code), &handle, &queued));
        ULONG status = 0;
        ULONG sent = 0;
        if (queued != 0)
            ThrowIfFailed(pellix.MessageVerifiedSentStatus(handle, &status, kTestWriteBudget, &sent));
        return queued != 0 && sent != 0 && status == 1;
    };
    // CAN tests with a parameter of its own, written directly without reading it first.
    if (can)
        return verified(true, kCanTestWriteCode);

    // The drive's own limit is written back: the write waits for the read,
    // so that the image's value (the project's) never reaches the drive.
    // The image keeps the project's value afterwards.
    double taken = 0.0;
    PARAMETER_ERRORS result = PARAMETER_OK;
    ThrowIfFailed(pellix.GetParameterValueDouble(kTestWriteCode, &taken, &result));
    // If the image holds 5 and the drive 8, the read brings 8 into the image, the write sends 8
    // back, and the next line restores 5. A failed read skips the write, and the restore follows
    // in both cases.
    const bool written = verified(false, kTestWriteCode) && verified(true, kTestWriteCode);
    ThrowIfFailed(pellix.SetParameterValueDouble(kTestWriteCode, taken, &result));
    return written;
}

// ---------------------------------------------------------------- cancel

void CConnectDialog::OnCancel()
{
    // A project already modified when the dialog opened keeps its flag; otherwise the marks made
    // here are withdrawn.
    if (m_modifiedAtOpening == 0 && g_services != nullptr)
        g_services->SetProjectModified(false);
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------- helpers

bool CConnectDialog::IsConnected()
{
    // Without a connector the dialog behaves as not connected, and Connect then reports the
    // missing connector.
    return m_connector != nullptr && m_connector->IsConnected();
}

void CConnectDialog::MarkProjectModified()
{
    if (g_services != nullptr)
        g_services->SetProjectModified(true);
}

int CConnectDialog::ApplicationAccessLevel()
{
    // The fallback 0 equals Read/Write.
    return g_services != nullptr ? g_services->GetAccessLevel() : 0;
}

void CConnectDialog::ReportComError(const std::string& description)
{
    AfxMessageBox(description, MB_OK | MB_ICONERROR);
}
