// Dialog 1060 ("Digital I/O Conflicts").

#include "app/resources/DigitalIOResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kConflictControls[] = {
    dlg::ICON("#816", IDC_PDIO_CONFLICT_ICON, 7, 7, 20, 20),
    dlg::LTEXT("Conflicts with existing Digital I/O function assignments have been detected.", IDC_STATIC, 33, 7, 102,
               26),
    dlg::CONTROL("", IDC_PDIO_CONFLICT_LIST, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 7, 37, 128, 80),
    dlg::LTEXT("Should Kavelin over-ride these assignments?", IDC_STATIC, 7, 122, 128, 18),
    dlg::DEFPUSHBUTTON("Ok", IDOK, 23, 142, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 79, 142, 50, 14, WS_TABSTOP),
};
constexpr DlgTemplate kConflict{IDD_PDIO_CONFLICT,
                                "Digital I/O Conflicts",
                                0,
                                0,
                                142,
                                161,
                                DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "MS Shell Dlg",
                                8,
                                kConflictControls};

}  // namespace

void RegisterDigitalIOResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kConflict);
}

void EnsureDigitalIOResources()
{
    if (CResourceTable::Instance().FindDialog(IDD_PDIO_CONFLICT) == nullptr) {
        RegisterDigitalIOResources();
    }
}

}  // namespace kv_resources
