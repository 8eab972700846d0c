#include "platform/ui/QtMessageBoxService.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "platform/ui/Cp1252.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/Wnd.h"

int QtMessageBoxService::Show(CWnd* owner, const std::string& text, const std::string& caption, UINT type)
{
    QWidget* parent = owner ? owner->GetWidget() : QApplication::activeWindow();
    // A splash screen goes on its own timer: a box it owned would go with it
    // before the user could read it.
    if (!owner && parent && parent->windowType() == Qt::SplashScreen)
        parent = nullptr;
    // The box lives on the heap: its parent may still go while the box is open
    // (a window closed by a timer) and deletes its children then. A box deleted
    // that way counts as closed without a button.
    QPointer<QMessageBox> guard = new QMessageBox(parent);
    QMessageBox& box = *guard;
    box.setWindowTitle(Cp1252ToQString(caption));
    box.setText(Cp1252ToQString(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const std::size_t def = ((type & MB_DEFMASK) >> 8) < choices.size() ? ((type & MB_DEFMASK) >> 8) : 0;
    box.setDefaultButton(choices[def].button);
    // A wait cursor must not hide the arrow the user needs to answer.
    const bool waiting = CWaitCursor::Depth() > 0;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box.exec();
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    if (guard) {
        clicked = guard->standardButton(guard->clickedButton());
        delete guard.data();
    }
    for (const Choice& c : choices) {
        if (c.button == clicked)
            return c.result;
    }
    // Closed without a button: Cancel where there is one, otherwise the only button.
    for (const Choice& c : choices) {
        if (c.result == IDCANCEL)
            return IDCANCEL;
    }
    return choices.size() == 1 ? choices[0].result : IDNO;
}
