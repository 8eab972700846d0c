#pragma once
// The Qt window of a top-level dialog. Enter, Escape and closing the window go
// to the dialog object as the window system's dialog manager sends them
// (default button or IDOK, IDCANCEL, WM_CLOSE).

#include <QDialog>

class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* parent);
    // Ends the nested event loop of a modal dialog.
    void FinishModal(int result) { QDialog::done(result); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};
