/*
 * Shows and edits the custom load units through the editor of the surrounding view. Values flow
 * from the editor into the controls in ShowData, and back one at a time when an edit loses the
 * focus. The kill-focus handlers only pair a field with its control; ApplyAmount and ApplyName do
 * the transfer. Nothing typed is kept in the pane itself, so the editor holds the one copy of the
 * data.
 */
#include "app/framework/userunits/CustomLoadUnitPane.h"

#include "app/framework/userunits/UserUnitsEditor.h"
#include "app/resources/UserUnitsResources.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr const char* kAmountFormat = "%g";
constexpr int kAmountDigits = 4;

}  // namespace

// Focus and change notifications go to the shared base handlers for all six edits. Losing the
// focus needs a handler per edit, because that is where the control has to be matched with its
// editor field.
BEGIN_MESSAGE_MAP(CCustomLoadUnitPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_CU_POSITION_LOAD_AMOUNT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CU_POSITION_CUSTOM_AMOUNT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CU_VELOCITY_LOAD_AMOUNT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CU_VELOCITY_CUSTOM_AMOUNT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CU_POSITION_NAME, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CU_VELOCITY_NAME, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CU_POSITION_LOAD_AMOUNT, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CU_POSITION_CUSTOM_AMOUNT, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CU_VELOCITY_LOAD_AMOUNT, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CU_VELOCITY_CUSTOM_AMOUNT, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CU_POSITION_NAME, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CU_VELOCITY_NAME, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CU_POSITION_LOAD_AMOUNT, &CCustomLoadUnitPane::OnKillFocusPositionLoad)
ON_EN_KILLFOCUS(IDC_CU_POSITION_CUSTOM_AMOUNT, &CCustomLoadUnitPane::OnKillFocusPositionCustom)
ON_EN_KILLFOCUS(IDC_CU_VELOCITY_LOAD_AMOUNT, &CCustomLoadUnitPane::OnKillFocusVelocityLoad)
ON_EN_KILLFOCUS(IDC_CU_VELOCITY_CUSTOM_AMOUNT, &CCustomLoadUnitPane::OnKillFocusVelocityCustom)
ON_EN_KILLFOCUS(IDC_CU_POSITION_NAME, &CCustomLoadUnitPane::OnKillFocusPositionName)
ON_EN_KILLFOCUS(IDC_CU_VELOCITY_NAME, &CCustomLoadUnitPane::OnKillFocusVelocityName)
END_MESSAGE_MAP()

CCustomLoadUnitPane::CCustomLoadUnitPane(CWnd* parent) : CQVXEditPane(IDD_CUSTOM_LOAD_UNIT, parent)
{
    static const int edits[] = {IDC_CU_POSITION_LOAD_AMOUNT,   IDC_CU_VELOCITY_LOAD_AMOUNT,
                                IDC_CU_POSITION_CUSTOM_AMOUNT, IDC_CU_VELOCITY_CUSTOM_AMOUNT,
                                IDC_CU_POSITION_NAME,          IDC_CU_VELOCITY_NAME};
    // The count is written by hand and must stay equal to the length of the array above.
    AddNumericEdits(edits, 6);
}

int CCustomLoadUnitPane::GetTemplateId()
{
    return IDD_CUSTOM_LOAD_UNIT;
}

BOOL CCustomLoadUnitPane::OnInitDialog()
{
    // The base initializes the dialog before the controls are filled. Its result, which tells the
    // dialog manager whether to set the default focus, is passed on unchanged.
    const BOOL result = CQVXEditPane::OnInitDialog();
    ShowData();
    return result;
}

void CCustomLoadUnitPane::ShowData()
{
    QVXDataEditor* editor = GetEditor();
    std::string units;
    if (editor != nullptr)
        editor->GetFieldUnits(UserUnitsEditor::kPositionLoadUnit, units);
    SetDlgItemText(IDC_CU_POSITION_UNIT, units);
    // Without this the position unit would stay in the string and could appear as the velocity
    // label.
    units.clear();
    if (editor != nullptr)
        editor->GetFieldUnits(UserUnitsEditor::kVelocityLoadUnit, units);
    SetDlgItemText(IDC_CU_VELOCITY_UNIT, units);
    ShowFieldDouble(UserUnitsEditor::kPositionCustomLoadAmount, kAmountDigits, kAmountFormat,
                    IDC_CU_POSITION_LOAD_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kPositionCustomAmount, kAmountDigits, kAmountFormat,
                    IDC_CU_POSITION_CUSTOM_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kVelocityCustomLoadAmount, kAmountDigits, kAmountFormat,
                    IDC_CU_VELOCITY_LOAD_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kVelocityCustomAmount, kAmountDigits, kAmountFormat,
                    IDC_CU_VELOCITY_CUSTOM_AMOUNT);
    ShowFieldString(UserUnitsEditor::kPositionCustomName, IDC_CU_POSITION_NAME);
    ShowFieldString(UserUnitsEditor::kVelocityCustomName, IDC_CU_VELOCITY_NAME);
}

// Reads the field back after applying the edit, so the box ends up with the stored value in the
// pane's format. If 2.5 is stored and 0 is typed, UserUnitsEditor::SetDouble refuses the 0 and the
// box returns to 2.5.
void CCustomLoadUnitPane::ApplyAmount(int field, int controlId)
{
    ApplyDoubleEdit(field, controlId);
    ShowFieldDouble(field, kAmountDigits, kAmountFormat, controlId);
}

void CCustomLoadUnitPane::ApplyName(int field, int controlId)
{
    if (QVXDataEditor* editor = GetEditor()) {
        std::string current;
        editor->GetString(field, current);
        const std::string text = GetDlgItemText(controlId);
        // Passing through the box without altering the name must not count as an edit, so an equal
        // text is not sent. An emptied box differs from a stored name and is sent like any other
        // text.
        if (text != current)
            editor->ChangeString(field, text);
    }
}

void CCustomLoadUnitPane::OnKillFocusPositionLoad()
{
    ApplyAmount(UserUnitsEditor::kPositionCustomLoadAmount, IDC_CU_POSITION_LOAD_AMOUNT);
}

void CCustomLoadUnitPane::OnKillFocusPositionCustom()
{
    ApplyAmount(UserUnitsEditor::kPositionCustomAmount, IDC_CU_POSITION_CUSTOM_AMOUNT);
}

void CCustomLoadUnitPane::OnKillFocusVelocityLoad()
{
    ApplyAmount(UserUnitsEditor::kVelocityCustomLoadAmount, IDC_CU_VELOCITY_LOAD_AMOUNT);
}

void CCustomLoadUnitPane::OnKillFocusVelocityCustom()
{
    ApplyAmount(UserUnitsEditor::kVelocityCustomAmount, IDC_CU_VELOCITY_CUSTOM_AMOUNT);
}

void CCustomLoadUnitPane::OnKillFocusPositionName()
{
    ApplyName(UserUnitsEditor::kPositionCustomName, IDC_CU_POSITION_NAME);
}

void CCustomLoadUnitPane::OnKillFocusVelocityName()
{
    ApplyName(UserUnitsEditor::kVelocityCustomName, IDC_CU_VELOCITY_NAME);
}
