/*
 * Edits the shunt settings through a ShuntEditor that OnInitPane creates, opens and passes to
 * AdoptEditor, while m_shuntEditor keeps a plain pointer to the same object. ShowData copies the
 * editor's values to the controls; the click and kill-focus handlers carry one control's value
 * back into the editor. The pointer is null until OnInitPane has run, so the methods that can be
 * called earlier test it first. Validate reads the bus voltage from a connected drive and may ask
 * the user, and OnClosePane cancels the editor.
 */
#include "app/config/DriveConfShuntPane.h"

#include <cstdio>
#include <exception>

#include "app/editors/ShuntEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerBridgeStatusSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace drive_conf_shunt_pane {

// The transfer class that Validate reads from the drive just before it takes the bus voltage.
constexpr int kPowerBridgeStatusClass = 34;
// Used with kThresholdDigits by both ShowData and OnKillFocusThreshold, so the voltage looks the
// same after a refresh and after leaving the box.
constexpr const char* kThresholdFormat = "%f";
constexpr int kThresholdDigits = 3;

}  // namespace drive_conf_shunt_pane
}  // namespace

// Typing only reaches the shared base handlers; a value is applied when its box loses the focus. A
// new edit box therefore needs three entries here and a place in the constructor's list.
BEGIN_MESSAGE_MAP(CDriveConfShuntPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_SH_THRESHOLD, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_SH_EXTERNAL_POWER, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_SH_EXTERNAL_RESISTANCE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_SH_EXTERNAL_INDUCTANCE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_SH_THRESHOLD, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_SH_EXTERNAL_POWER, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_SH_EXTERNAL_RESISTANCE, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_SH_EXTERNAL_INDUCTANCE, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_SH_THRESHOLD, &CDriveConfShuntPane::OnKillFocusThreshold)
ON_EN_KILLFOCUS(IDC_SH_EXTERNAL_POWER, &CDriveConfShuntPane::OnKillFocusExternalPower)
ON_EN_KILLFOCUS(IDC_SH_EXTERNAL_RESISTANCE, &CDriveConfShuntPane::OnKillFocusExternalResistance)
ON_EN_KILLFOCUS(IDC_SH_EXTERNAL_INDUCTANCE, &CDriveConfShuntPane::OnKillFocusExternalInductance)
ON_BN_CLICKED(IDC_SH_USE_INTERNAL, &CDriveConfShuntPane::OnUseInternal)
ON_BN_CLICKED(IDC_SH_USE_EXTERNAL, &CDriveConfShuntPane::OnUseExternal)
END_MESSAGE_MAP()

CDriveConfShuntPane::CDriveConfShuntPane(UINT templateId, CWnd* parent)
    : CQVXEditPane((EnsureLimitResources(), templateId), parent)
{
    // The comma expression in the initializer has already called EnsureLimitResources before the
    // base class received templateId.
    static const int edits[] = {IDC_SH_EXTERNAL_POWER, IDC_SH_EXTERNAL_RESISTANCE, IDC_SH_EXTERNAL_INDUCTANCE,
                                IDC_SH_THRESHOLD};
    // The count is given by hand and must change together with the array.
    AddNumericEdits(edits, 4);
    static const int enables[] = {IDC_SH_USE_INTERNAL, IDC_SH_USE_EXTERNAL};
    AddEnableControls(enables, 2);
}

CDriveConfShuntPane::~CDriveConfShuntPane() = default;

// Null until OnInitPane has run, so callers have to test the result.
ShuntEditor* CDriveConfShuntPane::GetShuntEditor() const
{
    return m_shuntEditor;
}

void CDriveConfShuntPane::OnInitPane()
{
    IEditingServices* services = GetEditingServices();
    // Without editing services the editor is still created, with null for both the adapter and the
    // transfer manager.
    auto* editor = new ShuntEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                   services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(GetParent());
    m_shuntEditor = editor;
    AdoptEditor(editor);
    ShowFieldInt(ShuntEditor::kInternalPower, IDC_SH_INTERNAL_POWER);
    ShowFieldInt(ShuntEditor::kInternalResistance, IDC_SH_INTERNAL_RESISTANCE);
    // Tested once, when the pane opens, and it only disables. Ids of the group that have no
    // control in the dialog are skipped.
    if (!editor->IsFieldEnabled(ShuntEditor::kUseInternal)) {
        for (int id : kShuntInternalGroup) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
        }
    }
}

