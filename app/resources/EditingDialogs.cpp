// Dialog 1019 (information pane).

#include "app/resources/EditingResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kInfoPaneControls[] = {
    dlg::ICON("#816", IDC_INFO_PANE_ICON, 4, 4, 20, 20),
    dlg::LTEXT("Changes made on this View will be Applied to the Drive immediately.", IDC_INFO_PANE_TEXT, 30, 8, 250,
               10),
};

// The controls fit the pane with a small margin: the icon ends at 4 + 20 = 24 of 28 units in
// height, and the text at 30 + 250 = 280 of 290 in width.
constexpr DlgTemplate kInfoPane{IDD_INFO_PANE, "", 0, 0, 290, 28, WS_CHILD, "MS Shell Dlg", 8, kInfoPaneControls};

}  // namespace

const DlgTemplate& InfoPaneTemplate()
{
    return kInfoPane;
}

void RegisterEditingResources()
{
    CResourceTable::Instance().AddDialog(kInfoPane);
}

}  // namespace kv_resources
