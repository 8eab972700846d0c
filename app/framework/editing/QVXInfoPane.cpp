/*
 * Creates the notice pane over a control of a view: template first, then window, position and
 * display, and last the handover of ownership to the view.
 */
#include "app/framework/editing/QVXInfoPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/resources/EditingResources.h"

namespace {

// Template 1019 lives in the program's resources; a program or test that did
// not register them still gets it.
void EnsureTemplate()
{
    if (CResourceTable::Instance().FindDialog(kv_resources::IDD_INFO_PANE) == nullptr) {
        kv_resources::RegisterEditingResources();
    }
}

}  // namespace

CQVXInfoPane::CQVXInfoPane(CWnd* parent) : CQVXSetupPane(kv_resources::IDD_INFO_PANE, parent) {}

int CQVXInfoPane::GetTemplateId()
{
    return kv_resources::IDD_INFO_PANE;
}

CQVXInfoPane* CreateInfoPane(CQVXSetupView* view, int controlId)
{
    if (view == nullptr) {
        return nullptr;
    }
    EnsureTemplate();
    auto* pane = new CQVXInfoPane(view);
    if (!pane->CreatePane(view)) {
        // The view does not own the pane yet, so a failed creation has to free it here.
        delete pane;
        return nullptr;
    }
    // Without that control the pane stays where creation put it, but is still shown and listed.
    if (CWnd* control = view->GetDlgItem(controlId)) {
        CRect rect;
        control->GetWindowRect(&rect);
        view->ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    pane->ShowWindow(SW_SHOW);
    view->AddOwnedChildPane(pane);
    return pane;
}
