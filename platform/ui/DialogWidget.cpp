#include "platform/ui/DialogWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/ui/Dialog.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/VirtualKeys.h"

namespace {

CDialog* DialogOf(QWidget* w) { return dynamic_cast<CDialog*>(CWnd::FromWidget(w)); }

}  // namespace

DialogWidget::DialogWidget(QWidget* parent) : QDialog(parent) {}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const int key = event->key();
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    if (CDialog* d = DialogOf(this)) {
      const UINT vk = key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN;
      SafeCall("dialog key", [&] { d->HandleDialogKey(vk); });
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  if (CDialog* d = DialogOf(this)) {
    event->ignore();
    SafeCall("dialog close", [&] { d->SendMessage(WM_CLOSE); });
    return;
  }
  QDialog::closeEvent(event);
}

void DialogWidget::reject() {
  if (CDialog* d = DialogOf(this)) {
    SafeCall("dialog cancel", [&] { d->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    return;
  }
  QDialog::reject();
}