void CDriveConfShuntPane::ShowData()
{
    ShuntEditor* editor = m_shuntEditor;
    if (editor == nullptr)
        return;
    ShowFieldDouble(ShuntEditor::kThreshold, drive_conf_shunt_pane::kThresholdDigits,
                    drive_conf_shunt_pane::kThresholdFormat, IDC_SH_THRESHOLD);
    // Both start at 0, and only the value 1 gives a tick, so any other value shows as a clear box.
    int internal = 0;
    int external = 0;
    editor->GetEnum(ShuntEditor::kUseInternal, internal);
    editor->GetEnum(ShuntEditor::kUseExternal, external);
    CheckDlgButton(IDC_SH_USE_INTERNAL, internal == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SH_USE_EXTERNAL, external == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowFieldInt(ShuntEditor::kExternalPower, IDC_SH_EXTERNAL_POWER);
    ShowFieldInt(ShuntEditor::kExternalResistance, IDC_SH_EXTERNAL_RESISTANCE);
    ShowFieldInt(ShuntEditor::kExternalInductance, IDC_SH_EXTERNAL_INDUCTANCE);
}

// The internal box follows its own field; any other id gets the answer for the external shunt. A
// new control that depends on something else needs its own case before the last return.
bool CDriveConfShuntPane::IsControlEnabled(int controlId)
{
    ShuntEditor* editor = m_shuntEditor;
    if (editor == nullptr)
        return false;
    if (controlId == IDC_SH_USE_INTERNAL)
        return editor->IsFieldEnabled(ShuntEditor::kUseInternal);
    return editor->IsFieldEnabled(ShuntEditor::kUseExternal);
}

// Brings the editor's field in line with the check box and calls ChangeEnum only on a real
// difference. With the box ticked and the field at 0, ticked is 1 and the field is changed to 1;
// if the field already holds 1, nothing happens.
void CDriveConfShuntPane::UseShunt(int field, int checkId)
{
    ShuntEditor* editor = m_shuntEditor;
    if (editor == nullptr)
        return;
    const int ticked = IsDlgButtonChecked(checkId) == BST_CHECKED ? 1 : 0;
    int value = 0;
    editor->GetEnum(field, value);
    if (value != ticked)
        editor->ChangeEnum(field, ticked);
}

void CDriveConfShuntPane::OnUseInternal()
{
    UseShunt(ShuntEditor::kUseInternal, IDC_SH_USE_INTERNAL);
}

void CDriveConfShuntPane::OnUseExternal()
{
    UseShunt(ShuntEditor::kUseExternal, IDC_SH_USE_EXTERNAL);
}

void CDriveConfShuntPane::OnKillFocusThreshold()
{
    ApplyDoubleEdit(ShuntEditor::kThreshold, IDC_SH_THRESHOLD);
    // Shown again after applying, so the box ends with the editor's value in the pane's format and
    // not with the text as typed.
    ShowFieldDouble(ShuntEditor::kThreshold, drive_conf_shunt_pane::kThresholdDigits,
                    drive_conf_shunt_pane::kThresholdFormat, IDC_SH_THRESHOLD);
}

// The whole-number counterpart of OnKillFocusThreshold: apply first, then show what the editor now
// holds.
void CDriveConfShuntPane::ApplyInt(int field, int controlId)
{
    ApplyIntEdit(field, controlId);
    ShowFieldInt(field, controlId);
}

void CDriveConfShuntPane::OnKillFocusExternalPower()
{
    ApplyInt(ShuntEditor::kExternalPower, IDC_SH_EXTERNAL_POWER);
}

void CDriveConfShuntPane::OnKillFocusExternalResistance()
{
    ApplyInt(ShuntEditor::kExternalResistance, IDC_SH_EXTERNAL_RESISTANCE);
}

void CDriveConfShuntPane::OnKillFocusExternalInductance()
{
    ApplyInt(ShuntEditor::kExternalInductance, IDC_SH_EXTERNAL_INDUCTANCE);
}

// True lets the page go on. With no connected drive, transfer manager or drive model there is no
// bus voltage to compare, so the question is left out; a failed read, however, answers false.
bool CDriveConfShuntPane::Validate()
{
    ShuntEditor* editor = m_shuntEditor;
    if (editor == nullptr)
        return true;
    if (!CQVXEditPane::Validate()) {
        ShowEditorError(kCaption, IDC_SH_EXTERNAL_RESISTANCE);
        return false;
    }
    if (!editor->IsDriveConnected())
        return true;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    if (manager == nullptr || manager->GetDriveModel() == nullptr)
        return true;
    try {
        // Fetched at each check, because the bus voltage changes while the page is open.
        // GetValue(0) below must come after these calls.
        manager->EnsureTransfer(drive_conf_shunt_pane::kPowerBridgeStatusClass);
        manager->ReadFromDrive(drive_conf_shunt_pane::kPowerBridgeStatusClass, true);
        manager->ReadTransfer(drive_conf_shunt_pane::kPowerBridgeStatusClass, 0);
    } catch (const std::exception& failure) {
        // Without the present bus voltage the question cannot be asked.
        GetMessageBoxService().Show(this, failure.what(), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    int inUse = 0;
    double threshold = 0.0;
    editor->GetEnum(ShuntEditor::kShuntInUse, inUse);
    editor->GetDouble(ShuntEditor::kThreshold, threshold);
    const double bus = manager->GetDriveModel()->GetControl().GetPowerBridgeStatus().GetValue(0);
    // Only a bus voltage strictly above the threshold leads to the question. With a shunt in use,
    // a bus of 325 and a threshold of 300 asks, while 325 against 325 passes.
    if (inUse != 1 || !(bus > threshold))
        return true;
    std::string label;
    editor->GetFieldLabel(ShuntEditor::kThreshold, label);
    char text[256];
    // snprintf cuts the text to the buffer, so a long label cannot overrun it. The voltage is
    // rounded to whole volts: 324.6 reads as 325.
    std::snprintf(text, sizeof text, "The %s is below the present bus voltage (%.0f V).\n\n Do you wish to continue?",
                  label.c_str(), bus);
    // Any answer but Yes holds the page back.
    return GetMessageBoxService().Show(this, text, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDriveConfShuntPane::OnClosePane()
{
    if (m_shuntEditor != nullptr)
        m_shuntEditor->Cancel();
}
