/*
 * Offers each key press to the dialog first; unclaimed keys get QWidget's default handling.
 */
#include "platform/ui/PaneWidget.h"

#include <QKeyEvent>

#include "platform/ui/Dialog.h"

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent) {}

void PaneWidget::keyPressEvent(QKeyEvent* event)
{
    if (!CDialog::RouteDialogKey(this, event))
        QWidget::keyPressEvent(event);
}
