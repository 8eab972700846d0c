#pragma once
// A bitmap button that blends into the button face: the enabled or the
// disabled bitmap by the button's state, pure white pixels in the button-face
// colour, and a darkening mask (bitmap 625) while pressed or focused.

#include <QColor>
#include <QImage>

#include "platform/ui/Button.h"
#include "platform/ui/Cursor.h"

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

    // The cursor shown over the button (an image of the resource table, hot
    // spot at its top left); FALSE when there is no such image.
    BOOL SetHoverCursor(UINT cursorId);
    HCURSOR GetHoverCursor() const { return m_cursor; }

    void OnEnable(BOOL bEnable);
    // After the base processing the button takes the focus again.
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

private:
    UINT m_current = 0;
    UINT m_enabledId = 0;
    UINT m_disabledId = 0;
    bool m_enabled = true;
    HCURSOR m_cursor = nullptr;
    QColor m_face;
    QImage m_drawn;
};
