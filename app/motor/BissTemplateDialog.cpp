/*
 * Shows the templates by name and, for the selected one, the data format it gives. OnInitDialog
 * fills the list in the order of kTemplates, OnTemplateSelected uses the list position to look up
 * the row, and OnOK keeps that position for GetChosen. The dialog changes no feedback data itself;
 * its result is the index alone.
 */
#include "app/motor/BissTemplateDialog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/BissFeedbackPaneSupport.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/resources/BissResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

using namespace biss_feedback_pane;

BEGIN_MESSAGE_MAP(CBissTemplateDialog, CDialogEx)
ON_LBN_SELCHANGE(IDC_BISS_TEMPLATES, &CBissTemplateDialog::OnTemplateSelected)
END_MESSAGE_MAP()

CBissTemplateDialog::CBissTemplateDialog(CWnd* parent) : CDialogEx(TemplateId(), parent) {}

UINT CBissTemplateDialog::TemplateId()
{
    // The resources must be in place before the template id is used, and the constructor gets its
    // id through here.
    EnsureBissResources();
    return IDD_BISS_TEMPLATE;
}

BOOL CBissTemplateDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (auto* list = GetDlgItemAs<CListBox>(IDC_BISS_TEMPLATES)) {
        list->ResetContent();
        for (const biss_feedback_pane::TemplateRow& row : biss_feedback_pane::kTemplates)
            list->AddString(row.name);
    }
    return TRUE;
}

void CBissTemplateDialog::OnTemplateSelected()
{
    auto* list = GetDlgItemAs<CListBox>(IDC_BISS_TEMPLATES);
    const int index = list != nullptr ? list->GetCurSel() : -1;
    // GetCurSel gives -1 when nothing is selected; the range check keeps that from indexing the
    // table.
    if (index < 0 || index >= static_cast<int>(std::size(biss_feedback_pane::kTemplates)))
        return;
    const biss_feedback_pane::TemplateRow& row = biss_feedback_pane::kTemplates[index];
    // The "Custom" row holds empty texts, so choosing it clears what an earlier row showed.
    SetDlgItemText(IDC_BISS_T_SINGLE_WIDTH, row.singleWidth);
    SetDlgItemText(IDC_BISS_T_SINGLE_JUSTIFICATION, row.singleJustification);
    SetDlgItemText(IDC_BISS_T_MULTI_WIDTH, row.multiWidth);
    SetDlgItemText(IDC_BISS_T_MULTI_JUSTIFICATION, row.multiJustification);
}

void CBissTemplateDialog::OnOK()
{
    auto* list = GetDlgItemAs<CListBox>(IDC_BISS_TEMPLATES);
    // Read the selection before the base call, which closes the dialog.
    m_chosen = list != nullptr ? list->GetCurSel() : -1;
    CDialogEx::OnOK();
}
