#include "platform/ui/PaneWidget.h"

#include <QKeyEvent>

#include "platform/ui/Dialog.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/VirtualKeys.h"

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent) {}

void PaneWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const int key = event->key();
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(this))) {
      const UINT vk = key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN;
      SafeCall("pane key", [&] { d->HandleDialogKey(vk); });
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}
