// Dialog 584 of the TPDO events page, 520 by 290 dialog units: the tree of
// transmit PDOs on the left; on the right the timer, bit-monitor and value
// event lists (wide enough for their columns of 556 pixels), "Clear All"
// under them and the event settings at the bottom. Every event-settings
// control starts disabled.

#include "app/resources/PdoEventsResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kOff = WS_DISABLED;
constexpr DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

constexpr DlgControl kEventsControls[] = {
    dlg::LTEXT("Available PDOs:", IDC_STATIC, 7, 7, 100, 9),
    dlg::CONTROL("", IDC_EVENTS_TREE, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                 106, 265),
    dlg::LTEXT("Timer Events:", IDC_STATIC, 121, 7, 100, 9),
    dlg::CONTROL("", IDC_EVENTS_TIMER_LIST, CtlKind::ListView, kListStyle, 121, 18, 392, 42),
    dlg::LTEXT("Bit Monitor Events:", IDC_STATIC, 121, 64, 100, 9),
    dlg::CONTROL("", IDC_EVENTS_BIT_MONITOR_LIST, CtlKind::ListView, kListStyle, 121, 75, 392, 42),
    dlg::LTEXT("Value Events:", IDC_STATIC, 121, 121, 100, 9),
    dlg::CONTROL("", IDC_EVENTS_VALUE_LIST, CtlKind::ListView, kListStyle, 121, 132, 392, 42),
    dlg::PUSHBUTTON("Clear All", IDC_EVENTS_CLEAR_ALL, 453, 179, 60, 14, WS_TABSTOP),
    dlg::GROUPBOX("Event Settings", IDC_EVENTS_SETTINGS_GROUP, 121, 197, 392, 86, kOff),
    dlg::LTEXT("Assigned PDOs:", IDC_EVENTS_ASSIGNED_LABEL, 129, 212, 62, 9, kOff),
    dlg::COMBOBOX(IDC_EVENTS_ASSIGNED, 195, 210, 60, 90, CBS_DROPDOWNLIST | WS_VSCROLL | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("Remove", IDC_EVENTS_REMOVE, 261, 209, 50, 14, kOff | WS_TABSTOP),
    dlg::LTEXT("Event Value:", IDC_EVENTS_VALUE_LABEL, 129, 230, 62, 9, kOff),
    dlg::EDITTEXT(IDC_EVENTS_VALUE, 195, 228, 60, 12, ES_AUTOHSCROLL | kOff | WS_TABSTOP),
    dlg::LTEXT("", IDC_EVENTS_VALUE_UNIT, 259, 230, 20, 9, kOff),
    dlg::LTEXT("Observed Object:", IDC_EVENTS_OBJECT_LABEL, 129, 248, 62, 9, kOff),
    dlg::COMBOBOX(IDC_EVENTS_OBJECT, 195, 246, 150, 120, CBS_DROPDOWNLIST | WS_VSCROLL | kOff | WS_TABSTOP),
    dlg::LTEXT("Direction:", IDC_EVENTS_DIRECTION_LABEL, 129, 266, 62, 9, kOff),
    dlg::COMBOBOX_ITEMS(IDC_EVENTS_DIRECTION, 195, 264, 60, 40, CBS_DROPDOWNLIST | kOff | WS_TABSTOP,
                        "Negative\nPositive"),
};

constexpr DlgTemplate kEvents{IDD_PDO_EVENTS, "", 0, 0, 520, 290, WS_CHILD, "MS Shell Dlg", 8, kEventsControls};

}  // namespace

const DlgTemplate& PdoEventsTemplate()
{
    return kEvents;
}

void RegisterPdoEventsResources()
{
    CResourceTable::Instance().AddDialog(kEvents);
}

}  // namespace kv_resources
