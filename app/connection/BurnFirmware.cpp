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

namespace {

constexpr LONG kOperationalModeCode = 0x200000;
constexpr LONG kSerialNumberCode = 0x230003;
constexpr LONG kHardwareIdCode = 0x230000;
constexpr LONG kFirmwareNameCode = 0x250018;
constexpr LONG kFirmwareTypeCode = 0x2C0009;
constexpr LONG kHardwareTypeCode = 0x2C000B;
constexpr LONG kStartUpSequenceCode = 0x2A0000;
// The pause between queueing a read and taking the value from the server.
constexpr int kReadPauseMilliseconds = 200;
// The medium ticket wait of the program: the drive answers the hardware id
// well within it, or the cached value is taken.
constexpr ULONG kHardwareIdWaitMilliseconds = 2000;
// How long the operational mode may take to arrive when the dialog closes.
constexpr ULONG kClosingModeWaitMilliseconds = 5000;
constexpr UINT_PTR kPollTimerId = 20;
constexpr UINT kFirstPollPeriod = 100;
constexpr UINT kBurnPollPeriod = 50;
constexpr LONG kAccessControlCode = 0x450000;
// The access-control word as a verified request.
constexpr LONG kAccessControlRequest = 0x20450000;
// The operational-mode view that prepares the reboot, and the operational-mode
// block as a verified write.
constexpr LONG kRebootViewCode = static_cast<LONG>(0x80030000);
constexpr ULONG kRebootRequest = 0x40200000;
// The reboot's budget: 100 polls 50 ms apart, as one wait.
constexpr ULONG kRebootWaitMilliseconds = 100 * 50;
constexpr int kSynqNetReconnectPause = 3500;
constexpr int kRebootPause = 5000;
constexpr int kEthernetModePause = 2000;
constexpr int kResumePause = 3000;
constexpr int kFinishedPosition = 105;
constexpr int kVisibleStatusLines = 5;
constexpr char kCompletedText[] = "Updating firmware completed.";
constexpr char kRateText[] = "Drive communication rate is";
constexpr int kPlacementMargin = 25;

constexpr char kProfileSection[] = "Firmware Download";
constexpr char kPlacementEntry[] = "WP";
constexpr char kLastFolderValue[] = "LastFirmwarePath";
constexpr char kFirmwareSubfolder[] = "/My Firmware Files";
constexpr char kFileFilter[] = "Release Files (*.kff)|*.kff|Firmware Files (*.dff)|*.dff||";

constexpr char kAlreadyListed[] = " Firmware file is already in the list.";
constexpr char kUnknownFormat[] = "Unknown Firmware file format.";
constexpr char kCannotEvaluate[] = "Kavelin is unable to evaluate the Firmware.";

using kv_connection::DriveText;

// The access-control value of the program's full access level.
LONG FullAccessValue()
{
    return static_cast<LONG>(qvx::guard::kAccessLevelValues[0].control);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return Lowered(a) == Lowered(b);
}

// Whether the path's last component has the extension, in any case.
bool HasExtension(const std::string& path, const char* extension)
{
    const std::string name = Lowered(FileNameOf(path));
    const std::string wanted = extension;
    return name.size() > wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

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
    for (int step : {10, 5, 11})
        letters += static_cast<char>('A' + step);
    return letters;
}

CBurnFirmware::CBurnFirmware(BurnFirmwareServices services, CWnd* pParent)
    : CDialog(IDD_BURN_FIRMWARE, pParent),
      m_services(std::move(services))
{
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

    if (m_operationalMode < 4) {
        m_driveFirmwareName = FirmwareUnavailableText;
    } else {
        m_serialNumber = ReadDriveText(*pellix, kSerialNumberCode);

        LONG available = 0;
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
        CreateFirmwareGroups();
        LocateCurrentFirmware();

        ScanFirmwareFolder(DefaultFirmwareFolder());
        if (LastFirmwareFolder() != DefaultFirmwareFolder())
            ScanFirmwareFolder(LastFirmwareFolder());

        SortFirmwareGroups();
        SelectFirstFirmware(true);
        UpdateSelection(TVGN_CARET);
        EnableDownload(true);

        BuildInformationText();
        UpdateData(FALSE);

        PARAMETER_ERRORS error{};
        LONG sequence = 0;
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
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_FIRMWARE_STATUS, m_status);
    if (auto* box = GetDlgItemAs<CEdit>(IDC_FIRMWARE_STATUS)) {
        const int first = std::max(0, box->GetLineCount() - kVisibleStatusLines);
        box->LineScroll(first - box->GetFirstVisibleLine());
    }
}

bool CBurnFirmware::StatusEndsWith(const std::string& text) const
{
    return m_status.size() >= text.size() && m_status.compare(m_status.size() - text.size(), text.size(), text) == 0;
}

void CBurnFirmware::ShowData()
{
    if (!m_hWnd)
        return;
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

bool CBurnFirmware::IsFirmwareFileCompatible(const std::string& path) const
{
    CComPtr<IPellix> pellix = Pellix();
    PARAMETER_ERRORS error{};
    LONG hardwareType = 0;
    LONG firmwareType = 0;
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kHardwareTypeCode, &hardwareType, &error));
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kFirmwareTypeCode, &firmwareType, &error));
    FirmwareDriveIdentity drive{m_driveFirmwareName, static_cast<int>(hardwareType), static_cast<int>(firmwareType),
                                m_services.engineeringMode, m_listEverything};
    return kv_firmware::IsFirmwareFileCompatible(path, drive);
}

