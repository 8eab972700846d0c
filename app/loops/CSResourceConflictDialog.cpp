/*
 * Shows the conflict entries as they stand when the window is created; entries added later do not
 * reach the list by themselves.
 */
#include "app/loops/CSResourceConflictDialog.h"

#include "app/resources/CommandSourceResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

CCSResourceConflictDialog::CCSResourceConflictDialog(CWnd* parent)
    : CDialog((EnsureCommandSourceResources(), kTemplateId), parent),
      m_conflicts{"Auxiliary Encoder", "High-Speed Capture"}
{
}

void CCSResourceConflictDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CS_CONFLICT_LIST, m_list);
}

BOOL CCSResourceConflictDialog::OnInitDialog()
{
    // The base call comes first because its data exchange attaches m_list to the control.
    CDialog::OnInitDialog();
    for (const std::string& text : m_conflicts)
        m_list.AddString(text);
    return TRUE;
}
