/*
 * Fills the quick signal menu from the available rows of the signal table and opens menus centred
 * under their button. Signal ids serve as command ids, so a choice reaches the owner as
 * WM_COMMAND.
 */
#include "app/scope/SignalMenus.h"

#include <QMenu>

#include "app/scope/ScopeSignalTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

namespace kv_scope {

namespace {

// The quick menu's signals; 0 marks a separator.
constexpr int kQuickSignals[] = {75, 76, 0, 1, 3, 6, 0, 48, 50, 53, 0, 29, 0};

}  // namespace

UINT TrackCentredPopupMenu(CMenu& menu, const CRect& button, CWnd& owner)
{
    // The window layer places a popup by its left edge.
    const int halfWidth = menu.GetQMenu() != nullptr ? menu.GetQMenu()->sizeHint().width() / 2 : 0;
    // With the button's left edge at 300 and a menu 200 wide, the popup starts at 300 + 125 - 100
    // = 325.
    const UINT chosen =
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, button.left + kMenuOffsetX - halfWidth, button.top, &owner);
    // TPM_RETURNCMD returns the choice instead of sending it, so it is sent here.
    if (chosen != 0)
        owner.SendMessage(WM_COMMAND, chosen, 0);
    return chosen;
}

void FillQuickSignalMenu(CMenu& menu, UINT advancedCommand)
{
    const ScopeSignalMap& table = ScopeSignalTable();
    bool appended = false;
    for (int id : kQuickSignals) {
        if (id == 0) {
            // A group without available signals adds no separator, which avoids double lines.
            if (appended)
                menu.AppendMenu(MF_SEPARATOR);
            appended = false;
            continue;
        }
        const auto found = table.find(id);
        if (found == table.end() || !found->second.available)
            continue;
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), found->second.name);
        appended = true;
    }
    menu.AppendMenu(MF_STRING, advancedCommand, "Advanced Menu...");
}

}  // namespace kv_scope
