/*
 * Turns options set beforehand into the state of the check boxes, and the check boxes back into
 * results. The setters and AddChangedItems must run before the dialog opens, because OnInitDialog
 * reads them once. OnOK then fills the public result fields, which count only if the dialog ends
 * with IDOK.
 */
#include "app/framework/controls/QVXSaveDlg.h"

#include "app/resources/ControlResources.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CQVXSaveDlg, CDialogEx)
ON_BN_CLICKED(IDC_SAVE_KEEP, &CQVXSaveDlg::OnKeepClicked)
END_MESSAGE_MAP()

CQVXSaveDlg::CQVXSaveDlg(IPellix* server, CWnd* pParent) : CDialogEx(IDD_SAVE_CHANGES, pParent), m_server(server)
{
    m_connected = QueryConnected(server);
}

bool CQVXSaveDlg::QueryConnected(IPellix* server)
{
    if (!server)
        qvx::com::_com_issue_error(E_POINTER);
    LONG state = 0;
    qvx::com::ThrowIfFailed(server->GetConnectionStatus(&state));
    return state == 1;
}

void CQVXSaveDlg::AddChangedItems(const std::vector<std::string>& pages)
{
    // Repeated calls append, and duplicates are kept.
    m_changedItems.insert(m_changedItems.end(), pages.begin(), pages.end());
}

bool CQVXSaveDlg::SetStoreOption(bool want)
{
    // The server is asked again here, so this call can throw just as the constructor can;
    // m_connected keeps the constructor's answer.
    const bool connected = QueryConnected(m_server);
    m_storeFlag = connected && want;
    return m_storeFlag;
}

BOOL CQVXSaveDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The members must be attached to their controls before the calls below set checks, states and
    // texts through them.
    m_ok.SubclassDlgItem(IDOK, this);
    m_cancel.SubclassDlgItem(IDCANCEL, this);
    m_keep.SubclassDlgItem(IDC_SAVE_KEEP, this);
    m_saveProjectCheck.SubclassDlgItem(IDC_SAVE_PROJECT, this);
    m_store.SubclassDlgItem(IDC_SAVE_STORE, this);
    m_list.SubclassDlgItem(IDC_SAVE_PAGES, this);

    const bool keepOff = m_keepOff || (m_project && m_hideList);
    m_keep.SetCheck(keepOff ? 0 : 1);
    m_keep.EnableWindow(!keepOff);

    m_saveProjectCheck.SetCheck(m_project ? 1 : 0);
    m_saveProjectCheck.EnableWindow(TRUE);

    // A store asked for by the caller is shown checked and locked; otherwise the box starts clear
    // and can be ticked only with the project option and a connection.
    if (m_storeFlag && m_connected) {
        m_store.SetCheck(1);
        m_store.EnableWindow(FALSE);
    } else {
        m_store.SetCheck(0);
        m_store.EnableWindow(m_project && m_connected);
    }

    if (m_hideList) {
        m_list.ShowWindow(SW_HIDE);
    } else {
        for (const std::string& page : m_changedItems)
            m_list.AddString(page);
    }

    if (m_showList)
        SetDlgItemText(IDC_SAVE_HEADER, "Changes have been made to:");
    else
        m_ok.SetTooltip("Keep changes");
    m_keep.SetWindowText("Keep changes");

    m_cancel.SetTooltip("Cancel and Go Back to the Window");
    // The keep choice stays open to the user in every case.
    m_keep.EnableWindow(TRUE);
    return TRUE;
}

void CQVXSaveDlg::OnKeepClicked()
{
    // With the store flag set, the store box follows the keep box, so clearing keep also drops the
    // store.
    if (m_storeFlag)
        m_store.SetCheck(m_keep.GetCheck());
}

void CQVXSaveDlg::OnOK()
{
    m_keepChanges = m_keep.GetCheck() == 1;
    m_saveProject = m_saveProjectCheck.GetCheck() == 1;
    m_storeToNvm = m_store.GetCheck() == 1;
    // Answering No leaves the dialog open with the result fields already written; the next OK
    // overwrites them.
    if (m_storeToNvm && AfxMessageBox("This will store the Project to NVM, are you sure you want to continue?",
                                      MB_ICONWARNING | MB_YESNO) == IDNO)
        return;
    CDialogEx::OnOK();
}
