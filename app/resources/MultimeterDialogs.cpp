// Dialog 216: the multimeter view. The three displays are empty areas the
// view puts its seven-segment displays on.

#include "app/resources/MultimeterResources.h"

namespace kv_resources {

namespace {

// Lays out the multimeter view as a constant control table, wraps it in a template and hands that
// to the shared resource table on request. The scale radios and their labels use bare ids that
// must stay in step with the FIRST and LAST ranges in the header. Rows are 12 units apart: radio
// 2771 is the third, at 98 + 2 * 12 = 122, and its label 3003 sits one unit lower. WS_GROUP on the
// first radio opens the group, and on "Auto Scaling" it closes it.
constexpr DlgControl kControls[] = {
    dlg::CTEXT("", IDC_MULTIMETER_NAME, 8, 6, 214, 10),
    dlg::CONTROL("", IDC_MULTIMETER_VALUE, CtlKind::Custom, WS_TABSTOP, 64, 18, 102, 34),
    dlg::CTEXT("", IDC_MULTIMETER_VALUE_UNIT, 64, 54, 102, 9),
    dlg::PUSHBUTTON("Change Signal", IDC_MULTIMETER_CHANGE_SIGNAL, 88, 66, 54, 14, WS_TABSTOP),
    dlg::CTEXT("Maximum", IDC_STATIC, 147, 88, 77, 9),
    dlg::CONTROL("", IDC_MULTIMETER_MAXIMUM, CtlKind::Custom, WS_TABSTOP, 147, 98, 77, 23),
    dlg::CTEXT("", IDC_MULTIMETER_MAXIMUM_UNIT, 147, 123, 77, 9),
    dlg::PUSHBUTTON("Reset", IDC_MULTIMETER_RESET_MAXIMUM, 165, 136, 40, 14, WS_TABSTOP),
    dlg::GROUPBOX("Scaling", IDC_STATIC, 88, 86, 56, 96),
    dlg::AUTORADIOBUTTON("", 2769, 94, 98, 10, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("", 2770, 94, 110, 10, 10),
    dlg::AUTORADIOBUTTON("", 2771, 94, 122, 10, 10),
    dlg::AUTORADIOBUTTON("", 2772, 94, 134, 10, 10),
    dlg::AUTORADIOBUTTON("", 2773, 94, 146, 10, 10),
    dlg::LTEXT("", 3001, 106, 99, 36, 9),
    dlg::LTEXT("", 3002, 106, 111, 36, 9),
    dlg::LTEXT("", 3003, 106, 123, 36, 9),
    dlg::LTEXT("", 3004, 106, 135, 36, 9),
    dlg::LTEXT("", 3005, 106, 147, 36, 9),
    dlg::AUTOCHECKBOX("Auto Scaling", IDC_MULTIMETER_AUTO_SCALING, 92, 164, 50, 10, WS_GROUP | WS_TABSTOP),
    dlg::CTEXT("Minimum", IDC_STATIC, 6, 88, 77, 9),
    dlg::CONTROL("", IDC_MULTIMETER_MINIMUM, CtlKind::Custom, WS_TABSTOP, 6, 98, 77, 23),
    dlg::CTEXT("", IDC_MULTIMETER_MINIMUM_UNIT, 6, 123, 77, 9),
    dlg::PUSHBUTTON("Reset", IDC_MULTIMETER_RESET_MINIMUM, 24, 136, 40, 14, WS_TABSTOP),
};
// The right column ends at 147 + 77 = 224 of 230 units, mirroring the left margin of 6.
constexpr DlgTemplate kView{IDD_MULTIMETER, "", 0, 0, 230, 190, WS_CHILD, "MS Sans Serif", 8, kControls};

}  // namespace

void EnsureMultimeterResources()
{
    // The id alone decides, so a template already held under 216 stays in place.
    if (CResourceTable::Instance().FindDialog(IDD_MULTIMETER) == nullptr) {
        CResourceTable::Instance().AddDialog(kView);
    }
}

}  // namespace kv_resources
