/*
 * Shows two integer fields of the pane's editor in edit boxes and writes a box back when it loses
 * focus. Each kill-focus handler applies its own box and then reads the field again, so the box
 * ends up with the value the editor holds. Gaining focus and typing go to handlers inherited from
 * the base pane.
 */
#include "app/connection/CANConfigPane.h"

#include "app/connection/NetworkComErrorReport.h"
#include "app/resources/NetworkResources.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CCANConfigPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_GUARD_TIME_EDIT, &CCANConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_GUARD_TIME_EDIT, &CCANConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_GUARD_TIME_EDIT, &CCANConfigPane::OnGuardTimeKillFocus)
ON_EN_SETFOCUS(IDC_LIFETIME_EDIT, &CCANConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_LIFETIME_EDIT, &CCANConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_LIFETIME_EDIT, &CCANConfigPane::OnLifetimeFactorKillFocus)
END_MESSAGE_MAP()

namespace {

// Field numbers in the editor shared with the mode pane, which uses 0 and 1.
constexpr int kGuardTimeField = 2;
constexpr int kLifetimeFactorField = 3;

}  // namespace

CCANConfigPane::CCANConfigPane(CWnd* parent) : CQVXEditPane(IDD_CAN_CONFIG_PANE, parent)
{
    EnsureNetworkResources();
    static const int edits[] = {IDC_GUARD_TIME_EDIT, IDC_LIFETIME_EDIT};
    AddNumericEdits(edits, 2);
}

int CCANConfigPane::GetTemplateId()
{
    return IDD_CAN_CONFIG_PANE;
}

void CCANConfigPane::OnInitPane()
{
    ShowData();
}

void CCANConfigPane::ShowData()
{
    ShowFieldInt(kGuardTimeField, IDC_GUARD_TIME_EDIT);
    ShowFieldInt(kLifetimeFactorField, IDC_LIFETIME_EDIT);
}

void CCANConfigPane::OnGuardTimeKillFocus()
{
    // COM errors are reported here so that they do not escape from the message handler.
    try {
        ApplyIntEdit(kGuardTimeField, IDC_GUARD_TIME_EDIT);
        ShowFieldInt(kGuardTimeField, IDC_GUARD_TIME_EDIT);
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}

void CCANConfigPane::OnLifetimeFactorKillFocus()
{
    try {
        ApplyIntEdit(kLifetimeFactorField, IDC_LIFETIME_EDIT);
        ShowFieldInt(kLifetimeFactorField, IDC_LIFETIME_EDIT);
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}
