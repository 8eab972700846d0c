#include "app/connection/BurnFirmware.h"

#include "app/connection/FirmwareFileHeader.h"
#include "app/connection/FirmwareNameComparison.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderPickerDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/TreeListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"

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
constexpr int kPlacementMargin = 25;

constexpr char kProfileSection[] = "Firmware Download";
constexpr char kPlacementEntry[] = "WP";
constexpr char kLastFolderValue[] = "LastFirmwarePath";
constexpr char kFirmwareSubfolder[] = "/My Firmware Files";
constexpr char kFileFilter[] = "Release Files (*.kff)|*.kff|Firmware Files (*.dff)|*.dff||";

constexpr char kAlreadyListed[] = " Firmware file is already in the list.";
constexpr char kUnknownFormat[] = "Unknown Firmware file format.";
constexpr char kCannotEvaluate[] = "Kavelin is unable to evaluate the Firmware.";

std::string BstrText(BSTR text)
{
    if (!text)
        return {};
    return qvx::com::utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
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
    CComPtr<IPellix> pellix = m_services.pellix ? m_services.pellix() : CComPtr<IPellix>();
    if (!pellix)
        _com_issue_error(E_POINTER);
    return pellix;
}

void CBurnFirmware::Pause(int milliseconds) const
{
    (m_services.clock ? *m_services.clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(milliseconds);
}

void CBurnFirmware::ReadDriveIdentity()
{
    using qvx::com::ThrowIfFailed;
    CComPtr<IPellix> pellix = Pellix();
    LONG result = 0;
    PARAMETER_ERRORS error{};

    ThrowIfFailed(pellix->ReadParameterFromDrive(kOperationalModeCode, &result));
    Pause(kReadPauseMilliseconds);
    LONG mode = 0;
    ThrowIfFailed(pellix->GetParameterValueInt(kOperationalModeCode, &mode, &error));
    m_operationalMode = mode;

    if (m_operationalMode < 4) {
        m_driveFirmwareName = FirmwareUnavailableText;
    } else {
        ThrowIfFailed(pellix->ReadParameterFromDrive(kSerialNumberCode, &result));
        Pause(kReadPauseMilliseconds);
        BSTR text = nullptr;
        ThrowIfFailed(pellix->GetParameterString(kSerialNumberCode, &text, &error));
        m_serialNumber = BstrText(text);
        SysFreeString(text);

        LONG available = 0;
        ThrowIfFailed(pellix->IsAvailable(kFirmwareNameCode, &available));
        if (available) {
            ThrowIfFailed(pellix->ReadParameterFromDrive(kFirmwareNameCode, &result));
            Pause(kReadPauseMilliseconds);
            text = nullptr;
            ThrowIfFailed(pellix->GetParameterString(kFirmwareNameCode, &text, &error));
            m_driveFirmwareName = BstrText(text);
            SysFreeString(text);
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
    if (const auto* com = dynamic_cast<const _com_error*>(&failure))
        AfxMessageBox(com->Description(), MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(failure.what(), MB_OK | MB_ICONERROR);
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

        std::string version = m_services.programVersion;
        std::replace(version.begin(), version.end(), ',', '.');
        m_information = "Software Version:\t" + version + '\r' + '\n' + "DriveFirmware:\t" + m_driveFirmwareName;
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
    CDialog::OnCancel();
}

void CBurnFirmware::AppendStatusLine(const std::string& text)
{
    m_status += "\r\n" + text;
    if (m_hWnd)
        SetDlgItemText(IDC_FIRMWARE_STATUS, m_status);
}

void CBurnFirmware::AppendErrorLine(const std::string& text)
{
    AppendStatusLine(text);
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
    // Starting the burn and following it are not built yet: the choice is
    // prepared and the dialog says so.
    try {
        if (PrepareBurnFiles() < 1)
            return;
        AppendStatusLine("Firmware download: not built.");
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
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
