/*
 * Tells the parent window before the list opens, so its handler can still fill it, and again after
 * it closes.
 */
#include "platform/ui/ComboWidget.h"

#include "platform/ui/ControlSupport.h"

void ComboWidget::showPopup()
{
    RouteToWnd(this, "combo drop-down", [](CWnd& w) { w.NotifyParent(CBN_DROPDOWN); });
    QComboBox::showPopup();
}

void ComboWidget::hidePopup()
{
    QComboBox::hidePopup();
    RouteToWnd(this, "combo close-up", [](CWnd& w) { w.NotifyParent(CBN_CLOSEUP); });
}
