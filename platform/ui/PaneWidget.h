#pragma once
// The Qt widget of a child dialog (a pane placed inside a dialog or view).
// Enter and Escape that reach it go to its dialog object like those of a
// top-level dialog; panes that must not react override PreTranslateMessage.

#include <QWidget>

class PaneWidget : public QWidget {
public:
    explicit PaneWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
