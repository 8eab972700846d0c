#pragma once
// Mouse notifications of the item views (tree, report list, grid): clicks,
// double clicks, right clicks and the start of a drag, in viewport
// coordinates, reported as the window system's list and tree controls report
// them.

#include <QObject>
#include <QPoint>
#include <functional>

class QAbstractItemView;

class ItemViewMouse : public QObject {
public:
    enum class Action { Click, DoubleClick, RightClick, BeginDrag };
    using Handler = std::function<void(Action, QPoint)>;

    // Watches the view's viewport; the relay belongs to the view.
    static void Watch(QAbstractItemView* view, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ItemViewMouse(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}
    Handler m_handler;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
};
