#include "app/config/InputSetupSlot.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"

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
    if (m_pane != nullptr)
        m_pane->ClearSource();
    Destroy();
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
        place->GetWindowRect(&rect);
        m_view.ScreenToClient(&rect);
        pane->MoveWindow(rect);
        place->ShowWindow(SW_HIDE);
    }
    pane->ShowWindow(SW_SHOW);
    m_pane = pane;
    m_view.AddChildPane(pane);
}
