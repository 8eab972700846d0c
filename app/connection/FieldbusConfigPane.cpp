/*
 * Shows a network's name, address and rate and passes edits of the last two to the pane's data
 * editor. OnInitPane fills the fixed texts and the rate list once, Refresh then shows the current
 * values, and the two control handlers apply what the user enters. IsControlEnabled compares the
 * network being configured with the channel in use and locks the pane when they are the same.
 */
#include "app/connection/FieldbusConfigPane.h"

#include <string>

#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ConnectionEditor.h"
#include "app/connection/NetworkComErrorReport.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/Channel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/resources/NetworkResources.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CFieldbusConfigPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_ADDRESS_EDIT, &CFieldbusConfigPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_ADDRESS_EDIT, &CFieldbusConfigPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_ADDRESS_EDIT, &CFieldbusConfigPane::OnAddressKillFocus)
ON_CBN_SELCHANGE(IDC_RATE_COMBO, &CFieldbusConfigPane::OnRateChange)
END_MESSAGE_MAP()

namespace {

constexpr int kKindField = 0;
constexpr int kAddressField = 1;
constexpr int kRateField = 3;
// Networks and channels are numbered separately: RS-485 is 0 as a network but 1 as a channel, CAN
// is 1 as a network and 3 as a channel. The numbers can therefore not be compared directly.
constexpr int kRs485Kind = 0;
constexpr int kCanOpenKind = 1;
constexpr int kRs485Channel = 1;
constexpr int kCanChannel = 3;

}  // namespace

CFieldbusConfigPane::CFieldbusConfigPane(CWnd* parent) : CQVXEditPane(IDD_FIELDBUS_CONFIG_PANE, parent)
{
    EnsureNetworkResources();
    static const int edits[] = {IDC_ADDRESS_EDIT};
    AddNumericEdits(edits, 1);
    static const int others[] = {IDC_RATE_COMBO};
    AddEnableControls(others, 1);
}

int CFieldbusConfigPane::GetTemplateId()
{
    return IDD_FIELDBUS_CONFIG_PANE;
}

void CFieldbusConfigPane::OnInitPane()
{
    if (QVXDataEditor* editor = GetEditor()) {
        std::string name;
        editor->GetFieldLabel(kKindField, name);
        SetDlgItemText(IDC_NETWORK_NAME, name);
        // An RS-485 rate is in baud, not in the template's kbit/s.
        std::string units;
        if (auto* connection = dynamic_cast<ConnectionEditor*>(editor);
            connection != nullptr && connection->GetKind() == kRs485Kind && editor->GetFieldUnits(kRateField, units))
            SetDlgItemText(IDC_RATE_UNITS, units);
    }
    // The list has to be filled before Refresh, which selects the current rate in it.
    FillEnumCombo(kRateField, IDC_RATE_COMBO, 1);
    Refresh();
}

void CFieldbusConfigPane::ShowData()
{
    Refresh();
}

void CFieldbusConfigPane::Refresh()
{
    ShowFieldInt(kAddressField, IDC_ADDRESS_EDIT);
    SelectEnumInCombo(kRateField, IDC_RATE_COMBO);
}

// The control id is ignored, so the whole pane is locked or free together. Whatever keeps the
// question from being answered (no adapter, no connection, no channel, no model, a COM error)
// leaves the controls enabled.
bool CFieldbusConfigPane::IsControlEnabled(int)
{
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    if (adapter == nullptr) {
        return true;
    }
    try {
        qvx_drive::IDriveConnector* connector = adapter->GetDriveConnector();
        if (connector == nullptr || !connector->IsConnected()) {
            return true;
        }
        qvx_host::Channel* channel = connector->GetChannel();
        qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(adapter, 0);
        if (channel == nullptr || model == nullptr) {
            return true;
        }
        const int kind = model->GetNetwork().GetNetwork().GetKind();
        const int link = channel->GetKind();
        // Network 1 over channel 3 gives false, as does network 0 over channel 1. Network 0 over
        // channel 3 gives true: the settings then belong to a network the program is not using.
        return !((kind == kCanOpenKind && link == kCanChannel) || (kind == kRs485Kind && link == kRs485Channel));
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
        return true;
    }
}

void CFieldbusConfigPane::OnAddressKillFocus()
{
    try {
        ApplyIntEdit(kAddressField, IDC_ADDRESS_EDIT);
        // Shows the value again after applying it, so the box agrees with the editor even if the
        // typed text was not taken as it stood. An exception from the first call skips this.
        ShowFieldInt(kAddressField, IDC_ADDRESS_EDIT);
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}

void CFieldbusConfigPane::OnRateChange()
{
    try {
        ApplyComboSelection(kRateField, IDC_RATE_COMBO);
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}
