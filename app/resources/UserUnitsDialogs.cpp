// Dialogs 1045 (User Units view) and 1046 (custom load-unit pane).

#include "app/resources/UserUnitsResources.h"

namespace kv_resources {

namespace {

// Defines the User Units view and the custom load-unit pane as constant templates, and offers them
// both by reference and through the resource table. The view keeps a hidden text control as the
// place for the pane, so the two sizes belong together. The accessors return the same objects that
// RegisterUserUnitsResources adds, and they work whether or not it has run.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Without ES_NUMBER the edit accepts any text, including a decimal point, so whoever reads an
// amount has to parse and check it.
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_TABSTOP;

// Each row reads as a sentence: position (or velocity), feedback amount,
// feedback unit, "=", load amount, load unit.
constexpr DlgControl kUserUnitsControls[] = {
    dlg::GROUPBOX("System", IDC_STATIC, 4, 4, 281, 46),
    dlg::LTEXT("Torque", IDC_UU_TORQUE_LABEL, 12, 18, 50, 8),
    dlg::COMBOBOX(IDC_UU_TORQUE_UNIT, 66, 16, 70, 100, kCombo),
    dlg::LTEXT("Temperature", IDC_STATIC, 12, 34, 50, 8),
    dlg::COMBOBOX(IDC_UU_TEMPERATURE_UNIT, 66, 32, 70, 100, kCombo),
    dlg::GROUPBOX("Feedback", IDC_STATIC, 4, 54, 134, 60),
    dlg::LTEXT("Position", IDC_STATIC, 10, 80, 34, 8),
    dlg::EDITTEXT(IDC_UU_POSITION_FEEDBACK_AMOUNT, 44, 78, 40, 12, kNumber),
    dlg::COMBOBOX(IDC_UU_POSITION_FEEDBACK_UNIT, 88, 78, 46, 100, kCombo),
    dlg::LTEXT("Velocity", IDC_STATIC, 10, 96, 34, 8),
    dlg::EDITTEXT(IDC_UU_VELOCITY_FEEDBACK_AMOUNT, 44, 94, 40, 12, kNumber),
    dlg::COMBOBOX(IDC_UU_VELOCITY_FEEDBACK_UNIT, 88, 94, 46, 100, kCombo),
    dlg::CTEXT("=", IDC_STATIC, 139, 80, 10, 8),
    dlg::CTEXT("=", IDC_STATIC, 139, 96, 10, 8),
    dlg::GROUPBOX("Load", IDC_STATIC, 150, 54, 135, 60),
    dlg::COMBOBOX(IDC_UU_LOAD_KIND, 156, 62, 60, 60, kCombo),
    dlg::EDITTEXT(IDC_UU_POSITION_LOAD_AMOUNT, 156, 78, 40, 12, kNumber),
    dlg::COMBOBOX(IDC_UU_POSITION_LOAD_UNIT, 200, 78, 60, 100, kCombo),
    dlg::EDITTEXT(IDC_UU_VELOCITY_LOAD_AMOUNT, 156, 94, 40, 12, kNumber),
    dlg::COMBOBOX(IDC_UU_VELOCITY_LOAD_UNIT, 200, 94, 60, 100, kCombo),
    dlg::AUTOCHECKBOX("Custom Units", IDC_UU_CUSTOM_UNITS, 8, 120, 80, 10, WS_TABSTOP),
    dlg::LTEXT("", IDC_UU_CUSTOM_PLACE, 6, 134, 276, 51, NOT_WS_VISIBLE),
};

// The place for the custom pane ends at 134 + 51 = 185, which leaves 8 units below it in the
// height of 193. Its 276 x 51 must stay equal to the size of kCustomLoadUnit.
constexpr DlgTemplate kUserUnits{IDD_USER_UNITS, "", 0, 0, 289, 193, WS_CHILD, "MS Shell Dlg", 8, kUserUnitsControls};

// An amount in the load unit equals an amount of the custom unit, named in
// the last edit.
constexpr DlgControl kCustomLoadUnitControls[] = {
    dlg::GROUPBOX("Custom", IDC_STATIC, 0, 0, 276, 51),
    dlg::LTEXT("Position", IDC_STATIC, 6, 16, 34, 8),
    dlg::EDITTEXT(IDC_CU_POSITION_LOAD_AMOUNT, 42, 14, 40, 12, kNumber),
    dlg::LTEXT("", IDC_CU_POSITION_UNIT, 86, 16, 40, 8),
    dlg::CTEXT("=", IDC_STATIC, 128, 16, 10, 8),
    dlg::EDITTEXT(IDC_CU_POSITION_CUSTOM_AMOUNT, 140, 14, 40, 12, kNumber),
    dlg::EDITTEXT(IDC_CU_POSITION_NAME, 184, 14, 86, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Velocity", IDC_STATIC, 6, 33, 34, 8),
    dlg::EDITTEXT(IDC_CU_VELOCITY_LOAD_AMOUNT, 42, 31, 40, 12, kNumber),
    dlg::LTEXT("", IDC_CU_VELOCITY_UNIT, 86, 33, 40, 8),
    dlg::CTEXT("=", IDC_STATIC, 128, 33, 10, 8),
    dlg::EDITTEXT(IDC_CU_VELOCITY_CUSTOM_AMOUNT, 140, 31, 40, 12, kNumber),
    dlg::EDITTEXT(IDC_CU_VELOCITY_NAME, 184, 31, 86, 12, ES_AUTOHSCROLL | WS_TABSTOP),
};

// Both rows have the same columns, the second 17 units lower. The unit texts start empty and have
// their own ids, so they can be filled in at run time.
constexpr DlgTemplate kCustomLoadUnit{IDD_CUSTOM_LOAD_UNIT,   "", 0, 0, 276, 51, WS_CHILD, "MS Shell Dlg", 8,
                                      kCustomLoadUnitControls};

}  // namespace

// The reference stays valid for the whole run, since the template has static storage.
const DlgTemplate& UserUnitsTemplate()
{
    return kUserUnits;
}

const DlgTemplate& CustomLoadUnitTemplate()
{
    return kCustomLoadUnit;
}

// There is no once-only guard: each call passes both templates to AddDialog again.
void RegisterUserUnitsResources()
{
    CResourceTable::Instance().AddDialog(kUserUnits);
    CResourceTable::Instance().AddDialog(kCustomLoadUnit);
}

}  // namespace kv_resources
