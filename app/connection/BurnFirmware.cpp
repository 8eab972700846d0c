/*
 * Drives the firmware download dialog from opening to closing, apart from the burn itself. The
 * constructor settles the folders and reads the drive's identity; OnInitDialog then builds the
 * list, scans the folders and enables the download. PreTranslateMessage follows the list's keys
 * and clicks to keep the selection current and to recognise the hidden chords. Status text gathers
 * in m_status and is pushed to its box by ShowStatus. On closing, DestroyWindow stores the
 * placement and folder, and OnDestroy resumes or disconnects the drive by its mode. Failed server
 * calls arrive as exceptions, which the constructor and these handlers show.
 */
#include "app/connection/BurnFirmware.h"

#include "app/connection/DialogServerCalls.h"
#include "app/connection/DriveResetDialog.h"

#include "app/connection/FirmwareFileHeader.h"
#include "app/connection/FirmwareNameComparison.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderPickerDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/TreeListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "server/guard/GuardValues.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace kv_firmware;
using namespace kv_resources;
#include "app/connection/BurnFirmwareDetail.h"

using namespace kv_firmware::burn_detail;

BEGIN_MESSAGE_MAP(CBurnFirmware, CDialog)
ON_BN_CLICKED(IDC_FIRMWARE_BROWSE_FOLDER, &CBurnFirmware::OnBrowseFolder)
ON_BN_CLICKED(IDC_FIRMWARE_BROWSE_FILE, &CBurnFirmware::OnBrowseFile)
ON_BN_CLICKED(IDC_FIRMWARE_DOWNLOAD, &CBurnFirmware::OnDownload)
ON_BN_CLICKED(IDC_FIRMWARE_CLOSE_ON_COMPLETION, &CBurnFirmware::OnCloseCheck)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

std::string& CBurnFirmware::LastFirmwareFolder()
{
    // Built on the first call and handed out by reference, so callers change the shared folder by
    // assigning to the result.
    static std::string folder;
    return folder;
}

std::string& CBurnFirmware::DefaultFirmwareFolder()
{
    static std::string folder;
    return folder;
}

std::string CBurnFirmware::HiddenSequence()
{
    // Built when asked for, so that it stands in no table of texts.
    std::string letters;
    // Each number is an offset from 'A': 0 would give 'A' and 1 would give 'B'.
    for (int step : {10, 5, 11})
        letters += static_cast<char>('A' + step);
    return letters;
}

CBurnFirmware::CBurnFirmware(BurnFirmwareServices services, CWnd* pParent)
    : CDialog(IDD_BURN_FIRMWARE, pParent),
      m_services(std::move(services))
{
    // A stored folder replaces the shared one only when it can be read and is not empty. Failing
    // that, the folder of an earlier opening stays, and on a first opening the default folder
    // fills the gap, which is why the default is settled before the last folder.
    CRegKey key;
    if (!m_services.settingsKey.empty() &&
        key.Open(HKEY_LOCAL_MACHINE, m_services.settingsKey.c_str(), KEY_READ) == ERROR_SUCCESS) {
        std::string folder;
        if (key.QueryStringValue(kLastFolderValue, folder) == ERROR_SUCCESS && !folder.empty())
            LastFirmwareFolder() = folder;
    }
    if (DefaultFirmwareFolder().empty())
        DefaultFirmwareFolder() = m_services.startDirectory + kFirmwareSubfolder;
    if (LastFirmwareFolder().empty())
        LastFirmwareFolder() = DefaultFirmwareFolder();

    try {
        ReadDriveIdentity();
    } catch (const std::exception& failure) {
        // The exception is kept inside the constructor so that the object still comes into being
        // and DoModal can test this flag.
        m_constructionFailed = true;
        ShowFailure(failure);
    }
    m_status = "Firmware Burn Status:";
    m_resetOfferPending = true;
}

CBurnFirmware::~CBurnFirmware() = default;

CComPtr<IPellix> CBurnFirmware::Pellix() const
{
    return kv_connection::RequirePellix(m_services.pellix);
}

void CBurnFirmware::Pause(int milliseconds) const
{
    (m_services.clock ? *m_services.clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(milliseconds);
}

LONG CBurnFirmware::ReadDriveInt(IPellix& pellix, LONG code, int pauseMilliseconds) const
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.ReadParameterFromDrive(code, &result));
    Pause(pauseMilliseconds);
    LONG value = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetParameterValueInt(code, &value, &error));
    return value;
}

