/*
 * Builds the network settings view from panes chosen by the drive's network and manages their
 * pending edits. The first update creates a fieldbus or IP pane, then for CAN protocols a mode
 * pane, and for kind 1 a further pane that shares the mode pane's editor. Applying is left to the
 * base view, with COM errors caught here, and closing reverts the two transfers the editors work
 * on.
 */
#include "app/connection/NetworkConfigView.h"

#include <memory>
#include <string>

#include "app/connection/CANConfigPane.h"
#include "app/connection/CANModeConfigPane.h"
#include "app/connection/CANProtocolEditor.h"
#include "app/connection/ConnectionEditor.h"
#include "app/connection/FieldbusConfigPane.h"
#include "app/connection/IPConfigPane.h"
#include "app/connection/NetworkComErrorReport.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/NetworkResources.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CNetworkConfigView)

namespace {

constexpr UINT kHelpArticle = 781;
constexpr UINT kHelpGroup = 726;
constexpr int kCanOpenKind = 1;

}  // namespace

// The comma expression loads the resources before the base class receives the template id; a call
// in the constructor body would run after the base is built.
CNetworkConfigView::CNetworkConfigView() : CQVXSetupView((EnsureNetworkResources(), IDD_NETWORK_CONFIG_VIEW), 0) {}

void CNetworkConfigView::InitView()
{
    SetHelpContext(kHelpArticle, kHelpGroup);
}

// A COM error stops the creation of further panes, but those already placed stay and the view is
// still refreshed.
void CNetworkConfigView::OnInitialUpdate()
{
    CQVXSetupView::OnInitialUpdate();
    try {
        CreatePanes();
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
    Refresh();
}

// Takes over the pane in either case: on success the view owns it, on failure it is already
// deleted and the caller must not touch it again.
bool CNetworkConfigView::PlacePane(CQVXEditPane* pane, int placeholderId, CWnd* after)
{
    if (!pane->CreatePane(this)) {
        delete pane;
        return false;
    }
    AddOwnedChildPane(pane);
    if (CWnd* place = GetDlgItem(placeholderId)) {
        CRect rect;
        // The placeholder's rectangle comes in screen coordinates, but a child window is moved in
        // its parent's client coordinates.
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    // The window order is also the tab order, so the panes are walked through in the order of
    // their creation.
    if (after != nullptr) {
        pane->SetWindowPos(after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    pane->ShowWindow(SW_SHOW);
    return true;
}

void CNetworkConfigView::CreatePanes()
{
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    if (adapter == nullptr || manager == nullptr) {
        // Without a server there is no drive model to edit.
        return;
    }

    // Held by a unique_ptr until a pane adopts it, so an exception from Open or a label query does
    // not leak the editor.
    auto connection = std::make_unique<ConnectionEditor>(adapter, manager);
    connection->Open();
    connection->SetWindow(this);
    std::string name;
    connection->GetFieldLabel(ConnectionEditor::kKindField, name);
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText(name + " Settings");
    }

    CQVXEditPane* network = nullptr;
    if (connection->IsFieldbusKind()) {
        network = new CFieldbusConfigPane(this);
    } else {
        network = new CIPConfigPane(this);
    }
    network->AdoptEditor(connection.release());
    if (PlacePane(network, IDC_NETWORK_PANE_PLACE, nullptr)) {
        m_networkPane = network;
    }

    qvx_drive::DriveModel* driveValues = qvx_drive::GetDriveModel(adapter, 0);
    const qvx_drive::NetworkSettings& record = driveValues->GetNetwork().GetNetwork();
    if (!record.UsesCanProtocol()) {
        return;
    }
    auto protocol = std::make_unique<CANProtocolEditor>(adapter, manager);
    protocol->Open();
    protocol->SetWindow(this);
    // The mode pane adopts the editor below; this plain pointer lets the node guard pane work on
    // the same one without owning it.
    CANProtocolEditor* shared = protocol.get();
    auto* mode = new CCANModeConfigPane(this);
    mode->AdoptEditor(protocol.release());
    // On failure the pane has been deleted after adopting the editor, so `shared` must not be used
    // any more.
    if (!PlacePane(mode, IDC_CAN_MODE_PANE_PLACE, m_networkPane)) {
        return;
    }
    m_modePane = mode;
    if (record.GetKind() == kCanOpenKind) {
        auto* guard = new CCANConfigPane(this);
        guard->SetEditor(shared);
        if (PlacePane(guard, IDC_NODE_GUARD_PANE_PLACE, m_modePane)) {
            m_nodeGuardPane = guard;
        }
    }
}

void CNetworkConfigView::ApplyChanges()
{
    try {
        CQVXSetupView::ApplyChanges();
    } catch (const _com_error& error) {
        ReportApplyFailure(error.Description());
        // Posted, not sent, so the message is handled only after this call has returned.
        PostMessage(WM_DATA_CHANGED, 1, 0);
    }
}

void CNetworkConfigView::OnApply()
{
    SetApplyState(false, 0);
}

void CNetworkConfigView::OnCloseView()
{
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    try {
        manager->RevertTransfer(CANProtocolEditor::kTransferClass);
        manager->RevertTransfer(ConnectionEditor::kTransferClass);
    } catch (const _com_error& error) {
        ReportNetworkComError(error);
    }
}
