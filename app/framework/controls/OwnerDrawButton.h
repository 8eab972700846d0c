#pragma once
// A bitmap button that blends into the button face: the enabled or the
// disabled bitmap by the button's state, pure white pixels in the button-face
// colour, and a darkening mask (bitmap 625) while pressed or focused.

#include <QColor>
#include <QImage>

#include "platform/ui/Button.h"

class COwnerDrawButton : public CButton {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kPressedMaskBitmap = 625;

    void SetBitmaps(bool enabled, UINT enabledId, UINT disabledId);
    UINT GetCurrentBitmap() const { return m_current; }
    // The image as the last drawing made it.
    const QImage& GetDrawnImage() const { return m_drawn; }
    QColor GetFaceColor() const { return m_face; }

    // The image the button shows now, for `state` (ODS_SELECTED, ODS_FOCUS).
    QImage ComposeImage(UINT state);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    void OnEnable(BOOL bEnable);

private:
    UINT m_current = 0;
    UINT m_enabledId = 0;
    UINT m_disabledId = 0;
    bool m_enabled = true;
    QColor m_face;
    QImage m_drawn;
};
