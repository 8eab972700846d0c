// Form 300 ("AutoComm"): the start button, then the present values and the
// values of the last run side by side, row by row: motor encoder, index,
// resolution and polarity; the halls section (hall sensors and commutation
// angle); the commutation section (type and synchronisation).

#include "app/resources/AutoCommViewResources.h"

namespace kv_resources {

namespace {

// CBS_DROPDOWNLIST limits the user to the listed entries; no free text can be typed.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Present values look like sunken boxes but are static texts, and one that is too long is cut off
// instead of wrapping.
constexpr DWORD kShown = SS_LEFTNOWORDWRAP | SS_SUNKEN;

// Columns: row label, present value, AutoComm value, unit.
constexpr short kLabel = 18;
// The value boxes are 70 units wide, so this column ends at 178, before the next begins at 196.
constexpr short kPresent = 108;
constexpr short kAutoComm = 196;
// The AutoComm boxes end at 196 + 70 = 266, which leaves 4 units before the unit text.
constexpr short kUnit = 270;

// The present-value boxes are plain CHECKBOX controls, which do not toggle when clicked, so only
// code changes them; the AutoComm ones toggle by themselves. Within a row, the 12-unit boxes start
// 2 units above their 8-unit label, as 93 against 95 for the resolution. The section lines are
// sunken texts one unit high, and both end at 316: 54 + 262 and 64 + 252. A combo's height of 60
// covers its dropped list. The reacquire box and the combo beside it start hidden.
constexpr DlgControl kControls[] = {
    dlg::PUSHBUTTON("Start AutoCommutation", IDC_AC_START, 12, 8, 100, 14, WS_TABSTOP),
    dlg::AUTOCHECKBOX("Reacquire Commutation", IDC_AC_REACQUIRE, 124, 10, 100, 10, WS_TABSTOP | NOT_WS_VISIBLE),
    dlg::COMBOBOX(IDC_AC_HIDDEN_COMBO, 232, 8, 80, 60, kList | NOT_WS_VISIBLE),
    dlg::GROUPBOX("AutoComm Details", IDC_STATIC, 6, 28, 318, 208),
    dlg::LTEXT("Present Values:", IDC_STATIC, kPresent, 40, 80, 8),
    dlg::LTEXT("AutoComm Values:", IDC_STATIC, kAutoComm, 40, 80, 8),
    dlg::LTEXT("Feedback", IDC_STATIC, 12, 52, 60, 8),

    dlg::LTEXT("Motor Encoder:", IDC_AC_ENCODER_LABEL, kLabel, 66, 86, 8),
    dlg::CHECKBOX("", IDC_AC_PRESENT_ENCODER, kPresent, 65, 12, 10),
    dlg::AUTOCHECKBOX("", IDC_AC_ENCODER, kAutoComm, 65, 12, 10, WS_TABSTOP),
    dlg::LTEXT("Index:", IDC_AC_INDEX_LABEL, kLabel, 80, 86, 8),
    dlg::CHECKBOX("", IDC_AC_PRESENT_INDEX, kPresent, 79, 12, 10),
    dlg::AUTOCHECKBOX("", IDC_AC_INDEX, kAutoComm, 79, 12, 10, WS_TABSTOP),
    dlg::LTEXT("Resolution:", IDC_AC_RESOLUTION_LABEL, kLabel, 95, 86, 8),
    dlg::LTEXT("", IDC_AC_PRESENT_RESOLUTION, kPresent, 93, 70, 12, kShown),
    dlg::EDITTEXT(IDC_AC_RESOLUTION, kAutoComm, 93, 70, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("", IDC_AC_RESOLUTION_UNIT, kUnit, 95, 50, 8),
    dlg::LTEXT("Polarity:", IDC_AC_POLARITY_LABEL, kLabel, 111, 86, 8),
    dlg::LTEXT("", IDC_AC_PRESENT_POLARITY, kPresent, 109, 70, 12, kShown),
    dlg::COMBOBOX(IDC_AC_POLARITY, kAutoComm, 109, 70, 60, kList),

    dlg::LTEXT("Halls", IDC_AC_HALLS_SECTION, 12, 130, 40, 8),
    dlg::LTEXT("", IDC_AC_HALLS_LINE, 54, 134, 262, 1, SS_SUNKEN),
    dlg::LTEXT("Hall Sensors:", IDC_AC_HALLS_LABEL, kLabel, 144, 86, 8),
    dlg::CHECKBOX("", IDC_AC_PRESENT_HALLS, kPresent, 143, 12, 10),
    dlg::AUTOCHECKBOX("", IDC_AC_HALLS, kAutoComm, 143, 12, 10, WS_TABSTOP),
    dlg::LTEXT("Commutation Angle:", IDC_AC_ANGLE_LABEL, kLabel, 160, 86, 8),
    dlg::LTEXT("", IDC_AC_PRESENT_PHASING, kPresent, 158, 70, 12, kShown),
    dlg::COMBOBOX(IDC_AC_PHASING, kAutoComm, 158, 70, 60, kList),

    dlg::LTEXT("Commutation", IDC_AC_COMMUTATION_SECTION, 12, 180, 50, 8),
    dlg::LTEXT("", IDC_AC_COMMUTATION_LINE, 64, 184, 252, 1, SS_SUNKEN),
    dlg::LTEXT("Type:", IDC_AC_TYPE_LABEL, kLabel, 196, 86, 8),
    dlg::LTEXT("", IDC_AC_PRESENT_TYPE, kPresent, 194, 70, 12, kShown),
    dlg::COMBOBOX(IDC_AC_TYPE, kAutoComm, 194, 70, 60, kList),
    dlg::LTEXT("Sync:", IDC_AC_SYNC_LABEL, kLabel, 214, 86, 8),
    dlg::LTEXT("", IDC_AC_PRESENT_SYNC, kPresent, 212, 70, 12, kShown),
    dlg::COMBOBOX(IDC_AC_SYNC, kAutoComm, 212, 70, 60, kList),
};

// The details group ends at 324 across and 236 down, so the form keeps a margin of 6 units on both
// sides.
constexpr DlgTemplate kAutoCommView{IDD_AUTOCOMM_RESULTS, "", 0, 0, 330, 242, WS_CHILD, "MS Shell Dlg", 8, kControls};

}  // namespace

// Gives access to the template without registering it; looking it up by id in the table needs
// EnsureAutoCommViewResources first.
const DlgTemplate& AutoCommViewTemplate()
{
    return kAutoCommView;
}

void EnsureAutoCommViewResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // The lookup makes repeated calls harmless, and a template already registered under this id is
    // kept.
    if (table.FindDialog(IDD_AUTOCOMM_RESULTS) == nullptr)
        table.AddDialog(kAutoCommView);
}

}  // namespace kv_resources
