#include "app/config/InputSetupSlot.h"

#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/framework/editing/QVXSetupView.h"

namespace {

constexpr const char* kItemNames[] = {"", "Analog Input", "Interface Input"};

// The set-up pane of a source type. The analog and interface input set-up
// panes are not built yet: none is made, and the placeholder says so.
CQVXSetupPane* CreatePane(int, int)
{
    return nullptr;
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
    CQVXSetupPane* pane = m_pane;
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
    if (CWnd* place = m_view.GetDlgItem(m_placeholderId)) {
        place->SetWindowText("");
        place->ShowWindow(SW_SHOW);
    }
}

void CInputSetupSlot::Select(int item)
{
    if (m_pane != nullptr)
        m_pane->Apply();
    Destroy();
    m_item = item >= 0 && item <= 2 ? item : 0;
    CWnd* place = m_view.GetDlgItem(m_placeholderId);
    CQVXSetupPane* pane = m_item != 0 ? CreatePane(m_item, m_purpose) : nullptr;
    if (pane != nullptr && !pane->CreatePane(&m_view)) {
        delete pane;
        pane = nullptr;
    }
    if (pane == nullptr) {
        if (place != nullptr) {
            place->SetWindowText(m_item != 0 ? std::string(kItemNames[m_item]) + " set-up: not built yet" : "");
            place->ShowWindow(SW_SHOW);
        }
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
