// Dialog 333 ("AutoCommutation Feedback "): did the motor move as far as the
// warning announced? The two buttons carry the answers, their texts set
// when the dialog opens.

#include "app/resources/AutoCommTravelResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kTravelControls[] = {
    dlg::DEFPUSHBUTTON("", IDOK, 10, 10, 300, 18, WS_TABSTOP),
    dlg::PUSHBUTTON("", IDCANCEL, 10, 34, 300, 18, WS_TABSTOP),
};

constexpr DlgTemplate kTravel{IDD_AUTOCOMM_TRAVEL,
                              "AutoCommutation Feedback ",
                              0,
                              0,
                              320,
                              62,
                              DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              "MS Shell Dlg",
                              8,
                              kTravelControls};

}  // namespace

const DlgTemplate& AutoCommTravelTemplate()
{
    return kTravel;
}

void EnsureAutoCommTravelResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_AUTOCOMM_TRAVEL) == nullptr)
        table.AddDialog(kTravel);
}

}  // namespace kv_resources
