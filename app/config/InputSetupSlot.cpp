/*
 * Embeds one of two input panes in a set-up view in place of a placeholder control, and moves the
 * source chosen there between the edited model and the drive. Select swaps the pane: this object
 * creates and deletes it, and the view is told when it is added or removed. The transfer methods
 * compare one slot in both models, the edited one and the drive's. ApproveSourceChange asks before
 * a change, WriteSource sends it, and DropUnappliedSource copies the drive's source back over the
 * edit.
 */
#include "app/config/InputSetupSlot.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kConfigurationClass = 13;

const qvx_drive::ControlSource* SourceOf(qvx_drive::DriveModel* model, int slot)
{
    return model != nullptr ? model->GetControl().GetDriveConfiguration().GetSource(slot) : nullptr;
}

bool SameSource(const qvx_drive::ControlSource* a, const qvx_drive::ControlSource* b)
{
    // Two missing sources count as equal; one missing against one present counts as a change.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(*b);
}

}  // namespace

CInputSetupSlot::CInputSetupSlot(CQVXSetupView& view, int placeholderId, int purpose)
    : m_view(view),
      m_placeholderId(placeholderId),
      m_purpose(purpose)
{
}

CInputSetupSlot::~CInputSetupSlot()
{
    Destroy();
}

void CInputSetupSlot::Destroy()
{
    // The member is cleared first, so a call back into this object during the teardown finds no
    // pane and cannot destroy it twice.
    CCSConfigPane* pane = m_pane;
    m_pane = nullptr;
    if (pane == nullptr)
        return;
    m_view.RemoveChildPane(pane);
    if (pane->GetSafeHwnd() != nullptr)
        pane->DestroyWindow();
    delete pane;
}

void CInputSetupSlot::Remove()
{
    Destroy();
    m_item = 0;
    if (CWnd* place = m_view.GetDlgItem(m_placeholderId))
        place->ShowWindow(SW_SHOW);
}

void CInputSetupSlot::Select(int item, qvx_drive::DriveConfigurationSettings* settings)
{
    // Needs the live pane, so it comes before Destroy. Remove skips this step, which is why the
    // model keeps its source there.
    if (m_pane != nullptr)
        m_pane->ClearSource();
    Destroy();
    // Other items, such as 3 or the -1 of an empty combo selection, become 0 and leave the
    // placeholder showing.
    m_item = item == 1 || item == 2 ? item : 0;
    CWnd* place = m_view.GetDlgItem(m_placeholderId);
    if (place != nullptr)
        place->ShowWindow(SW_SHOW);
    if (m_item == 0 || settings == nullptr)
        return;
    CCSConfigPane* pane = nullptr;
    if (m_item == 1) {
        auto* analog = new CCSAnalogInputDialog();
        analog->SetSourceTarget(m_purpose);
        pane = analog;
    } else {
        auto* interface = new CCSInterfaceInputDialog();
        interface->SetSourceTarget(m_purpose);
        pane = interface;
    }
    pane->SetDriveConfiguration(settings);
    pane->SetCommandConfiguration(nullptr);
    if (!pane->CreatePane(&m_view)) {
        delete pane;
        return;
    }
    if (place != nullptr) {
        CRect rect;
        // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
        // client coordinates.
        place->GetWindowRect(&rect);
        m_view.ScreenToClient(&rect);
        pane->MoveWindow(rect);
        place->ShowWindow(SW_HIDE);
    }
    pane->ShowWindow(SW_SHOW);
    m_pane = pane;
    m_view.AddChildPane(pane);
}

int CInputSetupSlot::Slot() const
{
    return m_purpose == kMotorTemperature ? qvx_drive::kSlotMotorTemperatureInput : qvx_drive::kSlotCurrentLimitInput;
}

bool CInputSetupSlot::ApproveSourceChange(qvx_drive::TransferManager& manager) const
{
    if (SameSource(SourceOf(manager.GetEditedModel(), Slot()), SourceOf(manager.GetDriveModel(), Slot())))
        return true;
    return manager.ApproveChange(kConfigurationClass);
}

bool CInputSetupSlot::WriteSource(qvx_drive::TransferManager& manager) const
{
    const qvx_drive::ControlSource* edited = SourceOf(manager.GetEditedModel(), Slot());
    const qvx_drive::ControlSource* drive = SourceOf(manager.GetDriveModel(), Slot());
    if (SameSource(edited, drive))
        return true;
    // The drive's source as it was: the write reads the new one back.
    const qvx_drive::ControlSource before = drive != nullptr ? *drive : qvx_drive::ControlSource();
    // A missing edited source counts as a changed kind; a missing drive source is compared as a
    // default one.
    const bool kindChanged = edited == nullptr || edited->GetKind() != before.GetKind();
    if (!manager.WriteTransfer(kConfigurationClass, false, false))
        return false;
    return !kindChanged || manager.WriteDeviceTransfer(&before);
}

void CInputSetupSlot::DropUnappliedSource(qvx_drive::TransferManager& manager) const
{
    if (manager.GetEditedModel() == nullptr)
        return;
    const qvx_drive::ControlSource* drive = SourceOf(manager.GetDriveModel(), Slot());
    manager.GetEditedModel()->GetControl().GetDriveConfiguration().SetSource(
        Slot(), drive != nullptr ? *drive : qvx_drive::ControlSource());
}
