/*
 * Builds the dialog from its template and passes SetMessage's text straight to the one text
 * control.
 */
#include "app/loops/CSMessageDialog.h"

#include "app/resources/CommandSourceResources.h"

using namespace kv_resources;

CCSMessageDialog::CCSMessageDialog(CWnd* parent) : CDialog((EnsureCommandSourceResources(), kTemplateId), parent) {}

void CCSMessageDialog::SetMessage(const std::string& text)
{
    SetDlgItemText(IDC_CS_MESSAGE_TEXT, text);
}