// ---- the list ----

void CBurnFirmware::CreateFirmwareGroups()
{
    m_recommended = m_list->InsertItem(FirmwareRecommendedText);
    m_otherCompatible = m_list->InsertItem(FirmwareOtherCompatibleText);
}

CBurnFirmware::Item CBurnFirmware::FindChildByName(Item group, const std::string& name) const
{
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        if (m_list->GetItemText(child, 0) == name)
            return child;
    }
    return nullptr;
}

CBurnFirmware::Item CBurnFirmware::FindChildByPath(Item group, const std::string& path) const
{
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        if (EqualIgnoringCase(m_list->GetItemText(child, 1), path))
            return child;
    }
    return nullptr;
}

CBurnFirmware::Item CBurnFirmware::InsertSorted(Item group, const std::string& name, const std::string& path)
{
    Item item = m_list->InsertItem(name, group, TVI_SORT);
    m_list->SetItemText(item, 1, path);
    return item;
}

CBurnFirmware::Item CBurnFirmware::Append(Item group, const std::string& name, const std::string& path)
{
    Item item = m_list->InsertItem(name, group, TVI_LAST);
    m_list->SetItemText(item, 1, path);
    return item;
}

void CBurnFirmware::MoveToOtherCompatible(Item item)
{
    const std::string name = m_list->GetItemText(item, 0);
    const std::string path = m_list->GetItemText(item, 1);
    m_list->DeleteItem(item);
    InsertSorted(m_otherCompatible, name, path);
}

void CBurnFirmware::SelectFirstFirmware(bool expand)
{
    if (expand) {
        m_list->Expand(m_recommended, TVE_EXPAND);
        m_list->Expand(m_otherCompatible, TVE_EXPAND);
    }
    Item first = m_list->GetChildItem(m_recommended);
    if (!first)
        first = m_list->GetChildItem(m_otherCompatible);
    if (first)
        ShowAndSelect(first);
}

int CBurnFirmware::CountChildren(Item group) const
{
    int count = 0;
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child))
        ++count;
    return count;
}

bool CBurnFirmware::IsSameRelease(const std::string& a, const std::string& b) const
{
    auto release = [](const std::string& name) {
        const std::size_t dash = name.find('-');
        return dash == std::string::npos ? std::string() : name.substr(dash + 1, 7);
    };
    return release(a) == release(b);
}

int CBurnFirmware::CompareWithLastRecommended(const std::string& name) const
{
    Item last = nullptr;
    for (Item child = m_list->GetChildItem(m_recommended); child; child = m_list->GetNextSiblingItem(child))
        last = child;
    if (!last)
        return 1;
    int order = 0;
    if (CompareFirmwareNames(name, m_list->GetItemText(last, 0), order, true) == 0)
        return 0;
    return order;
}

void CBurnFirmware::ShowAndSelect(Item item)
{
    m_list->EnsureVisible(item);
    m_list->SelectItem(item);
}

void CBurnFirmware::ReportAlreadyListed(const std::string& path, bool quiet)
{
    if (!quiet)
        AppendStatusLine(path + kAlreadyListed);
}

void CBurnFirmware::LocateCurrentFirmware()
{
    const std::string& name = m_driveFirmwareName;
    if (IsPlaceholderName(name) || name.find(".kff") == std::string::npos || !m_currentFirmwarePath.empty())
        return;
    Item found = FindChildByName(m_recommended, name);
    if (!found)
        found = FindChildByName(m_otherCompatible, name);
    if (found) {
        m_currentFirmwarePath = m_list->GetItemText(found, 1);
        return;
    }
    Item group = CompareWithLastRecommended(name) < 0 ? m_otherCompatible : m_recommended;
    InsertSorted(group, name, FirmwareNotFoundText);
    m_currentFirmwarePath = FirmwareNotFoundText;
}

void CBurnFirmware::SortGroup(Item group, bool ascending)
{
    // Taken out and put back in order; the selection follows its entry.
    const Item selected = m_list->GetSelectedItem();
    std::pair<std::string, std::string> selectedEntry;
    bool selectionMoves = false;
    std::vector<std::pair<std::string, std::string>> entries;
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        entries.emplace_back(m_list->GetItemText(child, 0), m_list->GetItemText(child, 1));
        if (child == selected) {
            selectedEntry = entries.back();
            selectionMoves = true;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [ascending](const auto& a, const auto& b) {
        const int order = Lowered(a.first).compare(Lowered(b.first));
        return ascending ? order < 0 : order > 0;
    });
    while (Item child = m_list->GetChildItem(group))
        m_list->DeleteItem(child);
    for (const auto& [name, path] : entries) {
        Item item = Append(group, name, path);
        if (selectionMoves && name == selectedEntry.first && path == selectedEntry.second) {
            m_list->SelectItem(item);
            selectionMoves = false;
        }
    }
}

