/*
 * Connects the controls of one filter stage to the BiquadEditor that the pane owns. OnInitPane
 * creates the editor, fills the location list and shows the values; afterwards an edit that loses
 * focus passes its text to the editor and is shown again from there. A new location also renews
 * the enabled state, on which the coefficient edits depend. Closing the pane cancels through the
 * editor, and the filter set must be known before the editor is created.
 */
#include "app/loops/BiquadSettingsPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/loops/BiquadEditor.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr int kDigits = 12;
// Twelve significant digits, padded on the left to 14 characters: 0.1 becomes eleven blanks and
// "0.1".
constexpr const char* kFormat = "%14.12g";
// The configuration's stage: configuration n edits stage 3 n.
constexpr int kStagesPerConfiguration = 3;

}  // namespace

// Focus and change events share the base handlers, but each edit needs its own kill-focus handler
// because that is where control and editor field are paired.
BEGIN_MESSAGE_MAP(CBiquadSettingsPane, CQVXEditPane)
ON_CBN_SELCHANGE(IDC_BQ_LOCATION, &CBiquadSettingsPane::OnSelChangeLocation)
ON_EN_SETFOCUS(IDC_BQ_K, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_BQ_A1, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_BQ_A2, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_BQ_B0, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_BQ_B1, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_BQ_B2, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_BQ_K, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_BQ_A1, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_BQ_A2, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_BQ_B0, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_BQ_B1, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_BQ_B2, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_BQ_K, &CBiquadSettingsPane::OnKillFocusK)
ON_EN_KILLFOCUS(IDC_BQ_A1, &CBiquadSettingsPane::OnKillFocusA1)
ON_EN_KILLFOCUS(IDC_BQ_A2, &CBiquadSettingsPane::OnKillFocusA2)
ON_EN_KILLFOCUS(IDC_BQ_B0, &CBiquadSettingsPane::OnKillFocusB0)
ON_EN_KILLFOCUS(IDC_BQ_B1, &CBiquadSettingsPane::OnKillFocusB1)
ON_EN_KILLFOCUS(IDC_BQ_B2, &CBiquadSettingsPane::OnKillFocusB2)
END_MESSAGE_MAP()

CBiquadSettingsPane::CBiquadSettingsPane(CWnd* parent)
    : CQVXEditPane((EnsureLoopResources(), IDD_BIQUAD_SETTINGS_PANE), parent)
{
    static const int edits[] = {IDC_BQ_K, IDC_BQ_A1, IDC_BQ_A2, IDC_BQ_B0, IDC_BQ_B1, IDC_BQ_B2};
    AddNumericEdits(edits, 6);
    static const int enables[] = {IDC_BQ_LOCATION};
    AddEnableControls(enables, 1);
}

CBiquadSettingsPane::~CBiquadSettingsPane()
{
    DeleteEditor();
}

BiquadEditor* CBiquadSettingsPane::GetBiquadEditor() const
{
    return m_biquadEditor;
}

void CBiquadSettingsPane::CreateEditor()
{
    // Makes a repeated call replace the editor instead of leaking the former one.
    DeleteEditor();
    IEditingServices* services = GetEditingServices();
    auto* editor = new BiquadEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                    services != nullptr ? services->GetTransferManager() : nullptr);
    m_biquadEditor = editor;
    AdoptEditor(editor);
    editor->Open();
    // Set 0 binds stage 0 and set 1 binds stage 3. BiquadEditor derives its parameter codes from
    // the configuration alone, so this pairing must be kept.
    editor->SelectFilter(m_filterSet, kStagesPerConfiguration * m_filterSet);
    editor->SetWindow(GetParent());
}

void CBiquadSettingsPane::DeleteEditor()
{
    if (m_biquadEditor == nullptr) {
        return;
    }
    BiquadEditor* editor = m_biquadEditor;
    // The member and the base class both let go of the editor before it is deleted, so neither is
    // left with a dangling pointer.
    m_biquadEditor = nullptr;
    SetEditor(nullptr);
    delete editor;
}

void CBiquadSettingsPane::OnInitPane()
{
    // The editor comes first: without it IsControlEnabled refuses every control and there are no
    // values to show.
    CreateEditor();
    FillEnumCombo(BiquadEditor::kLocation, IDC_BQ_LOCATION, 0);
    ShowValues();
}

void CBiquadSettingsPane::ShowValues()
{
    ShowLocation();
    ShowField(BiquadEditor::kGain, IDC_BQ_K);
    ShowField(BiquadEditor::kB0, IDC_BQ_B0);
    ShowField(BiquadEditor::kB1, IDC_BQ_B1);
    ShowField(BiquadEditor::kB2, IDC_BQ_B2);
    ShowField(BiquadEditor::kA1, IDC_BQ_A1);
    ShowField(BiquadEditor::kA2, IDC_BQ_A2);
    UpdateData(FALSE);
}

void CBiquadSettingsPane::ShowLocation()
{
    SelectEnumInCombo(BiquadEditor::kLocation, IDC_BQ_LOCATION);
    // The enabled state follows the location just selected, as IsControlEnabled asks the editor
    // for it.
    SetControlsEnabled(IsPaneEnabled());
}

void CBiquadSettingsPane::ShowField(int field, int controlId)
{
    ShowFieldDouble(field, kDigits, kFormat, controlId);
}

bool CBiquadSettingsPane::Validate()
{
    const bool valid = CQVXEditPane::Validate();
    if (!valid) {
        // The editor's whole-filter checks concern sums of several coefficients, so no single edit
        // is at fault; the message is tied to the K edit.
        ShowEditorError("Multi-Parameter Error", IDC_BQ_K);
    }
    return valid;
}

void CBiquadSettingsPane::OnClosePane()
{
    if (m_biquadEditor != nullptr) {
        m_biquadEditor->Cancel();
    }
}

bool CBiquadSettingsPane::IsControlEnabled(int controlId)
{
    if (m_biquadEditor == nullptr) {
        return false;
    }
    // The location list itself stays enabled at location 0 (Disabled), otherwise the stage could
    // never be switched on again.
    return controlId == IDC_BQ_LOCATION || m_biquadEditor->GetLocation() != 0;
}

void CBiquadSettingsPane::OnSelChangeLocation()
{
    ApplyComboSelection(BiquadEditor::kLocation, IDC_BQ_LOCATION);
    ShowLocation();
}

void CBiquadSettingsPane::ApplyField(int field, int controlId)
{
    // The field is shown again whether or not the entry was accepted, so the edit does not keep
    // text that the editor refused.
    ApplyDoubleEdit(field, controlId);
    ShowField(field, controlId);
}

void CBiquadSettingsPane::OnKillFocusK()
{
    ApplyField(BiquadEditor::kGain, IDC_BQ_K);
}

void CBiquadSettingsPane::OnKillFocusA1()
{
    ApplyField(BiquadEditor::kA1, IDC_BQ_A1);
}

void CBiquadSettingsPane::OnKillFocusA2()
{
    ApplyField(BiquadEditor::kA2, IDC_BQ_A2);
}

void CBiquadSettingsPane::OnKillFocusB0()
{
    ApplyField(BiquadEditor::kB0, IDC_BQ_B0);
}

void CBiquadSettingsPane::OnKillFocusB1()
{
    ApplyField(BiquadEditor::kB1, IDC_BQ_B1);
}

void CBiquadSettingsPane::OnKillFocusB2()
{
    ApplyField(BiquadEditor::kB2, IDC_BQ_B2);
}
