/*
 * The controls work on copies of the name and the choice. OnOK takes the copies over only once the
 * transfer from the controls has passed, so after Cancel the getters still give the earlier
 * values.
 */
#include "app/scope/CustomPresetOptions.h"

#include "app/resources/ScopeResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

CCustomPresetOptions::CCustomPresetOptions(CWnd* parent) : CDialog(IDD_CUSTOM_PRESET_OPTIONS, parent)
{
    EnsureScopeResources();
}

void CCustomPresetOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_PRESET_LOAD, m_radio);
    DDX_Text(pDX, IDC_PRESET_NAME, m_editedName);
    DDV_MaxChars(pDX, m_editedName, kMaxNameLength);
}

BOOL CCustomPresetOptions::OnInitDialog()
{
    // Set before the base call, which moves them into the controls.
    m_radio = kLoad;
    m_editedName = m_presetName;
    CDialog::OnInitDialog();
    return TRUE;
}

void CCustomPresetOptions::OnOK()
{
    // A name too long is refused with the layer's message; the dialog stays.
    if (!UpdateData(TRUE))
        return;
    m_presetName = m_editedName;
    m_choice = m_radio;
    EndDialog(IDOK);
}