void CBurnFirmware::SortFirmwareGroups()
{
    std::string newest = OldestReleaseName;
    for (Item child = m_list->GetChildItem(m_recommended); child; child = m_list->GetNextSiblingItem(child))
        newest = CompareVersionStrings(m_list->GetItemText(child, 0), newest);

    for (Item child = m_list->GetChildItem(m_recommended); child;) {
        Item next = m_list->GetNextSiblingItem(child);
        if (!IsSameRelease(m_list->GetItemText(child, 0), newest))
            MoveToOtherCompatible(child);
        child = next;
    }
    for (Item child = m_list->GetChildItem(m_recommended); child;) {
        Item next = m_list->GetNextSiblingItem(child);
        const std::string name = m_list->GetItemText(child, 0);
        int order = 0;
        CompareFirmwareNames(name, m_driveFirmwareName, order, true,
                             [this](const std::string& n) { return CompareWithLastRecommended(n); });
        if (order < 0 || CompareWithProgramVersion(name, true, m_services.programVersion) < 0)
            MoveToOtherCompatible(child);
        child = next;
    }
    SortGroup(m_otherCompatible, false);
}

int CBurnFirmware::ClassifyListText(const std::string& text) const
{
    if (text.empty() || text == FirmwareRecommendedText || text == FirmwareOtherCompatibleText)
        return -1;
    if (IsPlaceholderName(text))
        return 1;
    return 0;
}

void CBurnFirmware::UpdateSelection(unsigned direction)
{
    Item current = m_list->GetSelectedItem();
    Item target = current;
    if (current && direction != TVGN_CARET) {
        switch (direction) {
        case TVGN_PARENT:
            target = m_list->GetParentItem(current);
            break;
        case TVGN_CHILD:
            target = m_list->GetChildItem(current);
            break;
        case TVGN_PREVIOUS: {  // previous visible entry
            Item previous = m_list->GetPrevSiblingItem(current);
            if (previous) {
                Item lastChild = nullptr;
                if (m_list->GetItemState(previous, TVIS_EXPANDED) & TVIS_EXPANDED)
                    for (Item c = m_list->GetChildItem(previous); c; c = m_list->GetNextSiblingItem(c))
                        lastChild = c;
                target = lastChild ? lastChild : previous;
            } else {
                target = m_list->GetParentItem(current);
            }
            break;
        }
        case TVGN_NEXT: {  // next visible entry
            Item child = (m_list->GetItemState(current, TVIS_EXPANDED) & TVIS_EXPANDED) ? m_list->GetChildItem(current)
                                                                                        : nullptr;
            if (child) {
                target = child;
            } else if (Item next = m_list->GetNextSiblingItem(current)) {
                target = next;
            } else if (Item parent = m_list->GetParentItem(current)) {
                target = m_list->GetNextSiblingItem(parent);
            } else {
                target = nullptr;
            }
            break;
        }
        default:
            break;
        }
        if (!target)
            target = current;
    }
    const bool isGroup = !target || !m_list->GetParentItem(target);
    if (!isGroup && m_list->GetItemText(target, 1) != FirmwareNotFoundText) {
        m_selectedName = m_list->GetItemText(target, 0);
        m_selectedPath = m_list->GetItemText(target, 1);
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && cancel->IsWindowEnabled())
            EnableDownload(IsConnected());
    } else {
        m_selectedName.clear();
        m_selectedPath.clear();
        EnableDownload(false);
    }
}

// ---- files ----

