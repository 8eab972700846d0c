#pragma once
// The Qt slider of a CSliderCtrl, with the window system's keys and scroll
// codes: Left/Up and Page Up lower the value, Right/Down and Page Down raise
// it, Home and End go to the ends; a vertical slider has its minimum at the
// top. Each move by the user sends WM_HSCROLL (horizontal) or WM_VSCROLL
// (vertical) with the code and the position to the parent, and TB_ENDTRACK
// when the key or the mouse button is released.

#include <QSlider>

class TrackbarWidget : public QSlider {
public:
    TrackbarWidget(Qt::Orientation orientation, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnAction(int action);
    void Notify(unsigned code);
    bool m_moved = false;
};
