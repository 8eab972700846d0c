/*
 * Exchanges the key codes inside the message itself before the base class handles it, and sets the
 * matching drawing direction once the Qt slider is attached.
 */
#include "app/framework/controls/QVXNumSlider.h"

#include <QSlider>

#include "platform/ui/VirtualKeys.h"

BOOL CQVXNumSlider::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR)) {
        switch (pMsg->wParam) {
        case VK_PRIOR:
            pMsg->wParam = VK_NEXT;
            break;
        case VK_NEXT:
            pMsg->wParam = VK_PRIOR;
            break;
        case VK_UP:
            pMsg->wParam = VK_DOWN;
            break;
        case VK_DOWN:
            pMsg->wParam = VK_UP;
            break;
        default:
            break;
        }
    }
    return CSliderCtrl::PreTranslateMessage(pMsg);
}

void CQVXNumSlider::OnAttached()
{
    CSliderCtrl::OnAttached();
    QSlider* slider = Slider();
    // Qt puts the maximum of a vertical slider at the top when its appearance is not inverted; a
    // horizontal slider keeps its setting.
    if (slider && slider->orientation() == Qt::Vertical)
        slider->setInvertedAppearance(false);
}