int CBurnFirmware::AddFirmwareFile(const std::string& path, bool asSegmentFile, bool quiet)
{
    auto error = [&](const std::string& text) {
        if (!quiet)
            AppendErrorLine(text);
    };
    auto status = [&](const std::string& text) {
        if (!quiet)
            AppendStatusLine(text);
    };

    const int kind = ReadFirmwareHeaderKind(path);
    if (kind == FirmwareFileUnreadable) {
        error("Unable to open firmware file.");
        return -1;
    }
    if (kind == FirmwareFileUnknown) {
        error(kUnknownFormat);
        return -1;
    }
    if (kind == FirmwareSegmentFile) {
        if (!asSegmentFile)
            return 1;
        if (Item listed = FindChildByPath(m_otherCompatible, path)) {
            ShowAndSelect(listed);
            ReportAlreadyListed(path, quiet);
            return 0;
        }
        ShowAndSelect(Append(m_otherCompatible, FirmwareUnavailableText, path));
        return 2;
    }

    std::vector<int> ids;
    if (ReadHardwareRequirements(path, ids, 8) != FirmwareHeaderFile) {
        error(kUnknownFormat);
        return -1;
    }
    if (std::find(ids.begin(), ids.end(), m_hardwareId) == ids.end() || !IsFirmwareFileCompatible(path)) {
        status("This Firmware is not compatible with the Drive.");
        return 2;
    }

    std::string name;
    const int lineKind = ReadFirmwareHeaderLine(path, 1, name);
    if (lineKind != FirmwareHeaderFile)
        return lineKind;

    if (CompareWithProgramVersion(name, false, m_services.programVersion) > 0 && name != m_driveFirmwareName) {
        status(path + " file is newer than Kavelin.");
        return 0;
    }
    if (EqualIgnoringCase(name, m_driveFirmwareName) &&
        (m_currentFirmwarePath.empty() || m_currentFirmwarePath == FirmwareNotFoundText)) {
        m_currentFirmwarePath = path;
        m_upgradePath = path;
    }

    if (name.find(".kff") != std::string::npos) {
        int order = 0;
        if (CompareFirmwareNames(name, m_driveFirmwareName, order, true,
                                 [this](const std::string& n) { return CompareWithLastRecommended(n); }) == 0) {
            error(kCannotEvaluate);
            return -1;
        }
        if (order < 0) {
            Item listed = FindChildByName(m_otherCompatible, name);
            if (!listed) {
                InsertSorted(m_otherCompatible, name, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else {
                ShowAndSelect(InsertSorted(m_otherCompatible, name, path));
            }
        } else if (order == 0) {
            Item group = m_recommended;
            Item listed = FindChildByName(m_recommended, name);
            if (!listed) {
                group = m_otherCompatible;
                listed = FindChildByName(m_otherCompatible, name);
            }
            if (!listed) {
                InsertSorted(m_recommended, name, path);
            } else if (m_list->GetItemText(listed, 1) == FirmwareNotFoundText) {
                m_list->SetItemText(listed, 1, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else if (group == m_recommended) {
                InsertSorted(m_recommended, name, path);
            } else {
                m_list->SetItemText(listed, 1, path);
            }
        } else {
            Item listed = FindChildByName(m_recommended, name);
            if (!listed) {
                Append(m_recommended, name, path);
            } else if (m_list->GetItemText(listed, 1) == FirmwareNotFoundText) {
                m_list->SetItemText(listed, 1, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else {
                InsertSorted(m_recommended, name, path);
            }
            if (Item first = m_list->GetChildItem(m_recommended))
                ShowAndSelect(first);
        }
        return 2;
    }

    if (name.find(',') != std::string::npos) {
        if (Item listed = FindChildByPath(m_otherCompatible, path)) {
            ShowAndSelect(listed);
            ReportAlreadyListed(path, quiet);
            return 0;
        }
        ShowAndSelect(Append(m_otherCompatible, name, path));
        return 2;
    }
    if (m_hardwareId < 0)
        error(kUnknownFormat);
    return 2;
}

int CBurnFirmware::ScanFirmwareFolder(const std::string& folder, bool quiet)
{
    std::vector<std::string> files;
    std::error_code failure;
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        std::error_code kindFailure;
        if (it->is_regular_file(kindFailure))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());

    const std::string driveName = Lowered(m_driveFirmwareName);
    int count = 0;
    for (const std::string& path : files) {
        const std::string name = Lowered(FileNameOf(path));
        const bool crosswise = (name.find("pvc") != std::string::npos && driveName.find("pvs") != std::string::npos) ||
                               (name.find("pvs") != std::string::npos && driveName.find("pvc") != std::string::npos);
        if (crosswise && !m_services.engineeringMode)
            continue;
        const int result = AddFirmwareFile(path, false, quiet);
        if (result == 1 || result == 2)
            ++count;
    }
    SortGroup(m_recommended, true);
    if (count != 0)
        EnableDownload(IsConnected());
    return count;
}

// ---- handlers ----

void CBurnFirmware::OnBrowseFolder()
{
    try {
        CFolderPickerDialog picker(LastFirmwareFolder().c_str(), 0, this);
        if (picker.DoModal() != IDOK)
            return;
        const std::string chosen = picker.GetFolderPath();
        m_list->DeleteAllItems();
        if (m_currentFirmwarePath == FirmwareNotFoundText)
            m_currentFirmwarePath.clear();
        CreateFirmwareGroups();
        if (chosen != DefaultFirmwareFolder())
            ScanFirmwareFolder(DefaultFirmwareFolder());
        const int count = ScanFirmwareFolder(chosen);
        if (count == 0) {
            AfxMessageBox("No 'Compatible' files found.", MB_OK);
            return;
        }
        LastFirmwareFolder() = chosen;
        if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
            progress->SetPos(0);
            progress->SetStep(1);
        }
        LocateCurrentFirmware();
        SortFirmwareGroups();
        SelectFirstFirmware(false);
        UpdateSelection(TVGN_CARET);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}

void CBurnFirmware::OnBrowseFile()
{
    try {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
        dialog.m_request.initialDir = LastFirmwareFolder();
        if (dialog.DoModal() == IDOK) {
            const std::string path = dialog.GetPathName();
            const int result = AddFirmwareFile(path, HasExtension(path, ".dff"), false);
            if (result == 1 || result == 2) {
                LastFirmwareFolder() = FolderOf(path);
                if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
                    progress->SetPos(0);
                    progress->SetStep(1);
                }
                EnableDownload(IsConnected());
                LocateCurrentFirmware();
                SortFirmwareGroups();
            }
        }
        UpdateSelection(TVGN_CARET);
        UpdateData(FALSE);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}

void CBurnFirmware::OnDownload()
{
    using qvx::com::ThrowIfFailed;
    try {
        if (PrepareBurnFiles() < 1)
            return;
        if (!IsConnected()) {
            AfxMessageBox("Must be connected to a drive to update firmware.", MB_OK | MB_ICONWARNING);
            return;
        }
        const int kind = ReadFirmwareHeaderKind(m_upgradePath);
        if (kind == FirmwareHeaderFile) {
            m_reconfigureFlags = 1;
        } else if (kind == FirmwareSegmentFile) {
            std::string line;
            ReadFirmwareHeaderLine(m_upgradePath, 0, line);
            if (!m_services.engineeringMode)
                m_reconfigureFlags =
                    line.find("BOOTLOADER") == std::string::npos && line.find("DOWNGRADE") == std::string::npos ? 1 : 0;
        } else {
            AppendErrorLine(kind == FirmwareFileUnreadable ? "Unable to open firmware file." : kUnknownFormat);
            return;
        }

        CComPtr<IPellix> pellix = Pellix();
        LONG result = 0;
        PARAMETER_ERRORS error{};
        // A failed read leaves the drive taken as not operational.
        m_operationalMode = 0;
        m_driveOperational = false;
        m_operationalMode = ReadDriveInt(*pellix, kOperationalModeCode, kReadPauseMilliseconds);
        m_driveOperational = m_operationalMode > 3;
        if (m_driveOperational) {
            m_startUpSequenceControl = ReadDriveInt(*pellix, kStartUpSequenceCode, kReadPauseMilliseconds);
            m_reconfigureFlags |= 2;
        }

        // The paths go to the server as they were given: file names are
        // case-sensitive here.
        std::string upgrade = m_upgradePath;
        if (m_services.engineeringMode)
            upgrade += " /Qmx";

        PELLIX_COMMUNICATION_INTERFACES link{};
        PELLIX_INTERFACE_ERRORS linkError{};
        ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
        if (m_driveOperational &&
            (link == RS_232 || link == SYNQ_NET || link == ETHERNET || link == RS_485 || link == USB)) {
            ThrowIfFailed(pellix->SetParameterValueInt(kAccessControlCode, FullAccessValue(), &error));
            ThrowIfFailed(pellix->WriteParameterToDrive(kAccessControlRequest, &result));
        }

        m_resetOfferPending = true;
        m_reconfigurationPhase = false;
        m_connectionLossShown = false;
        m_pollFailureShown = false;

        BURN_FIRMWARE_CODES burnError{};
        PELLIX_INTERFACE_ERRORS burnResult{};
        const HRESULT burned =
            pellix->BurnFirmwareFile(CComBSTR(std::string_view(upgrade)), CComBSTR(std::string_view(m_downgradePath)),
                                     0, &burnError, &burnResult);
        if (SUCCEEDED(burned) && burnError == ERRORS_NO_ERROR) {
            if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS))
                progress->SetStep(1);
            AppendStatusLine("");
            EnterBurning();
            if (m_services.setCaptionBarText)
                m_services.setCaptionBarText("Burning firmware...");
        }
        StartPollTimer(kFirstPollPeriod);
        ThrowIfFailed(burned);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}

void CBurnFirmware::EnterBurning()
{
    m_burning = true;
    if (CWnd* check = GetDlgItem(IDC_FIRMWARE_CLOSE_ON_COMPLETION))
        check->SetFocus();
    for (int id : {IDC_FIRMWARE_LIST, IDC_FIRMWARE_BROWSE_FOLDER, IDC_FIRMWARE_BROWSE_FILE, IDCANCEL})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    SetDlgItemText(IDCANCEL, "Close");
    m_hasBurned = true;
    ShowData();
    if (m_services.suspendDriveDataUsers)
        m_services.suspendDriveDataUsers();
    if (m_services.releaseDriveObjects)
        m_services.releaseDriveObjects();
}

void CBurnFirmware::EnableFileControls(bool enable)
{
    for (int id : {IDC_FIRMWARE_LIST, IDC_FIRMWARE_BROWSE_FOLDER, IDC_FIRMWARE_BROWSE_FILE})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable ? TRUE : FALSE);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->EnableWindow(TRUE);
}

void CBurnFirmware::StartPollTimer(UINT period)
{
    if (m_pollTimer == 0)
        m_pollTimer = SetTimer(kPollTimerId, period);
}

void CBurnFirmware::KillPollTimer()
{
    if (m_pollTimer != 0)
        KillTimer(m_pollTimer);
    m_pollTimer = 0;
}

void CBurnFirmware::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPollTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    KillPollTimer();
    bool goOn = false;
    try {
        goOn = PollBurn();
    } catch (const std::exception& failure) {
        // A failed call must not end the polling: the controls stay disabled
        // until the engine reports its end.
        if (!m_pollFailureShown) {
            m_pollFailureShown = true;
            ShowFailure(failure);
        }
        goOn = m_burning;
    }
    if (goOn)
        StartPollTimer(kBurnPollPeriod);
}

bool CBurnFirmware::PollBurn()
{
    CComPtr<IPellix> pellix = Pellix();
    LONG code = 0;
    CComBSTR message;
    LONG progress = 0;
    qvx::com::ThrowIfFailed(pellix->GetFirmwareBurnProgress(&code, &message, &progress));
    m_currentText = DriveText(message);

    const bool connected = IsConnected();
    if (!connected && !(m_reconfigureFlags & 1) && !m_connectionLossShown) {
        // Once per burn: the poll goes on behind the box.
        m_connectionLossShown = true;
        EnableDownload(false);
        AfxMessageBox("Communication Error during burning.", MB_OK | MB_ICONWARNING);
    }

    auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS);
    bool goOn = false;
    if (code == ERRORS_NO_ERROR) {
        const bool completedText = m_currentText.find(kCompletedText) != std::string::npos;
        const bool reconfigured = m_reconfigurationPhase && bar && bar->GetPos() == kFinishedPosition &&
                                  m_currentText.find(kRateText) != std::string::npos;
        if (completedText || reconfigured) {
            FinishBurn(m_currentText);
        } else {
            if (bar) {
                if (progress >= 1 && progress <= 99)
                    bar->SetPos(progress);
                else if (progress == 0)
                    bar->StepIt();
                else
                    bar->SetPos(kFinishedPosition);
            }
            goOn = true;
        }
    } else if (code == ERRORS_MISSING_CURRENT_FIRMWARE_FILE) {
        m_burning = false;
        m_currentFirmwarePath.clear();
        AppendStatusLine("");
        AppendStatusLine("The Downgrade file selected is " + m_upgradePath);
        AfxMessageBox("Unable to locate the current Firmware(" + m_driveFirmwareName +
                          ") on the drive.\n\n\tPlease "
                          "locate the file.",
                      MB_OK);
        EnableFileControls(IsConnected());
        ShowData();
    } else {
        m_burning = false;
        if (bar)
            bar->SetStep(11);
        AppendStatusLine(m_currentText);
        EnableFileControls(IsConnected());
        m_upgradePath.clear();
        m_downgradePath.clear();
        ShowData();
    }
    if (!StatusEndsWith(m_currentText))
        AppendStatusLine(m_currentText);
    return goOn;
}

void CBurnFirmware::FinishBurn(const std::string& text)
{
    std::string current = text;
    if (!m_reconfigurationPhase && FinishBurnStep() == 0) {
        // The server is still at work: its end comes with a later poll.
        m_currentText.clear();
        return;
    }
    m_burning = false;
    auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS);
    const bool rate = current.find(kRateText) != std::string::npos;
    m_closeOnCompletion = IsDlgButtonChecked(IDC_FIRMWARE_CLOSE_ON_COMPLETION) ? 1 : 0;
    if (m_closeOnCompletion) {
        if (rate) {
            AppendStatusLine(current);
            AppendStatusLine(kCompletedText);
        } else if (!StatusEndsWith(current)) {
            AppendStatusLine(current);
        }
        if (bar)
            bar->SetPos(kFinishedPosition);
        ShowData();
        m_currentText.clear();
        CDialog::OnCancel();
        return;
    }

    CComPtr<IPellix> pellix = Pellix();
    if (rate) {
        AppendStatusLine(current);
        m_currentText = kCompletedText;
        if (m_services.setCaptionBarText)
            m_services.setCaptionBarText(m_currentText);
    }
    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix->IsAvailable(kFirmwareNameCode, &available));
    if (available) {
        CComBSTR name;
        PARAMETER_ERRORS error{};
        qvx::com::ThrowIfFailed(pellix->GetParameterString(kFirmwareNameCode, &name, &error));
        m_driveFirmwareName = DriveText(name);
    } else {
        m_driveFirmwareName = "Unavailable";
    }
    BuildInformationText();
    if (bar) {
        bar->SetStep(11);
        bar->SetPos(kFinishedPosition);
    }
    EnableFileControls(IsConnected());
    if (!m_downgradePath.empty()) {
        m_currentFirmwarePath = m_downgradePath;
        m_upgradePath = m_downgradePath;
    } else {
        m_currentFirmwarePath = m_upgradePath;
    }
    m_downgradePath.clear();
    ShowData();
    Pause(kResumePause);
    if (IsConnected()) {
        if (m_services.resumeDriveDataUsers)
            m_services.resumeDriveDataUsers();
    } else if (m_services.updateConnectionStatus) {
        m_services.updateConnectionStatus();
    }
}