std::string CBurnFirmware::ReadDriveText(IPellix& pellix, LONG code) const
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.ReadParameterFromDrive(code, &result));
    Pause(kReadPauseMilliseconds);
    CComBSTR text;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetParameterString(code, &text, &error));
    return DriveText(text);
}

void CBurnFirmware::ReadDriveIdentity()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    LONG result = 0;
    PARAMETER_ERRORS error{};

    m_operationalMode = ReadDriveInt(*pellix, kOperationalModeCode, kReadPauseMilliseconds);

    // Below mode 4 neither the serial number nor the firmware name is asked for: the serial number
    // stays empty and the name becomes the placeholder text. The hardware id further down is read
    // in every mode. OnDestroy draws the same line between 3 and 4.
    if (m_operationalMode < 4) {
        m_driveFirmwareName = FirmwareUnavailableText;
    } else {
        m_serialNumber = ReadDriveText(*pellix, kSerialNumberCode);

        LONG available = 0;
        // Asked before reading, so that a drive without this parameter gets the placeholder text
        // instead of a read.
        ThrowIfFailed(pellix->IsAvailable(kFirmwareNameCode, &available));
        if (available) {
            m_driveFirmwareName = ReadDriveText(*pellix, kFirmwareNameCode);
        } else {
            m_driveFirmwareName = FirmwareUnavailableText;
        }
    }

    // One wait on the ticket; without a ticket nothing was queued. Either
    // way the value the server holds is taken.
    ULONG ticket = 0;
    ThrowIfFailed(pellix->ReadParameterVerifiedFromDrive(kHardwareIdCode, &ticket, &result));
    if (ticket != 0) {
        ULONG status = 0;
        ULONG sent = 0;
        ThrowIfFailed(pellix->MessageVerifiedSentStatus(ticket, &status, kHardwareIdWaitMilliseconds, &sent));
    }
    LONG hardwareId = 0;
    ThrowIfFailed(pellix->GetParameterValueInt(kHardwareIdCode, &hardwareId, &error));
    m_hardwareId = hardwareId;
}

void CBurnFirmware::ShowFailure(const std::exception& failure) const
{
    kv_connection::ShowCallFailure(failure);
}

INT_PTR CBurnFirmware::DoModal()
{
    if (m_constructionFailed)
        return IDCANCEL;
    return CDialog::DoModal();
}

void CBurnFirmware::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIRMWARE_STATUS, m_status);
    DDX_Text(pDX, IDC_FIRMWARE_INFORMATION, m_information);
    DDX_Check(pDX, IDC_FIRMWARE_CLOSE_ON_COMPLETION, m_closeOnCompletion);
}

