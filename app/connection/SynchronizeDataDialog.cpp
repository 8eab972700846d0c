/*
 * Asks whether to download or upload the project and keeps the answer in m_choice. Both buttons
 * end the dialog with IDOK, so the caller has to read GetChoice to tell them apart.
 */
#include "app/connection/SynchronizeDataDialog.h"

#include "app/resources/ConnectionTimeResources.h"
#include "platform/ui/Button.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CSynchronizeDataDialog, CDialog)
ON_BN_CLICKED(IDC_SYNCHRONIZE_DOWNLOAD, &CSynchronizeDataDialog::OnDownload)
ON_BN_CLICKED(IDC_SYNCHRONIZE_UPLOAD, &CSynchronizeDataDialog::OnUpload)
END_MESSAGE_MAP()

CSynchronizeDataDialog::CSynchronizeDataDialog(CWnd* parent) : CDialog(IDD_SYNCHRONIZE_DATA, parent)
{
    // Done in the constructor, so the call is made before the dialog can be run.
    EnsureConnectionTimeResources();
}

BOOL CSynchronizeDataDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Reset on each run, so that a dialog object used twice does not return its earlier answer.
    m_choice = 0;
    // Created before the loop below, which adds a tip for each button.
    m_toolTip.Create(this);
    const struct {
        int id;
        UINT image;
        const char* text;
        const char* tip;
    } buttons[] = {
        {IDC_SYNCHRONIZE_DOWNLOAD, IDB_SYNCHRONIZE_DOWNLOAD, "Download", kDownloadTip},
        {IDC_SYNCHRONIZE_UPLOAD, IDB_SYNCHRONIZE_UPLOAD, "Upload", kUploadTip},
    };
    for (const auto& entry : buttons) {
        auto* button = GetDlgItemAs<CButton>(entry.id);
        // A button missing from the template is passed over, and the other is still set up.
        if (button == nullptr)
            continue;
        button->SetBitmap(CResourceTable::Instance().FindImage(entry.image));
        button->SetWindowText(entry.text);
        m_toolTip.AddTool(button, entry.tip);
    }
    return TRUE;
}

void CSynchronizeDataDialog::OnDownload()
{
    m_choice = 1;
    EndDialog(IDOK);
}

void CSynchronizeDataDialog::OnUpload()
{
    m_choice = 2;
    EndDialog(IDOK);
}