int CBurnFirmware::FinishBurnStep()
{
    using qvx::com::ThrowIfFailed;
    if (!m_hasBurned || !IsConnected() || m_status == "Validating firmware file")
        return 1;
    CComPtr<IPellix> pellix = Pellix();
    if ((m_operationalMode < 0 || m_operationalMode > 3) && m_resetOfferPending && !(m_startUpSequenceControl & 1)) {
        m_resetOfferPending = false;
        CDriveResetDialog question;
        const INT_PTR answer = question.DoModal();
        Invalidate();
        if (answer != IDOK) {
            AppendStatusLine("");
            AppendStatusLine("Reconfiguring drive:");
            if (RebootAndReconnect() && RestoreSetupAfterReboot()) {
                AppendStatusLine("  Storing the drive parameters.");
                ThrowIfFailed(pellix->StoreDriveParameter());
                CComBSTR rate;
                ThrowIfFailed(pellix->GetBaudRate(&rate));
                AppendStatusLine(std::string(kRateText) + " " + DriveText(rate) + " bits/s.");
            }
            return 1;
        }
    }

    m_reconfigureFlags = 1 + (m_driveOperational ? 2 : 0);
    BURN_FIRMWARE_CODES burnError{};
    PELLIX_INTERFACE_ERRORS burnResult{};
    const HRESULT started = pellix->BurnFirmwareFile(CComBSTR(std::string_view()), CComBSTR(std::string_view()),
                                                     m_reconfigureFlags, &burnError, &burnResult);
    if (SUCCEEDED(started) && burnError == ERRORS_NO_ERROR) {
        m_reconfigurationPhase = true;
        if (auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
            bar->SetPos(10);
            bar->SetStep(1);
        }
        AppendStatusLine("");
        EnterBurning();
    }
    StartPollTimer(kFirstPollPeriod);
    ThrowIfFailed(started);
    return 0;
}

