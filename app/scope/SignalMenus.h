#pragma once
// What the scope's and the multimeter's signal menus share: they open under
// their button, centred on a point a fixed distance right of the button's
// left edge, and the chosen command goes to the owner as a menu command;
// the quick menus of the scope window and of its trigger source list the
// same short signal list.

#include "platform/ui/Rect.h"
#include "platform/ui/UiDefs.h"

class CMenu;
class CWnd;

namespace kv_scope {

// The distance of the menu's centre from the button's left edge, in pixels.
constexpr int kMenuOffsetX = 125;

// Opens the menu centred on the button's point and sends the chosen command
// to the owner; answers the command (0: none chosen).
UINT TrackCentredPopupMenu(CMenu& menu, const CRect& button, CWnd& owner);

// Fills a quick signal menu: the short signal list (those of the scope
// signal table that are available), then the item that opens the advanced
// menu.
void FillQuickSignalMenu(CMenu& menu, UINT advancedCommand);

}  // namespace kv_scope
