// Dialogs 1058 (the Programmable Limit Switch page) and 1057 (one switch
// pattern, placed twice on the page).

#include "app/resources/LimitSwitchResources.h"

namespace kv_resources {

namespace {

// Describes the limit switch page and the pane for one switch pattern, and puts both into the
// resource table. The view only marks where its two panes go; both are built from the one pattern
// template. The template functions give the layouts directly, while finding them by id needs a
// registering call first.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

constexpr DlgControl kViewControls[] = {
    dlg::LTEXT("Source:", IDC_STATIC, 10, 12, 30, 8),
    dlg::COMBOBOX(IDC_PLS_SOURCE, 45, 10, 130, 60, kList),
    dlg::AUTOCHECKBOX("Rollover", IDC_PLS_ROLLOVER_MODE, 10, 30, 50, 10, WS_TABSTOP),
    dlg::EDITTEXT(IDC_PLS_ROLLOVER, 65, 28, 70, 12, kEdit),
    dlg::LTEXT("", IDC_PLS_ROLLOVER_UNIT, 140, 30, 45, 8),
    dlg::GROUPBOX("PLS 1", IDC_PLS_GROUP_1, 7, 46, 178, 158),
    dlg::LTEXT("", IDC_PLS_PLACE_1, 14, 58, 157, 137, NOT_WS_VISIBLE),
    dlg::GROUPBOX("PLS 2", IDC_PLS_GROUP_2, 7, 208, 178, 158),
    dlg::LTEXT("", IDC_PLS_PLACE_2, 14, 220, 157, 137, NOT_WS_VISIBLE),
};

// Each hidden place label is 157 by 137 units, exactly the size of kPattern. Whoever resizes one
// has to resize the other, or the pane no longer fits its place.
constexpr DlgTemplate kView{IDD_PLS_VIEW, "", 0, 0, 192, 374, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

constexpr DlgControl kPatternControls[] = {
    dlg::AUTOCHECKBOX("Enable", IDC_PAT_ENABLE, 4, 2, 60, 10, WS_TABSTOP),
    dlg::LTEXT("Level:", IDC_PAT_LEVEL_LABEL, 4, 17, 45, 8),
    dlg::AUTORADIOBUTTON("Active High", IDC_PAT_ACTIVE_HIGH, 52, 16, 50, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Active Low", IDC_PAT_ACTIVE_LOW, 104, 16, 50, 10),
    dlg::LTEXT("Direction:", IDC_PAT_DIRECTION_LABEL, 4, 31, 45, 8),
    dlg::COMBOBOX(IDC_PAT_DIRECTION, 52, 29, 90, 60, kList),
    dlg::LTEXT("Type:", IDC_PAT_TYPE_LABEL, 4, 46, 45, 8),
    dlg::COMBOBOX(IDC_PAT_TYPE, 52, 44, 90, 60, kList),
    dlg::LTEXT("Lower Edge:", IDC_PAT_LOWER_LABEL, 4, 61, 45, 8),
    dlg::EDITTEXT(IDC_PAT_LOWER, 52, 59, 60, 12, kEdit),
    dlg::LTEXT("", IDC_PAT_LOWER_UNIT, 116, 61, 40, 8),
    dlg::LTEXT("Upper Edge:", IDC_PAT_UPPER_LABEL, 4, 76, 45, 8),
    dlg::EDITTEXT(IDC_PAT_UPPER, 52, 74, 60, 12, kEdit),
    dlg::LTEXT("", IDC_PAT_UPPER_UNIT, 116, 76, 40, 8),
    dlg::LTEXT("Pulse Time:", IDC_PAT_PULSE_LABEL, 4, 91, 45, 8),
    dlg::EDITTEXT(IDC_PAT_PULSE, 52, 89, 60, 12, kEdit),
    dlg::LTEXT("s", IDC_PAT_PULSE_UNIT, 116, 91, 40, 8),
    dlg::LTEXT("Repeats:", IDC_PAT_REPEATS_LABEL, 4, 106, 45, 8),
    dlg::EDITTEXT(IDC_PAT_REPEATS, 52, 104, 40, 12, kEdit),
    dlg::AUTOCHECKBOX("Infinite", IDC_PAT_INFINITE, 98, 105, 50, 10, WS_TABSTOP),
    dlg::LTEXT("Repeat Delta:", IDC_PAT_DELTA_LABEL, 4, 121, 45, 8),
    dlg::EDITTEXT(IDC_PAT_DELTA, 52, 119, 60, 12, kEdit),
    dlg::LTEXT("", IDC_PAT_DELTA_UNIT, 116, 121, 40, 8),
};

// Active High opens the radio group and Active Low, without WS_GROUP, joins it. The direction and
// type lists start empty, and the edge and delta units blank, until code fills them.
constexpr DlgTemplate kPattern{IDD_PLS_PATTERN, "", 0, 0, 157, 137, WS_CHILD, "MS Shell Dlg", 8, kPatternControls};

}  // namespace

const DlgTemplate& LimitSwitchViewTemplate()
{
    return kView;
}

const DlgTemplate& LimitSwitchPatternTemplate()
{
    return kPattern;
}

// Adds both templates on every call; EnsureLimitSwitchResources is the guarded way in.
void RegisterLimitSwitchResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kView);
    table.AddDialog(kPattern);
}

void EnsureLimitSwitchResources()
{
    // Initialized on the first call only, which is what limits the registering to one run; the
    // value is not used.
    static const bool registered = [] {
        RegisterLimitSwitchResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