int CBurnFirmware::RebootAndReconnect()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    AppendStatusLine("  Rebooting the drive.");
    PARAMETER_ERRORS error{};
    LONG result = 0;
    ThrowIfFailed(pellix->SetParameterValueInt(kRebootViewCode, 0, &error));
    // The verified write hands out the ticket whose end says the reboot
    // request went out.
    ULONG ticket = 0;
    ThrowIfFailed(pellix->WriteParameterVerifiedToDrive(kRebootRequest, &ticket, &result));
    ULONG sent = 0;
    if (ticket != 0) {
        ULONG status = 0;
        ThrowIfFailed(pellix->MessageVerifiedSentStatus(ticket, &status, kRebootWaitMilliseconds, &sent));
    }
    if (!sent) {
        AfxMessageBox("No response to reboot command.", MB_OK | MB_ICONWARNING);
        ThrowIfFailed(pellix->PurgeRxQueue());
        return 0;
    }

    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
    if (link != SYNQ_NET) {
        Pause(kRebootPause);
        return 1;
    }
    Pause(kSynqNetReconnectPause);
    ThrowIfFailed(pellix->Disconnect(&result));
    PELLIX_INTERFACE_ERRORS opened{};
    ThrowIfFailed(pellix->InitComPort(&opened));
    Pause(kSynqNetReconnectPause);
    ThrowIfFailed(pellix->AttemptToConnect());
    bool same = IsConnected();
    if (same && m_driveOperational)
        same = ReadDriveText(*pellix, kSerialNumberCode) == m_serialNumber;
    if (!same) {
        AfxMessageBox("Unable to reconnect to amplifier.", MB_OK | MB_ICONWARNING);
        ThrowIfFailed(pellix->PurgeRxQueue());
        ThrowIfFailed(pellix->Disconnect(&result));
        return 0;
    }
    return 1;
}

