/*
 * Turns what the user does on a QSlider into scroll messages to the parent window. Keys become
 * slider actions, and those join the mouse's own actions in OnAction, which commits the new
 * position before Notify sends it. The m_moved flag links a move to the release that ends it, so
 * that a groove click gets its closing code.
 */
#include "platform/ui/TrackbarWidget.h"

#include <QKeyEvent>

#include "platform/ui/ControlSupport.h"

TrackbarWidget::TrackbarWidget(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // QSlider draws a vertical minimum at the bottom, so the picture is flipped; the values stay
    // as they are.
    setInvertedAppearance(orientation == Qt::Vertical);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        Notify(TB_THUMBPOSITION);
        Notify(TB_ENDTRACK);
        m_moved = false;
    });
}

void TrackbarWidget::Notify(unsigned code)
{
    // Notify sends value(), not sliderPosition(), so a caller must have committed the move first.
    const int pos = value();
    const UINT message = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    RouteToWnd(this, "slider scroll", [&](CWnd& w) {
        if (CWnd* parent = w.GetParent()) {
            parent->SendMessage(message, MAKEWPARAM(code, static_cast<UINT>(pos)), reinterpret_cast<LPARAM>(w.m_hWnd));
        }
    });
}

// Qt emits actionTriggered before it updates the value: at 10 with a step of 1, sliderPosition()
// is 11 while value() is still 10.
void TrackbarWidget::OnAction(int action)
{
    unsigned code = TB_THUMBTRACK;
    switch (action) {
    case SliderSingleStepAdd:
        code = TB_LINEDOWN;
        break;
    case SliderSingleStepSub:
        code = TB_LINEUP;
        break;
    case SliderPageStepAdd:
        code = TB_PAGEDOWN;
        break;
    case SliderPageStepSub:
        code = TB_PAGEUP;
        break;
    case SliderToMinimum:
        code = TB_TOP;
        break;
    case SliderToMaximum:
        code = TB_BOTTOM;
        break;
    case SliderMove:
        code = TB_THUMBTRACK;
        break;
    default:
        return;
    }
    // The parent reads the new position while handling the code.
    setValue(sliderPosition());
    m_moved = true;
    Notify(code);
}

// The keys are mapped here because QSlider's own handling raises the value on Up.
void TrackbarWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TrackbarWidget::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A held key also produces auto-repeat releases; the tracking ends with the real one.
        if (!event->isAutoRepeat())
            Notify(TB_ENDTRACK);
        m_moved = false;
        event->accept();
        return;
    default:
        QSlider::keyReleaseEvent(event);
    }
}

void TrackbarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base call, which ends the drag and clears this state.
    const bool dragging = isSliderDown();
    QSlider::mouseReleaseEvent(event);
    // A drag ends through sliderReleased; a click on the groove ends here.
    if (!dragging && m_moved) {
        Notify(TB_ENDTRACK);
        m_moved = false;
    }
}
