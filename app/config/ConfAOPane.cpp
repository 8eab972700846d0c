/*
 * Shows one analog output through an AOSigCnvEditor and passes the user's changes to it.
 * OnInitDialog creates the editor; until then m_editor is null and the methods that use it do
 * nothing or hide their controls. A change of source, scale or offset goes to the editor first,
 * and ShowFields then redraws the pane from the editor. RefreshOutput is the lighter path: it
 * reads the live output and redraws only the two live values, leaving the edit boxes alone.
 */
#include "app/config/ConfAOPane.h"

#include <cstdio>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/resources/AnalogOutputResources.h"
#include "platform/ui/PopupMenuService.h"

using namespace kv_resources;

namespace {

bool HasExclusiveAccess()
{
    // Without editing services nothing can hold the access elsewhere, so the pane stays editable.
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

std::string Trimmed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfAOPane, CQVXEditPane)
ON_BN_CLICKED(IDC_AO_SOURCE_BUTTON, &CConfAOPane::OnSourceButton)
ON_EN_SETFOCUS(IDC_AO_SCALE_EDIT, &CConfAOPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AO_SCALE_EDIT, &CConfAOPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AO_SCALE_EDIT, &CConfAOPane::OnScaleKillFocus)
ON_EN_SETFOCUS(IDC_AO_OFFSET_EDIT, &CConfAOPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AO_OFFSET_EDIT, &CConfAOPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AO_OFFSET_EDIT, &CConfAOPane::OnOffsetKillFocus)
END_MESSAGE_MAP()

CConfAOPane::CConfAOPane(CWnd* parent, int channel, CMenu* signalMenu)
    : CQVXEditPane(IDD_ANALOG_OUTPUT_PANE, parent),
      m_channel(channel),
      m_signalMenu(signalMenu)
{
    EnsureAnalogOutputResources();
    static const int edits[] = {IDC_AO_SCALE_EDIT, IDC_AO_OFFSET_EDIT};
    AddNumericEdits(edits, 2);
}

int CConfAOPane::GetTemplateId()
{
    return IDD_ANALOG_OUTPUT_PANE;
}

BOOL CConfAOPane::OnInitDialog()
{
    CQVXEditPane::OnInitDialog();
    if (m_sourceButton.SubclassDlgItem(IDC_AO_SOURCE_BUTTON, this))
        m_sourceButton.SetTooltip("Change signal.");
    auto* editor = new AOSigCnvEditor(m_channel);
    editor->SetWindow(GetParent());
    editor->Open();
    // The base takes the editor over; m_editor is the same object, kept under its own type for the
    // calls the pane makes.
    AdoptEditor(editor);
    m_editor = editor;
    ShowFields();
    return TRUE;
}

// Label, value and unit are shown or hidden together. The two live fields also need a connected
// drive and are never enabled for typing; the others are enabled only with exclusive access. A
// value the editor cannot supply shows as empty text.
void CConfAOPane::ShowField(int field, const char* format, int labelId, int valueId, int unitId)
{
    CWnd* label = GetDlgItem(labelId);
    CWnd* value = GetDlgItem(valueId);
    CWnd* unit = GetDlgItem(unitId);
    const bool live = field == AOSigCnvEditor::kOutput || field == AOSigCnvEditor::kScaled;
    bool shown = m_editor != nullptr && m_editor->IsFieldEnabled(field);
    if (shown && live)
        shown = m_editor->IsDriveConnected();
    for (CWnd* control : {label, value, unit}) {
        if (control)
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    if (!shown)
        return;
    std::string text;
    m_editor->GetFieldLabel(field, text);
    if (label)
        label->SetWindowText(text + ":");
    double number = 0.0;
    if (value) {
        value->SetWindowText(m_editor->GetDouble(field, number) ? Trimmed(format, number) : std::string());
        value->EnableWindow(!live && HasExclusiveAccess());
    }
    if (unit) {
        m_editor->GetFieldUnits(field, text);
        unit->SetWindowText(text);
    }
}

void CConfAOPane::ShowFields()
{
    if (m_editor == nullptr)
        return;
    std::string source;
    m_editor->GetString(AOSigCnvEditor::kSource, source);
    if (CWnd* button = GetDlgItem(IDC_AO_SOURCE_BUTTON)) {
        button->SetWindowText(source);
        button->EnableWindow(HasExclusiveAccess());
    }
    ShowField(AOSigCnvEditor::kScale, "%8.4g", IDC_AO_SCALE_LABEL, IDC_AO_SCALE_EDIT, IDC_AO_SCALE_UNITS);
    ShowField(AOSigCnvEditor::kOffset, "%6.4g", IDC_AO_OFFSET_LABEL, IDC_AO_OFFSET_EDIT, IDC_AO_OFFSET_UNITS);
    RefreshOutput();
}

void CConfAOPane::RefreshOutput()
{
    if (m_editor == nullptr)
        return;
    // The read comes before both ShowField calls, so the output and its scaled value are drawn
    // from the same reading.
    if (m_editor->IsDriveConnected())
        m_editor->ReadOutput();
    ShowField(AOSigCnvEditor::kOutput, "%5.5g", IDC_AO_OUTPUT_LABEL, IDC_AO_OUTPUT_VALUE, IDC_AO_OUTPUT_UNITS);
    ShowField(AOSigCnvEditor::kScaled, "%8.8g", IDC_AO_SCALED_LABEL, IDC_AO_SCALED_VALUE, IDC_AO_SCALED_UNITS);
}

void CConfAOPane::OnSourceButton()
{
    CWnd* button = GetDlgItem(IDC_AO_SOURCE_BUTTON);
    if (m_signalMenu == nullptr || button == nullptr)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // The menu opens at the middle of the button's top edge, in screen coordinates as
    // GetWindowRect gives them.
    const UINT chosen = GetPopupMenuService().Track(*m_signalMenu, CPoint((rect.left + rect.right) / 2, rect.top));
    if (chosen != 0)
        ChooseSignal(chosen);
}

void CConfAOPane::ChooseSignal(UINT command)
{
    if (m_editor == nullptr || command > 0xFFFF)
        return;
    // Command ids are signal numbers: 12 selects signal 12, while 0xFFFF selects signal 0. The
    // pane is redrawn whether or not the editor accepts the change, so the button shows the source
    // it really holds.
    m_editor->ChangeInt(AOSigCnvEditor::kSource, command == kNoSourceCommand ? 0 : static_cast<int>(command));
    ShowFields();
}

void CConfAOPane::OnScaleKillFocus()
{
    ApplyDoubleEdit(AOSigCnvEditor::kScale, IDC_AO_SCALE_EDIT);
    ShowFields();
}

void CConfAOPane::OnOffsetKillFocus()
{
    ApplyDoubleEdit(AOSigCnvEditor::kOffset, IDC_AO_OFFSET_EDIT);
    ShowFields();
}

bool CConfAOPane::Apply()
{
    // Without an editor this counts as a failed apply, but there is nothing to take an error text
    // from and no message appears.
    m_applied = m_editor != nullptr && m_editor->Apply();
    if (!m_applied && m_editor != nullptr)
        field_glue::ShowApplyError(*m_editor);
    return m_applied;
}
