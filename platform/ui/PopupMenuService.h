#pragma once
// Popup menus at a point go through this service so that no test blocks in a
// menu's own event loop: the program shows the menu with Qt, tests install a
// scripted service that picks an item (or none) and records what was offered.

#include <memory>

#include "platform/ui/Point.h"
#include "platform/ui/UiDefs.h"

class CMenu;

class IPopupMenuService {
public:
    virtual ~IPopupMenuService() = default;
    // Shows the menu at a screen point and answers the chosen command id, or 0
    // when the menu was dismissed.
    virtual UINT Track(CMenu& menu, CPoint screenPoint) = 0;
};

IPopupMenuService& GetPopupMenuService();
std::shared_ptr<IPopupMenuService> SetPopupMenuService(std::shared_ptr<IPopupMenuService> service);