int CBurnFirmware::RestoreSetupAfterReboot()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    ThrowIfFailed(pellix->GetDriveCommunicationInterface(&link, &linkError));
    LONG result = 0;
    PARAMETER_ERRORS error{};
    const LONG mode =
        ReadDriveInt(*pellix, kOperationalModeCode, link == ETHERNET ? kEthernetModePause : kReadPauseMilliseconds);
    if (mode <= 3) {
        AppendErrorLine("Unexpected operational mode after rebooting drive.");
        AppendErrorLine("Could not save current project to drive.");
        return 0;
    }
    if (link != CAN_KVASER && link != POWER_LINK) {
        ThrowIfFailed(pellix->SetParameterValueInt(kAccessControlCode, FullAccessValue(), &error));
        ThrowIfFailed(pellix->WriteParameterToDrive(kAccessControlCode, &result));
    }
    AppendStatusLine("  Writing the project to the drive.");
    ThrowIfFailed(pellix->SetParameterValueInt(kStartUpSequenceCode, m_startUpSequenceControl, &error));
    ThrowIfFailed(pellix->WriteParameterToDrive(kStartUpSequenceCode, &result));
    LONG written = 0;
    ThrowIfFailed(pellix->WriteProjectToDrive(&written));
    if (written == 1)
        return 1;
    if (written == 8) {
        AfxMessageBox("User units could not be converted. User units have been assigned default values", MB_OK);
        return 1;
    }
    AppendErrorLine("Could not write project to drive.");
    return 0;
}

