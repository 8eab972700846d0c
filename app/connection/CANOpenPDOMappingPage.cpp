/*
 * Edits the communication settings of the PDOs on a mapping page, loads presets from a menu and
 * exports the project to a DCF file. Selecting a list row either sets up the move and remove
 * buttons for a mapped object or finds the PDO named in the row and makes it m_shownPdo. The
 * setting handlers write into that PDO and then call AfterEdit, which refills the list, restores
 * the selection and marks the page modified. The two text fields are taken over, clamped into
 * range, when they lose focus.
 */
#include "app/connection/CANOpenPDOMappingPage.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "app/framework/editing/EditingServices.h"
#include "app/resources/PdoMappingResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WaitCursor.h"

namespace {

// One pointer shared by all instances of the page and null until SetDriveClock is called. Nothing
// here deletes it, so whoever sets it must keep the object alive.
qvx_drive::IDriveClock* g_clock = nullptr;

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative arguments other than EOF, so each char goes through
        // unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCANOpenPDOMappingPage, CPDOMappingPage)
ON_BN_CLICKED(CPDOMappingPage::kExportId, &CCANOpenPDOMappingPage::ExportDcf)
ON_BN_CLICKED(CCANOpenPDOMappingPage::kPdoEnabledId, &CCANOpenPDOMappingPage::OnPdoEnabledClicked)
ON_BN_CLICKED(CCANOpenPDOMappingPage::kRtrAllowedId, &CCANOpenPDOMappingPage::OnRtrAllowedClicked)
ON_CBN_SELCHANGE(CCANOpenPDOMappingPage::kTypeId, &CCANOpenPDOMappingPage::OnTransmissionTypeChanged)
ON_EN_KILLFOCUS(CCANOpenPDOMappingPage::kCobIdId, &CCANOpenPDOMappingPage::OnCobIdKillFocus)
ON_EN_KILLFOCUS(CCANOpenPDOMappingPage::kPeriodId, &CCANOpenPDOMappingPage::OnPeriodKillFocus)
END_MESSAGE_MAP()

CCANOpenPDOMappingPage::CCANOpenPDOMappingPage() : CPDOMappingPage(kTemplateId)
{
    kv_resources::RegisterPdoMappingResources();
}

void CCANOpenPDOMappingPage::SetDriveClock(qvx_drive::IDriveClock* clock)
{
    g_clock = clock;
}

qvx_drive::IDriveClock* CCANOpenPDOMappingPage::GetDriveClock()
{
    return g_clock;
}

// Skips leading white space and reads hex digits up to the first other character: " 1a5h" gives 1,
// then 26, then 421, which is 0x1A5. Text without a leading digit gives 0, and "0x1A5" also gives
// 0 because reading stops at the x.
uint32_t CCANOpenPDOMappingPage::ParseHex(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // The 64-bit value is checked after each digit, so it cannot wrap; larger input saturates
        // at the 32-bit maximum.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

// Reads an optional sign and decimal digits after white space, and stops at the first other
// character: "-12x" gives -12, and text without digits gives 0.
int64_t CCANOpenPDOMappingPage::ParseDecimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{1} << 32;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at 2^32 keeps long input from overflowing while it stays large enough for the
        // caller's range check to see it.
        if (value > kLimit) {
            value = kLimit;
            break;
        }
    }
    return negative ? -value : value;
}

void CCANOpenPDOMappingPage::DoDataExchange(CDataExchange* pDX)
{
    CPDOMappingPage::DoDataExchange(pDX);
    // Both members are attached to their controls here, so they must not be used before the first
    // data exchange.
    DDX_Control(pDX, kCapacityId, m_capacityBar);
    DDX_Control(pDX, kTypeId, m_typeCombo);
}

BOOL CCANOpenPDOMappingPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Cleared by each command, control notifications included, so the flag stays true only until
    // the next command after the defaults were loaded.
    m_driveDefaultsChosen = false;
    const UINT id = LOWORD(wParam);
    int mode = -1;
    switch (id) {
    case kDriveDefaults:
        mode = 0;
        break;
    case kProfilePosition:
        mode = 1;
        break;
    case kProfileVelocity:
        mode = 2;
        break;
    case kProfileCurrent:
        mode = 3;
        break;
    case kInterpolatedPosition:
        mode = 7;
        break;
    default:
        break;
    }
    // Commands that are not presets go on to the base class.
    if (mode < 0)
        return CPDOMappingPage::OnCommand(wParam, lParam);
    try {
        LoadPreset(mode);
        // Set after LoadPreset, so a load that throws leaves the flag false.
        m_driveDefaultsChosen = id == kDriveDefaults;
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    return TRUE;
}

