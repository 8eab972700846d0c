/*
 * Shows a popup menu with Qt's blocking exec and turns the picked action into its command id. Both
 * free functions reach one function-local slot, so a service set there serves the calls that
 * follow.
 */
#include "platform/ui/PopupMenuService.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/Menu.h"
#include "platform/ui/ServiceSlot.h"

namespace {

class QtPopupMenuService : public IPopupMenuService {
public:
    UINT Track(CMenu& menu, CPoint pt) override
    {
        QMenu* m = menu.GetQMenu();
        if (!m)
            return 0;
        QAction* chosen = m->exec(QPoint(pt.x, pt.y));
        // A dismissed menu gives a null action and so 0, as does an action whose data is no
        // number.
        return chosen ? chosen->data().toUInt() : 0;
    }
};

ServiceSlot<IPopupMenuService>& Slot()
{
    static ServiceSlot<IPopupMenuService> slot(
        []() -> std::shared_ptr<IPopupMenuService> { return std::make_shared<QtPopupMenuService>(); });
    return slot;
}

}  // namespace

IPopupMenuService& GetPopupMenuService()
{
    return *Slot().Get();
}

std::shared_ptr<IPopupMenuService> SetPopupMenuService(std::shared_ptr<IPopupMenuService> service)
{
    return Slot().Set(std::move(service));
}