int CBurnFirmware::PrepareBurnFiles()
{
    if (ClassifyListText(m_selectedName) == -1) {
        AfxMessageBox("Please select a file", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // With a downgrade file chosen, the next choice is the drive's current
    // firmware file, the upgrade path.
    const bool choosingCurrent = !m_downgradePath.empty() && m_downgradeState == 1;
    if (m_downgradePath.empty())
        m_downgradePath = m_selectedPath;
    else
        m_upgradePath = m_selectedPath;

    auto plainDownload = [this] {
        m_downgradeState = 0;
        m_upgradePath = m_downgradePath;
        m_downgradePath.clear();
    };

    int result = 0;
    const int kind = ReadFirmwareHeaderKind(m_downgradePath);
    if (kind == FirmwareSegmentFile) {
        plainDownload();
        m_closeOnCompletion = 0;
        if (m_hWnd)
            if (auto* check = GetDlgItemAs<CButton>(IDC_FIRMWARE_CLOSE_ON_COMPLETION))
                check->SetCheck(0);
        result = 1;
    } else if (kind == FirmwareHeaderFile && choosingCurrent) {
        result = 1;
    } else if (kind == FirmwareHeaderFile) {
        const bool drivePlaceholder = ClassifyListText(m_driveFirmwareName) == 1;
        const bool selectedPlaceholder = ClassifyListText(m_selectedName) == 1;
        if (drivePlaceholder && selectedPlaceholder) {
            if (m_downgradeState == 0) {
                m_upgradePath = m_downgradePath;
                m_downgradePath.clear();
            }
            result = 2;
        } else if (drivePlaceholder) {
            plainDownload();
            result = 1;
        } else if (selectedPlaceholder) {
            m_upgradePath = m_currentFirmwarePath;
            m_downgradeState = 1;
            result = 1;
        } else {
            int order = 0;
            if (CompareFirmwareNames(m_selectedName, m_driveFirmwareName, order, false) == 0) {
                AppendStatusLine(kCannotEvaluate);
                return -1;
            }
            if (order >= 0) {
                plainDownload();
            } else {
                m_upgradePath = m_currentFirmwarePath;
                m_downgradeState = 1;
            }
            result = 1;
        }
    } else {
        return kind;
    }

    if (m_downgradeState == 1) {
        if (m_upgradePath.empty() || m_upgradePath == FirmwareNotFoundText) {
            plainDownload();
            return 1;
        }
        if (EqualIgnoringCase(m_downgradePath, m_upgradePath)) {
            AppendStatusLine("");
            AppendStatusLine("The Downgrade file selected is " + m_downgradePath);
            AfxMessageBox("The current selection matches the Downgrade Firmware previously selected.\n\n\tPlease "
                          "re-select for the 'Current' firmware file.",
                          MB_OK);
            return -1;
        }
        if (m_upgradePath.empty() || m_downgradePath.empty()) {
            AppendErrorLine(m_upgradePath.empty() ? "There is an error with the firmware file."
                                                  : "There is an error with the current firmware file.");
            return -1;
        }
    }
    return result;
}

bool CBurnFirmware::TakeChord(int chord)
{
    const std::string sequence = HiddenSequence();
    const int length = static_cast<int>(sequence.size());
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
    if (!m_list || !pMsg || !m_list->GetSafeHwnd() || pMsg->hwnd != m_list->GetSafeHwnd())
        return CDialog::PreTranslateMessage(pMsg);
    try {
        if (pMsg->message == WM_KEYDOWN) {
            switch (pMsg->wParam) {
            case VK_CONTROL:
                m_sequencePosition = 0;
                break;
            case VK_LEFT:
                UpdateSelection(m_list->GetParentItem(m_list->GetSelectedItem()) ? TVGN_PARENT : TVGN_CARET);
                break;
            case VK_UP:
                UpdateSelection(TVGN_PREVIOUS);
                break;
            case VK_RIGHT: {
                Item selected = m_list->GetSelectedItem();
                const bool expandedGroup = selected && !m_list->GetParentItem(selected) &&
                                           (m_list->GetItemState(selected, TVIS_EXPANDED) & TVIS_EXPANDED);
                UpdateSelection(expandedGroup ? TVGN_CHILD : TVGN_CARET);
                break;
            }
            case VK_DOWN:
                UpdateSelection(TVGN_NEXT);
                break;
            default:
                if (pMsg->wParam >= 'A' && pMsg->wParam <= 'Z' && GetKeyState(VK_CONTROL) < 0) {
                    // A held letter key repeats: that is no chord.
                    const bool repeated = (pMsg->lParam & (1 << 30)) != 0;
                    if (TakeChord(repeated ? 0 : static_cast<int>(pMsg->wParam - '@')))
                        return TRUE;
                    m_chordCharacter = static_cast<int>(pMsg->wParam - '@');
                }
                break;
            }
        } else if (pMsg->message == WM_CHAR) {
            // The character of a chord taken at its key-down; any other
            // character breaks the sequence.
            WPARAM typed = pMsg->wParam;
            if (typed >= 'a' && typed <= 'z')
                typed -= 'a' - 'A';
            if (typed >= 'A' && typed <= 'Z')
                typed -= '@';
            if (m_chordCharacter != 0 && static_cast<int>(typed) == m_chordCharacter) {
                m_chordCharacter = 0;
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
    m_placementRestored = true;
    CWinApp* app = AfxGetApp();
    std::vector<BYTE> record;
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
    if (m_hWnd) {
        WINDOWPLACEMENT placement;
        if (CWinApp* app = AfxGetApp(); app && GetWindowPlacement(&placement))
            app->WriteProfileBinary(kProfileSection, kPlacementEntry, reinterpret_cast<const BYTE*>(&placement),
                                    sizeof placement);
        CRegKey key;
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
        qvx::com::ThrowIfFailed(pellix->SetNormalTimeOut());
        if (m_pollTimer) {
            KillTimer(m_pollTimer);
            m_pollTimer = 0;
        }
        if (!IsConnected())
            return;
        LONG result = 0;
        ULONG ticket = 0;
        qvx::com::ThrowIfFailed(pellix->ReadParameterVerifiedFromDrive(kOperationalModeCode, &ticket, &result));
        ULONG status = 0;
        ULONG sent = 0;
        qvx::com::ThrowIfFailed(
            pellix->MessageVerifiedSentStatus(ticket, &status, kClosingModeWaitMilliseconds, &sent));
        PARAMETER_ERRORS error{};
        LONG mode = 0;
        qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kOperationalModeCode, &mode, &error));
        m_operationalMode = mode;
        if (mode > 3) {
            if (m_services.initialiseUserUnits)
                m_services.initialiseUserUnits();
            if (m_services.resumeDriveDataUsers)
                m_services.resumeDriveDataUsers();
        } else {
            qvx::com::ThrowIfFailed(pellix->Disconnect(&result));
            if (m_services.updateConnectionStatus)
                m_services.updateConnectionStatus();
        }
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}
