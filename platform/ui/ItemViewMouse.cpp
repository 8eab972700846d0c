/*
 * Turns the raw mouse events of an item view into clicks, double clicks, right clicks and drag
 * starts for one handler. A left press is only remembered; the moves or the release after it
 * decide between a drag and a click, so one press never gives both. Events are not consumed, and
 * the view goes on to handle them itself.
 */
#include "platform/ui/ItemViewMouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

#include "platform/ui/FaultReporter.h"

void ItemViewMouse::Watch(QAbstractItemView* view, Handler handler)
{
    // Item views receive their mouse events on the viewport, so a filter on the view itself would
    // miss them.
    view->viewport()->installEventFilter(new ItemViewMouse(view, std::move(handler)));
}

bool ItemViewMouse::eventFilter(QObject*, QEvent* event)
{
    const auto run = [this](Action action, QPoint pos) {
        SafeCall("item view mouse", [&] { m_handler(action, pos); });
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressPos = e->position().toPoint();
            m_pressed = true;
            m_dragging = false;
        } else if (e->button() == Qt::RightButton) {
            run(Action::RightClick, e->position().toPoint());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Horizontal and vertical travel are added: with a start distance of 10, 6 right and 4
        // down begins a drag.
        if (m_pressed && !m_dragging && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            // Reports where the button went down, since the mouse may be over another item by now.
            run(Action::BeginDrag, m_pressPos);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            if (!m_dragging)
                run(Action::Click, e->position().toPoint());
        }
        break;
    }
    // Qt sends this in place of the second press, so m_pressed stays false and the release that
    // follows adds no Click.
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            run(Action::DoubleClick, e->position().toPoint());
        break;
    }
    default:
        break;
    }
    return false;
}
