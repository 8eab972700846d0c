// Dialogs 548 (analog input source), 553 (interface input source), 554
// (source message) and 555 (resource conflict). The two input lists are
// check lists that the window layer draws with their check boxes, so they are
// not owner-drawn here; the conflict list is.

#include "app/resources/CommandSourceResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kInputList = LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kReadOnlyEdit = ES_AUTOHSCROLL | ES_READONLY;

constexpr DlgControl kAnalogControls[] = {
    dlg::LTEXT("Select Available Input:", IDC_STATIC, 4, 4, 155, 8),
    dlg::LISTBOX(IDC_CS_ANALOG_LIST, 4, 14, 155, 52, kInputList),
    dlg::LTEXT("", IDC_CS_ANALOG_PLACE, 2, 70, 158, 87, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kAnalog{IDD_CS_ANALOG_INPUT, "", 0, 0, 163, 162, WS_CHILD, "MS Shell Dlg", 8, kAnalogControls};

constexpr DlgControl kInterfaceControls[] = {
    dlg::LTEXT("Select Available Input:", IDC_STATIC, 4, 4, 155, 8),
    dlg::LISTBOX(IDC_CS_INTERFACE_LIST, 4, 14, 155, 100, kInputList),
    dlg::LTEXT("Register:", IDC_STATIC, 4, 124, 34, 8),
    dlg::EDITTEXT(IDC_CS_INTERFACE_REGISTER, 40, 122, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("h", IDC_STATIC, 104, 124, 10, 8),
    dlg::LTEXT("Scaled:", IDC_STATIC, 4, 142, 34, 8),
    dlg::EDITTEXT(IDC_CS_INTERFACE_SCALED, 40, 140, 60, 12, kReadOnlyEdit),
    dlg::LTEXT("", IDC_CS_INTERFACE_UNITS, 104, 142, 57, 8),
};
constexpr DlgTemplate kInterface{IDD_CS_INTERFACE_INPUT, "", 0, 0, 163, 186, WS_CHILD, "MS Shell Dlg", 8,
                                 kInterfaceControls};

constexpr DlgControl kMessageControls[] = {
    dlg::LTEXT("", IDC_CS_MESSAGE_TEXT, 4, 4, 238, 60),
};
constexpr DlgTemplate kMessage{IDD_CS_MESSAGE, "", 0, 0, 246, 186, WS_CHILD, "MS Shell Dlg", 8, kMessageControls};

constexpr DlgControl kConflictControls[] = {
    dlg::LTEXT("This source requires shared hardware resource(s) that are already in use.", IDC_STATIC, 4, 4, 155, 26),
    dlg::LISTBOX(IDC_CS_CONFLICT_LIST, 4, 32, 155, 80,
                 LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_DISABLED),
    dlg::LTEXT("To use this source, first reconfigure the drive such that the resource(s) are no longer in use.",
               IDC_STATIC, 4, 118, 155, 34),
};
constexpr DlgTemplate kConflict{IDD_CS_RESOURCE_CONFLICT, "", 0, 0, 163, 186, WS_CHILD, "MS Shell Dlg", 8,
                                kConflictControls};

}  // namespace

void EnsureCommandSourceResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_CS_ANALOG_INPUT) != nullptr)
        return;
    table.AddDialog(kAnalog);
    table.AddDialog(kInterface);
    table.AddDialog(kMessage);
    table.AddDialog(kConflict);
}

}  // namespace kv_resources