BOOL CBurnFirmware::OnInitDialog()
{
    CDialog::OnInitDialog();
    try {
        EnableDownload(false);
        if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS))
            progress->SetRange32(0, 105);

        // The list box of the template becomes the two-column firmware list.
        CRect rect;
        // The rectangle must be taken before the placeholder is destroyed, and converted because a
        // child window is created in its parent's client coordinates. The new list takes over the
        // same control id.
        if (CWnd* placeholder = GetDlgItem(IDC_FIRMWARE_LIST)) {
            placeholder->GetWindowRect(&rect);
            ScreenToClient(&rect);
            placeholder->DestroyWindow();
        }
        m_list = std::make_unique<CTreeListCtrl>();
        m_list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                           TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                       rect, this, IDC_FIRMWARE_LIST);
        m_list->InsertColumn(0, "Firmware File Name", 0, 150);
        m_list->InsertColumn(1, "Location", 0, 500);
        // The two groups have to exist before the scans, because the files found are listed under
        // them.
        CreateFirmwareGroups();
        LocateCurrentFirmware();

        ScanFirmwareFolder(DefaultFirmwareFolder());
        // Skips a second scan when both names are equal. This compares text only, so one folder
        // spelled in two ways is scanned twice.
        if (LastFirmwareFolder() != DefaultFirmwareFolder())
            ScanFirmwareFolder(LastFirmwareFolder());

        SortFirmwareGroups();
        SelectFirstFirmware(true);
        UpdateSelection(TVGN_CARET);
        // The button was disabled at the start and is enabled only now, with the list filled; an
        // exception on the way here leaves it disabled.
        EnableDownload(true);

        BuildInformationText();
        // Carries the members into the controls, so it has to follow BuildInformationText.
        UpdateData(FALSE);

        PARAMETER_ERRORS error{};
        LONG sequence = 0;
        // Takes the value the server already holds; no read from the drive is queued here.
        qvx::com::ThrowIfFailed(Pellix()->GetParameterValueInt(kStartUpSequenceCode, &sequence, &error));
        m_startUpSequenceControl = sequence;
    } catch (const std::exception& failure) {
        ShowFailure(failure);
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CBurnFirmware::OnCancel()
{
    // There is no abort: while the engine burns or reconfigures, the dialog
    // stays open (Escape and the window's close come here too).
    if (m_burning)
        return;
    CDialog::OnCancel();
}

void CBurnFirmware::BuildInformationText()
{
    std::string version = m_services.programVersion;
    std::replace(version.begin(), version.end(), ',', '.');
    m_information = "Software Version:\t" + version + '\r' + '\n' + "DriveFirmware:\t" + m_driveFirmwareName;
}

void CBurnFirmware::AppendStatusLine(const std::string& text)
{
    if (text.empty()) {
        m_status.clear();
        ShowStatus();
        return;
    }
    AppendLines(text, text.find(':') == std::string::npos);
}

void CBurnFirmware::AppendErrorLine(const std::string& text)
{
    AppendLines(text, false);
}

// The first text of an empty status is taken over whole, neither split nor indented. After that
// each piece starts a new line: "a\r\nb" with indent adds "a" and then "  b". A text ending in a
// line break yields an empty last piece, and so one more line.
void CBurnFirmware::AppendLines(const std::string& text, bool indent)
{
    if (m_status.empty()) {
        m_status = text;
    } else {
        // A carriage return is taken to be followed by a line feed.
        std::vector<std::string> pieces;
        std::size_t start = 0;
        for (;;) {
            const std::size_t cr = text.find('\r', start);
            pieces.push_back(text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
            if (cr == std::string::npos)
                break;
            start = cr + 1;
            if (start < text.size() && text[start] == '\n')
                ++start;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            m_status += "\r\n" + std::string(indent && i + 1 == pieces.size() ? "  " : "") + pieces[i];
    }
    ShowStatus();
}

void CBurnFirmware::ShowStatus()
{
    // Without a window the text simply stays in m_status, so lines may be appended before the
    // dialog opens.
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_FIRMWARE_STATUS, m_status);
    if (auto* box = GetDlgItemAs<CEdit>(IDC_FIRMWARE_STATUS)) {
        // LineScroll takes a distance, not a target line. With 12 lines and 5 visible the top line
        // should be 7; if it is 4 now, the box scrolls by 3. The maximum with 0 covers a text
        // shorter than the box.
        const int first = std::max(0, box->GetLineCount() - kVisibleStatusLines);
        box->LineScroll(first - box->GetFirstVisibleLine());
    }
}

bool CBurnFirmware::StatusEndsWith(const std::string& text) const
{
    // The size test must come first: with a shorter status the unsigned subtraction would wrap
    // round and compare would throw.
    return m_status.size() >= text.size() && m_status.compare(m_status.size() - text.size(), text.size(), text) == 0;
}

void CBurnFirmware::ShowData()
{
    if (!m_hWnd)
        return;
    // OnCloseCheck does not record the user's click, so the box is read here first; otherwise
    // UpdateData would set it back to the old member value. ShowStatus follows because the status
    // text has just been set anew and must be scrolled to its end again.
    m_closeOnCompletion = IsDlgButtonChecked(IDC_FIRMWARE_CLOSE_ON_COMPLETION) ? 1 : 0;
    UpdateData(FALSE);
    ShowStatus();
}

bool CBurnFirmware::IsConnected() const
{
    LONG status = 0;
    qvx::com::ThrowIfFailed(Pellix()->GetConnectionStatus(&status));
    return status != 0;
}

void CBurnFirmware::EnableDownload(bool enable)
{
    if (CWnd* button = GetDlgItem(IDC_FIRMWARE_DOWNLOAD))
        button->EnableWindow(enable ? TRUE : FALSE);
}

// Moves through the hidden sequence one chord at a time. m_sequencePosition counts the chords
// matched so far: with three letters it goes from 0 to 3, and at 3 the last folder is rescanned. A
// wrong chord sets it to -1, and only pressing Ctrl in the list brings it back to 0.
bool CBurnFirmware::TakeChord(int chord)
{
    const std::string sequence = HiddenSequence();
    const int length = static_cast<int>(sequence.size());
    // Gives the control character of a letter, the form in which chords are passed in: 'A' becomes
    // 1 and 'Z' becomes 26.
    auto chordAt = [&](int index) { return sequence[static_cast<std::size_t>(index)] - '@'; };
    if (m_sequencePosition < 0)
        return false;  // broken until Ctrl is pressed again
    if (m_sequencePosition < length && chord == chordAt(m_sequencePosition)) {
        ++m_sequencePosition;
    } else if (m_sequencePosition == length && chord == chordAt(length - 1)) {
        // Armed: the last chord repeats the rescan.
    } else {
        m_sequencePosition = -1;
        return false;
    }
    if (m_sequencePosition == length) {
        // Raised for this one scan only. It is lowered on the failure path too, since a flag left
        // set would make later scans list every file as well.
        m_listEverything = true;
        try {
            ScanFirmwareFolder(LastFirmwareFolder());
        } catch (...) {
            m_listEverything = false;
            throw;
        }
        m_listEverything = false;
        SortFirmwareGroups();
    }
    return false;
}

BOOL CBurnFirmware::PreTranslateMessage(MSG* pMsg)
{
    // Covers messages for other controls as well as those that come before OnInitDialog has
    // created the list.
    if (!m_list || !pMsg || !m_list->GetSafeHwnd() || pMsg->hwnd != m_list->GetSafeHwnd())
        return CDialog::PreTranslateMessage(pMsg);
    try {
        if (pMsg->message == WM_KEYDOWN) {
            switch (pMsg->wParam) {
            case VK_CONTROL:
                m_sequencePosition = 0;
                break;
            // The message has not reached the list yet, so its selected item is still the old one.
            // The direction tells UpdateSelection where the key is about to lead; Left on an item
            // without a parent stays on that item.
            case VK_LEFT:
                UpdateSelection(m_list->GetParentItem(m_list->GetSelectedItem()) ? TVGN_PARENT : TVGN_CARET);
                break;
            case VK_UP:
                UpdateSelection(TVGN_PREVIOUS);
                break;
            case VK_RIGHT: {
                Item selected = m_list->GetSelectedItem();
                // On an expanded group Right goes on to its first child. A collapsed group is only
                // opened by the key, so the selection stays put.
                const bool expandedGroup = selected && !m_list->GetParentItem(selected) &&
                                           (m_list->GetItemState(selected, TVIS_EXPANDED) & TVIS_EXPANDED);
                UpdateSelection(expandedGroup ? TVGN_CHILD : TVGN_CARET);
                break;
            }
            case VK_DOWN:
                UpdateSelection(TVGN_NEXT);
                break;
            default:
                // The key codes of letters equal 'A' to 'Z' whatever the Shift state, and a
                // negative GetKeyState means that the key is down.
                if (pMsg->wParam >= 'A' && pMsg->wParam <= 'Z' && GetKeyState(VK_CONTROL) < 0) {
                    // A held letter key repeats: that is no chord.
                    const bool repeated = (pMsg->lParam & (1 << 30)) != 0;
                    // Bit 30 tells that the key was already down. A repeat is passed as 0, which
                    // matches no letter, as these run from 1 to 26, and so breaks the sequence.
                    if (TakeChord(repeated ? 0 : static_cast<int>(pMsg->wParam - '@')))
                        return TRUE;
                    // Remembered for the WM_CHAR that follows this key-down, so that it is not
                    // mistaken for other typing.
                    m_chordCharacter = static_cast<int>(pMsg->wParam - '@');
                }
                break;
            }
        } else if (pMsg->message == WM_CHAR) {
            // The character of a chord taken at its key-down; any other
            // character breaks the sequence.
            WPARAM typed = pMsg->wParam;
            // Brings the three forms a letter can arrive in to one: 'a' becomes 'A' and then 1,
            // and a control character is already 1 and passes unchanged.
            if (typed >= 'a' && typed <= 'z')
                typed -= 'a' - 'A';
            if (typed >= 'A' && typed <= 'Z')
                typed -= '@';
            if (m_chordCharacter != 0 && static_cast<int>(typed) == m_chordCharacter) {
                m_chordCharacter = 0;
                // With Ctrl still held the character is used up here and does not reach the list.
                if (GetKeyState(VK_CONTROL) < 0)
                    return TRUE;
            } else {
                m_chordCharacter = 0;
                m_sequencePosition = -1;
            }
        } else if (pMsg->message == WM_LBUTTONUP) {
            UpdateSelection(TVGN_CARET);
        }
    } catch (const std::exception& failure) {
        m_listEverything = false;
        ShowFailure(failure);
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CBurnFirmware::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (!bShow || m_placementRestored)
        return;
    // Set before the checks below, so the placement is tried once per dialog object even if there
    // is no usable record.
    m_placementRestored = true;
    CWinApp* app = AfxGetApp();
    std::vector<BYTE> record;
    // The bytes are copied straight into a WINDOWPLACEMENT below, so a record of another size is
    // not used.
    if (!app || !app->GetProfileBinary(kProfileSection, kPlacementEntry, record) ||
        record.size() != sizeof(WINDOWPLACEMENT))
        return;
    WINDOWPLACEMENT placement;
    std::memcpy(&placement, record.data(), sizeof placement);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    const CPoint corner(placement.rcNormalPosition.left, placement.rcNormalPosition.top);
    // QRect::right() is the last column inside, hence the + 1: a desktop of 1920 columns from 0
    // answers 1919. A corner closer to the right or bottom edge than the margin, or beyond it,
    // leaves the dialog where it is.
    if (corner.x >= desktop.right() + 1 - kPlacementMargin || corner.y >= desktop.bottom() + 1 - kPlacementMargin)
        return;
    // Moved in the coordinates the record was written in; the size stays.
    WINDOWPLACEMENT now;
    if (!GetWindowPlacement(&now))
        return;
    now.rcNormalPosition.OffsetRect(corner.x - now.rcNormalPosition.left, corner.y - now.rcNormalPosition.top);
    now.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(&now);
}

BOOL CBurnFirmware::DestroyWindow()
{
    // The placement can be read only while the window exists, so it is stored before the base
    // class destroys it. A call without a window stores nothing.
    if (m_hWnd) {
        WINDOWPLACEMENT placement;
        if (CWinApp* app = AfxGetApp(); app && GetWindowPlacement(&placement))
            app->WriteProfileBinary(kProfileSection, kPlacementEntry, reinterpret_cast<const BYTE*>(&placement),
                                    sizeof placement);
        CRegKey key;
        // Create also opens an existing key, so the first save works without one. If it fails, the
        // folder is just not stored.
        if (!m_services.settingsKey.empty() &&
            key.Create(HKEY_LOCAL_MACHINE, m_services.settingsKey.c_str()) == ERROR_SUCCESS)
            key.SetStringValue(kLastFolderValue, LastFirmwareFolder());
    }
    return CDialog::DestroyWindow();
}

void CBurnFirmware::OnDestroy()
{
    CDialog::OnDestroy();
    try {
        CComPtr<IPellix> pellix = Pellix();
        // Done before the connection is looked at, so the time-out is reset even when the drive is
        // gone.
        qvx::com::ThrowIfFailed(pellix->SetNormalTimeOut());
        if (m_pollTimer) {
            KillTimer(m_pollTimer);
            m_pollTimer = 0;
        }
        if (!IsConnected())
            return;
        LONG result = 0;
        ULONG ticket = 0;
        // The mode is read from the drive again, because a burn since the constructor may have
        // changed it.
        qvx::com::ThrowIfFailed(pellix->ReadParameterVerifiedFromDrive(kOperationalModeCode, &ticket, &result));
        ULONG status = 0;
        ULONG sent = 0;
        qvx::com::ThrowIfFailed(
            pellix->MessageVerifiedSentStatus(ticket, &status, kClosingModeWaitMilliseconds, &sent));
        PARAMETER_ERRORS error{};
        LONG mode = 0;
        qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kOperationalModeCode, &mode, &error));
        m_operationalMode = mode;
        // An operational drive gets its user units initialised before the users of its data
        // resume.
        if (mode > 3) {
            if (m_services.initialiseUserUnits)
                m_services.initialiseUserUnits();
            if (m_services.resumeDriveDataUsers)
                m_services.resumeDriveDataUsers();
        } else {
            // The connection is closed first, so that the status update that follows finds it
            // closed.
            qvx::com::ThrowIfFailed(pellix->Disconnect(&result));
            if (m_services.updateConnectionStatus)
                m_services.updateConnectionStatus();
        }
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}
