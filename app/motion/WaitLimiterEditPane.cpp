/*
 * Base of the wait panes: it hosts a time-out sub-pane that works on the same editor as the pane
 * itself. OnInitPane creates the sub-pane or gives it the current editor, ShowData refreshes both,
 * and closing or destroying the pane removes it. Derived panes add their condition through two
 * hooks.
 */
#include "app/motion/WaitLimiterEditPane.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditPaneSupport.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

using namespace step_edit_pane_support;

CWaitLimiterEditPane::CWaitLimiterEditPane(UINT templateId, CWnd* parent) : CActionEditPane(templateId, parent) {}

CWaitLimiterEditPane::~CWaitLimiterEditPane()
{
    DestroyTimeoutPane();
}

void CWaitLimiterEditPane::OnInitPane()
{
    // The combos need their entries before ShowData, at the end, can select one.
    FillConditionCombos();
    if (!m_timeout) {
        m_timeout = std::make_unique<CWaitTimeoutEditPane>(this);
        m_timeout->SetEditor(GetEditor());
        m_timeout->CreatePane(this);
        m_timeout->SetControlsEnabled(IsPaneEnabled());
        CRect place;
        if (CWnd* placeholder = GetDlgItem(IDC_WAIT_TIMEOUT_PLACE)) {
            placeholder->GetWindowRect(&place);
            // GetWindowRect gives screen coordinates, but MoveWindow expects those of the parent's
            // client area. With the client origin at (100, 200), a corner at (130, 260) becomes
            // (30, 60).
            ScreenToClient(&place);
        }
        m_timeout->MoveWindow(place);
        m_timeout->ShowWindow(SW_SHOW);
        if (auto* view = dynamic_cast<CQVXSetupView*>(GetParent())) {
            view->AddChildPane(m_timeout.get());
        }
    } else {
        m_timeout->SetEditor(GetEditor());
    }
    m_timeout->SetParent(this);
    m_timeout->OnInitPane();
    ShowData();
}

void CWaitLimiterEditPane::ShowData()
{
    ShowCondition();
    if (m_timeout) {
        m_timeout->ShowData();
    }
    CActionEditPane::ShowData();
}

void CWaitLimiterEditPane::OnClosePane()
{
    DestroyTimeoutPane();
    CActionEditPane::OnClosePane();
}

void CWaitLimiterEditPane::DestroyTimeoutPane()
{
    // Both OnClosePane and the destructor come here, so a second call must find nothing to do.
    if (!m_timeout) {
        return;
    }
    if (auto* view = dynamic_cast<CQVXSetupView*>(GetParent())) {
        // The view was given a plain pointer, so it has to drop it before the object is deleted.
        view->RemoveChildPane(m_timeout.get());
    }
    m_timeout->DestroyWindow();
    m_timeout.reset();
}
