/*
 * Creates and fills the wait dialog; SetMessageId must come before ShowModeless, since the id is
 * read during initialisation.
 */
#include "app/framework/controls/WaitDialog.h"

#include "app/resources/ControlResources.h"
#include "platform/ui/AppName.h"
#include "platform/ui/ResourceTable.h"

CWaitDialog::CWaitDialog(CWnd* pParent) : CDialog(kv_resources::IDD_WAIT, pParent) {}

BOOL CWaitDialog::ShowModeless(CWnd* pParent)
{
    if (!Create(kv_resources::IDD_WAIT, pParent))
        return FALSE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

BOOL CWaitDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template's text is taken first, so GetMessage matches the display even when no id was
    // set.
    m_message = GetDlgItemText(kv_resources::IDC_WAIT_TEXT);
    if (m_messageId != 0) {
        m_message = AfxLoadString(m_messageId);
        SetDlgItemText(kv_resources::IDC_WAIT_TEXT, m_message);
    }
    SetWindowText(AfxGetAppName());
    return TRUE;
}
