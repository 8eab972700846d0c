/*
 * Hands the keys, close requests and rejections of a Qt dialog window to the CDialog attached to
 * it, and falls back to QDialog's behaviour when there is none.
 */
#include "platform/ui/DialogWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/ui/Dialog.h"
#include "platform/ui/FaultReporter.h"

namespace {

CDialog* DialogOf(QWidget* w)
{
    return dynamic_cast<CDialog*>(CWnd::FromWidget(w));
}

}  // namespace

DialogWidget::DialogWidget(QWidget* parent) : QDialog(parent) {}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    if (!CDialog::RouteDialogKey(this, event))
        QDialog::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    if (CDialog* d = DialogOf(this)) {
        // Qt must not close the window itself: WM_CLOSE becomes a cancel command, and OnCancel may
        // keep the dialog open.
        event->ignore();
        SafeCall("dialog close", [&] { d->SendMessage(WM_CLOSE); });
        return;
    }
    QDialog::closeEvent(event);
}

void DialogWidget::reject()
{
    if (CDialog* d = DialogOf(this)) {
        SafeCall("dialog cancel", [&] { d->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
        return;
    }
    QDialog::reject();
}