void CCANOpenPDOMappingPage::CreatePresetMenu()
{
    // The ids used here are the ones OnCommand translates into preset modes; a new item needs a
    // case there as well.
    m_presetMenu = std::make_unique<CMenu>();
    m_presetMenu->CreatePopupMenu();
    m_presetMenu->AppendMenu(MF_STRING, kDriveDefaults, "Drive Defaults");
    m_presetMenu->AppendMenu(MF_SEPARATOR);
    m_presetMenu->AppendMenu(MF_STRING, kProfilePosition, "Profile Position");
    m_presetMenu->AppendMenu(MF_STRING, kProfileVelocity, "Profile Velocity");
    m_presetMenu->AppendMenu(MF_STRING, kProfileCurrent, "Profile Current");
    m_presetMenu->AppendMenu(MF_SEPARATOR);
    m_presetMenu->AppendMenu(MF_STRING, kInterpolatedPosition, "Interpolated Position");
}

void CCANOpenPDOMappingPage::EnableControls(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CCANOpenPDOMappingPage::Refresh()
{
    m_capacityBar.SetRange32(m_capacityMin, m_capacityMax);
    m_capacityBar.SetStep(1);
    ShowButtonImages();
    // This only disables the button; with exclusive access its state is left as it is.
    if (!HasExclusiveAccess())
        EnableControls({kLoadPresetId}, false);
    CPDOMappingPage::Refresh();
}

void CCANOpenPDOMappingPage::EnablePdoSettings(bool enable)
{
    // Lack of exclusive access overrides the caller, so the settings cannot be enabled without it.
    if (!HasExclusiveAccess())
        enable = false;
    EnableControls({kSettingsGroupId, kPdoEnabledId, kRtrAllowedId, kCobIdLabelId, kCobIdId, kTypeLabelId, kTypeId,
                    kPeriodLabelId, kPeriodId, kPeriodUnitsId},
                   enable);
}

void CCANOpenPDOMappingPage::ShowPdoSettings(CPDO* pdo)
{
    // Stored even when null, since the setting handlers test this pointer before they write.
    m_shownPdo = pdo;
    if (!pdo)
        return;
    if (auto* check = GetDlgItemAs<CButton>(kPdoEnabledId))
        check->SetCheck(pdo->enabled ? BST_CHECKED : BST_UNCHECKED);
    if (auto* check = GetDlgItemAs<CButton>(kRtrAllowedId))
        check->SetCheck(pdo->rtrAllowed ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kCobIdId, pdo->cobIdText);
    const int item = ItemOfType(pdo->transmissionType);
    m_typeCombo.SetCurSel(item);
    // The period is shown only for list item 1 on a page that is not a receive page. Otherwise the
    // box is emptied and its controls are disabled again, after the caller had enabled the whole
    // group.
    if (item == 1 && !IsReceivePage()) {
        SetDlgItemText(kPeriodId, pdo->periodText);
    } else {
        SetDlgItemText(kPeriodId, "");
        EnableControls({kPeriodLabelId, kPeriodId, kPeriodUnitsId}, false);
    }
}

void CCANOpenPDOMappingPage::OnRowSelected()
{
    CPDO::pdo_mapped_object* entry = EntryOfRow(m_selectedRow);
    if (entry) {
        EnablePdoSettings(false);
        CPDO* pdo = m_container ? m_container->GetPdo(entry->pdoIndex) : nullptr;
        if (pdo && pdo->configurable) {
            m_removeButton.EnableWindow(TRUE);
            const std::size_t count = pdo->ObjectCount();
            // An object can move only within its own PDO. With three objects, position 0 can only
            // go down and position 2 only up, since 2 + 1 reaches the count; a single object
            // cannot move.
            const bool first = entry->position == 0;
            const bool last = entry->position + 1 >= count;
            m_moveUpButton.EnableWindow(count >= 2 && !first ? TRUE : FALSE);
            m_moveDownButton.EnableWindow(count >= 2 && !last ? TRUE : FALSE);
            // Only this early return keeps the buttons as set above. Without exclusive access
            // control falls through to the lines that disable all three.
            if (HasExclusiveAccess()) {
                UpdateCapacityBar();
                return;
            }
        }
    } else if (m_selectedRow >= 0 && m_container) {
        // A row without a mapped object is matched to a PDO by its text in the first column. The
        // search ends when GetPdo returns null.
        const std::string text = m_list.GetItemText(m_selectedRow, 0);
        for (uint32_t i = 0; CPDO* pdo = m_container->GetPdo(i); ++i) {
            if (SameTextIgnoringCase(pdo->name, text)) {
                // Must come before ShowPdoSettings, which may disable the period controls again.
                EnablePdoSettings(true);
                ShowPdoSettings(pdo);
                break;
            }
        }
    }
    m_removeButton.EnableWindow(FALSE);
    m_moveUpButton.EnableWindow(FALSE);
    m_moveDownButton.EnableWindow(FALSE);
    UpdateCapacityBar();
}

void CCANOpenPDOMappingPage::UpdateCapacityBar()
{
    // A receive page has no fill level to show here, so its bar is set to the maximum.
    if (IsReceivePage()) {
        m_capacityBar.SetPos(m_capacityMax);
        return;
    }
    CPDO* last = m_container ? m_container->GetPdo(static_cast<uint32_t>(m_container->GetLastPdoIndex())) : nullptr;
    m_capacityBar.SetPos(last ? static_cast<int>(last->usedSize) : 0);
}

void CCANOpenPDOMappingPage::AfterEdit()
{
    // The row is saved before the list is refilled, then selected again together with the top row
    // that the refill returns.
    const int row = m_selectedRow;
    const int topRow = FillAssignmentList();
    SelectAssignmentRow(row, topRow);
    SetModified(true);
}

void CCANOpenPDOMappingPage::OnPdoEnabledClicked()
{
    if (m_shownPdo) {
        if (auto* check = GetDlgItemAs<CButton>(kPdoEnabledId))
            m_shownPdo->enabled = check->GetCheck() == BST_CHECKED;
    }
    AfterEdit();
}

void CCANOpenPDOMappingPage::OnRtrAllowedClicked()
{
    if (m_shownPdo) {
        if (auto* check = GetDlgItemAs<CButton>(kRtrAllowedId))
            m_shownPdo->rtrAllowed = check->GetCheck() == BST_CHECKED;
    }
    AfterEdit();
}

void CCANOpenPDOMappingPage::OnTransmissionTypeChanged()
{
    const int item = m_typeCombo.GetCurSel();
    // A negative index means that nothing is selected, so there is no type to store.
    if (item < 0)
        return;
    const int type = TypeOfItem(item);
    if (m_shownPdo) {
        // Text and code are stored together so that they stay in step.
        m_shownPdo->transmissionTypeText = m_typeCombo.GetLBText(item);
        m_shownPdo->transmissionType = type;
    }
    if (type != SyncCyclic) {
        SetDlgItemText(kPeriodId, "");
        EnableControls({kPeriodLabelId, kPeriodId, kPeriodUnitsId}, false);
    } else {
        // Choosing another type empties only the box and not periodText, so returning to the
        // cyclic type brings the earlier period back.
        if (m_shownPdo)
            SetDlgItemText(kPeriodId, m_shownPdo->periodText);
        EnableControls({kPeriodLabelId, kPeriodId, kPeriodUnitsId}, true);
    }
    AfterEdit();
}

void CCANOpenPDOMappingPage::ReportAndRefocus(int editId, const char* text, const char* caption)
{
    // The modal box takes the focus, so the edit gets it back only after the box is closed. Equal
    // start and end in SetSel put the caret behind the text without selecting it.
    MessageBox(text, caption, MB_OK | MB_ICONWARNING);
    if (auto* edit = GetDlgItemAs<CEdit>(editId)) {
        edit->SetFocus();
        const int end = edit->GetWindowTextLength();
        edit->SetSel(end, end);
    }
}

void CCANOpenPDOMappingPage::OnCobIdKillFocus()
{
    // Text without hex digits parses to 0 and is handled like any other number outside the limits.
    // Accepted input is rewritten in upper case, so "1a5" becomes "1A5".
    uint32_t value = ParseHex(GetDlgItemText(kCobIdId));
    bool adjusted = false;
    if (value < kLowestCobId) {
        value = kLowestCobId;
        adjusted = true;
    } else if (value > kHighestCobId) {
        value = kHighestCobId;
        adjusted = true;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    SetDlgItemText(kCobIdId, text);
    if (m_shownPdo)
        m_shownPdo->cobIdText = text;
    // The box and the PDO already hold the corrected value when the message appears, so leaving
    // the field again unchanged does not repeat the warning.
    if (adjusted)
        ReportAndRefocus(kCobIdId, "Please enter a COB-ID in the range of 181 to 57F.", "Invalid COB-ID");
    AfterEdit();
}

void CCANOpenPDOMappingPage::OnPeriodKillFocus()
{
    // With the limits the message names, 200 becomes 112 and an empty box, parsed as 0, becomes 1.
    int64_t value = ParseDecimal(GetDlgItemText(kPeriodId));
    bool adjusted = false;
    if (value < kLowestPeriod) {
        value = kLowestPeriod;
        adjusted = true;
    } else if (value > kHighestPeriod) {
        value = kHighestPeriod;
        adjusted = true;
    }
    char text[16];
    // The cast to int comes after the clamping, as ParseDecimal can return values beyond the range
    // of int.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SetDlgItemText(kPeriodId, text);
    if (m_shownPdo)
        m_shownPdo->periodText = text;
    if (adjusted)
        ReportAndRefocus(kPeriodId, "Please enter a period value in the range of 1 to 112 sync pulses.",
                         "Invalid Period Value");
    AfterEdit();
}

void CCANOpenPDOMappingPage::ExportDcf()
{
    CFileDialog dialog(FALSE, "dcf", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Device Configuration File (*.dcf)|*.dcf||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // Repaints what the dialog covered before the save blocks the message loop.
    UpdateWindow();
    CWaitCursor wait;
    try {
        CComPtr<IPellix> pellix = Pellix();
        // A missing object is raised as a COM error, so it is reported by the same handler as a
        // failed save.
        if (!pellix)
            qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
        // Owns the string passed to SaveProject and frees it on leaving the block, also when an
        // error is thrown.
        CComBSTR path(dialog.GetPathName());
        qvx::com::ThrowIfFailed(pellix->SaveProject(path.m_str, 1), IID_IPellix);
    } catch (const _com_error& error) {
        ReportComError(error);
    }
}
