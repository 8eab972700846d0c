/*
 * Shows a period as formatted text and a mode as a combo selection, both read from the pane's
 * editor. The combo is filled before the first ShowData, because the mode is selected among its
 * entries. A user change is applied to the editor and followed by a fresh read, so the controls
 * show what the editor holds and not simply what was entered.
 */
#include "app/connection/CANModeConfigPane.h"

#include <string>

#include "app/connection/NetworkComErrorReport.h"
#include "app/resources/NetworkResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CCANModeConfigPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_PERIOD_EDIT, &CCANModeConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_PERIOD_EDIT, &CCANModeConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_PERIOD_EDIT, &CCANModeConfigPane::OnPeriodKillFocus)
ON_CBN_SELCHANGE(IDC_MODE_COMBO, &CCANModeConfigPane::OnModeChange)
END_MESSAGE_MAP()

namespace {

constexpr int kModeField = 0;
constexpr int kPeriodField = 1;
// The period is shown as a quantity of this kind: three decimals, trailing
// zeros trimmed.
constexpr int kPeriodQuantityKind = 1;
constexpr int kByText = 2;

}  // namespace

CCANModeConfigPane::CCANModeConfigPane(CWnd* parent) : CQVXEditPane(IDD_CAN_MODE_CONFIG_PANE, parent)
{
    EnsureNetworkResources();
    static const int edits[] = {IDC_PERIOD_EDIT};
    AddNumericEdits(edits, 1);
    static const int others[] = {IDC_MODE_COMBO};
    AddEnableControls(others, 1);
}

int CCANModeConfigPane::GetTemplateId()
{
    return IDD_CAN_MODE_CONFIG_PANE;
}

void CCANModeConfigPane::OnInitPane()
{
    FillEnumCombo(kModeField, IDC_MODE_COMBO, kByText);
    ShowData();
}

void CCANModeConfigPane::ShowData()
{
    ShowPeriod();
    ShowMode();
}

void CCANModeConfigPane::ShowPeriod()
{
    // Without an editor or a value the text stays empty, which clears the box.
    double value = 0.0;
    std::string text;
    if (GetEditor() != nullptr && GetEditor()->GetDouble(kPeriodField, value)) {
        NumberFormatter::Instance().FormatByKind(kPeriodQuantityKind, value, text);
    }
    SetDlgItemText(IDC_PERIOD_EDIT, text);
}

void CCANModeConfigPane::ShowMode()
{
    SelectEnumInCombo(kModeField, IDC_MODE_COMBO);
    auto* combo = GetDlgItemAs<CComboBox>(IDC_MODE_COMBO);
    if (combo == nullptr || combo->GetCurSel() >= 0) {
        return;
    }
    // A code the drive holds that is not offered: shown as "Unknown", which
    // the editor refuses should the user pick it.
    for (int i = 0; i < combo->GetCount(); ++i) {
        // An entry added by an earlier call is reused, so repeated refreshes do not pile up
        // copies. The cast to int turns the pointer-sized item data back into -1.
        if (static_cast<int>(combo->GetItemData(i)) == kUnknownMode) {
            combo->SetCurSel(i);
            return;
        }
    }
    const int index = combo->AddString("Unknown");
    // AddString returns the position the entry got, which in a sorted combo need not be the last.
    combo->SetItemData(index, static_cast<DWORD_PTR>(kUnknownMode));
    combo->SetCurSel(index);
}

void CCANModeConfigPane::OnPeriodKillFocus()
{
    try {
        ApplyDoubleEdit(kPeriodField, IDC_PERIOD_EDIT);
        // Reading back replaces the typed text with the formatted period the editor now holds.
        ShowPeriod();
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}

void CCANModeConfigPane::OnModeChange()
{
    try {
        ApplyComboSelection(kModeField, IDC_MODE_COMBO);
        // A refused choice shows the record's mode again.
        ShowMode();
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}
