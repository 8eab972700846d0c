#pragma once
// A menu button drawn with its own drop-down arrow: the button face in the
// rectangle shortened on the right by the arrow image's width plus 10 pixels,
// the arrow in the remaining strip (grey while disabled) and a two-pixel 3-D
// separator left of it.

#include <QImage>

#include "platform/ui/MFCMenuButton.h"

class CQVXMenuButton : public CMFCMenuButton {
public:
    // The large down-arrow menu image.
    static QImage ArrowImage();
    // Width of the arrow strip at the right of the button.
    static int ArrowStripWidth() { return ArrowImage().width() + 10; }
    // The face rectangle within the button's rectangle.
    static CRect FaceRect(const CRect& button)
    {
        return {button.left, button.top, button.right - ArrowStripWidth(), button.bottom};
    }

    // Draws the whole button into `painter` over `rect`; `pressed` shifts the
    // arrow and the separator by one pixel.
    void Render(QPainter& painter, const CRect& rect, bool enabled, bool pressed) const;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
