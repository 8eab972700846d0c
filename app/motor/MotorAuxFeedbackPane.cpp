/*
 * Lets the user set up the auxiliary encoder through an editor object that the pane creates, opens
 * and adopts when it is initialized. The lists, the resolution edit and the index box are filled
 * from that editor, and each user change goes back to it through a handler. The index choice is
 * also mirrored as a device flag in the drive configuration. COM errors raised during
 * initialization or in the handlers are reported by the pane and do not travel further.
 */
#include "app/motor/MotorAuxFeedbackPane.h"

#include <memory>

#include "app/editors/AuxFeedbackDeviceEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/ui/Button.h"

using namespace kv_resources;

namespace {

// The device flag of the auxiliary encoder's index input.
constexpr int kAuxIndexFlag = 4;

}  // namespace

// The focus and change notices of the resolution edit go to handlers inherited from the base pane;
// the others are handled in this class.
BEGIN_MESSAGE_MAP(CMotorAuxFeedbackPane, CCSConfigPane)
ON_EN_SETFOCUS(IDC_AUX_RESOLUTION, &CMotorAuxFeedbackPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_AUX_RESOLUTION, &CMotorAuxFeedbackPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_AUX_RESOLUTION, &CMotorAuxFeedbackPane::OnResolutionKillFocus)
ON_CBN_SELCHANGE(IDC_AUX_TYPE, &CMotorAuxFeedbackPane::OnTypeSelected)
ON_CBN_SELCHANGE(IDC_AUX_UNIT, &CMotorAuxFeedbackPane::OnUnitSelected)
ON_BN_CLICKED(IDC_AUX_INDEX, &CMotorAuxFeedbackPane::OnIndexClicked)
END_MESSAGE_MAP()

CMotorAuxFeedbackPane::CMotorAuxFeedbackPane(CWnd* parent)
    : CCSConfigPane((EnsureMotorFeedbackResources(), kTemplateId), parent)
{
    // The resolution edit is registered twice, as a numeric edit and as a control to enable or
    // disable. The counts passed along have to match the array lengths.
    static const int numeric[] = {IDC_AUX_RESOLUTION};
    AddNumericEdits(numeric, 1);
    AddEnableControls(numeric, 1);
    static const int enables[] = {IDC_AUX_TYPE_LABEL, IDC_AUX_TYPE, IDC_AUX_RESOLUTION_LABEL, IDC_AUX_UNIT,
                                  IDC_AUX_INDEX};
    AddEnableControls(enables, 5);
}

// Gives null when there is no editor or it is of another type, so callers test the result before
// using it.
AuxFeedbackDeviceEditor* CMotorAuxFeedbackPane::GetAuxEditor() const
{
    return dynamic_cast<AuxFeedbackDeviceEditor*>(GetEditor());
}

void CMotorAuxFeedbackPane::OnInitPane()
{
    try {
        IEditingServices* services = GetEditingServices();
        // The unique_ptr owns the editor until it is open and set up, so an exception from Open
        // frees it. Without editing services it is built with null for both arguments.
        auto editor =
            std::make_unique<AuxFeedbackDeviceEditor>(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                                      services != nullptr ? services->GetTransferManager() : nullptr);
        editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
        editor->Open();
        editor->SetWindow(GetParent());
        // Ownership passes to the pane here. The fill calls below name only a field and a control,
        // so the editor has to be adopted before them.
        AuxFeedbackDeviceEditor* adopted = editor.release();
        AdoptEditor(adopted);
        FillEnumCombo(AuxFeedbackDeviceEditor::kType, IDC_AUX_TYPE, 0);
        FillEnumCombo(AuxFeedbackDeviceEditor::kScale, IDC_AUX_UNIT, 0);
        if (!adopted->IsFieldEnabled(AuxFeedbackDeviceEditor::kIndexEnabled))
            EnableControl(IDC_AUX_INDEX, false);
        ShowFields();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CMotorAuxFeedbackPane::ShowFields()
{
    AuxFeedbackDeviceEditor* editor = GetAuxEditor();
    if (editor == nullptr)
        return;
    SelectEnumInCombo(AuxFeedbackDeviceEditor::kType, IDC_AUX_TYPE);
    ShowFieldDouble(AuxFeedbackDeviceEditor::kResolution, 8, "%g", IDC_AUX_RESOLUTION);
    SelectEnumInCombo(AuxFeedbackDeviceEditor::kScale, IDC_AUX_UNIT);
    int index = 0;
    // The box is checked only if the read succeeds and gives 1; a failed read shows as unchecked.
    CheckDlgButton(IDC_AUX_INDEX, editor->GetEnum(AuxFeedbackDeviceEditor::kIndexEnabled, index) && index == 1
                                      ? BST_CHECKED
                                      : BST_UNCHECKED);
}

// The two halves are independent: without a drive configuration the editor's changes are still
// cancelled, and without an editor the slot and flag are still cleared.
void CMotorAuxFeedbackPane::ClearSource()
{
    if (m_driveConfiguration != nullptr) {
        m_driveConfiguration->SetSource(qvx_drive::kSlotPositionFeedback,
                                        qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
        m_driveConfiguration->SetDeviceFlag(kAuxIndexFlag, false);
    }
    if (AuxFeedbackDeviceEditor* editor = GetAuxEditor())
        editor->Cancel();
}

void CMotorAuxFeedbackPane::OnTypeSelected()
{
    try {
        // The type goes into the editor first, because the unit list is then rebuilt from the
        // editor and its selection set again.
        ApplyComboSelection(AuxFeedbackDeviceEditor::kType, IDC_AUX_TYPE);
        // The units to choose from follow the type.
        FillEnumCombo(AuxFeedbackDeviceEditor::kScale, IDC_AUX_UNIT, 0);
        SelectEnumInCombo(AuxFeedbackDeviceEditor::kScale, IDC_AUX_UNIT);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CMotorAuxFeedbackPane::OnUnitSelected()
{
    try {
        ApplyComboSelection(AuxFeedbackDeviceEditor::kScale, IDC_AUX_UNIT);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CMotorAuxFeedbackPane::OnResolutionKillFocus()
{
    try {
        ApplyDoubleEdit(AuxFeedbackDeviceEditor::kResolution, IDC_AUX_RESOLUTION);
        // Shows the value again from the editor, so the edit displays what the editor now holds
        // and not the raw typing.
        ShowFieldDouble(AuxFeedbackDeviceEditor::kResolution, 8, "%g", IDC_AUX_RESOLUTION);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CMotorAuxFeedbackPane::OnIndexClicked()
{
    AuxFeedbackDeviceEditor* editor = GetAuxEditor();
    if (editor == nullptr)
        return;
    try {
        const int checked = IsDlgButtonChecked(IDC_AUX_INDEX) == BST_CHECKED ? 1 : 0;
        int current = 0;
        editor->GetEnum(AuxFeedbackDeviceEditor::kIndexEnabled, current);
        // Stops when the box agrees with the editor, so nothing is marked as changed without need.
        // For a box just checked over a stored 0, checked is 1 and current is 0, and the change
        // goes ahead.
        if (checked == current)
            return;
        // The editor comes first: if it throws, the device flag keeps its old state and the two do
        // not drift apart.
        editor->ChangeEnum(AuxFeedbackDeviceEditor::kIndexEnabled, checked);
        if (m_driveConfiguration != nullptr)
            m_driveConfiguration->SetDeviceFlag(kAuxIndexFlag, checked == 1);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}
