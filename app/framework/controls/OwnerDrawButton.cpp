/*
 * Draws a button from bitmaps of the resource table. SetBitmaps and OnEnable choose which bitmap
 * is current, and DrawItem composes the picture anew at each drawing, so a changed palette shows
 * at the next repaint without further handling. The composed picture and its face colour are kept
 * for the getters.
 */
#include "app/framework/controls/OwnerDrawButton.h"

#include <QPainter>

#include "app/framework/controls/BkColorBitmap.h"
#include "platform/ui/OwnerDraw.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/StateMessages.h"

BEGIN_MESSAGE_MAP(COwnerDrawButton, CButton)
ON_WM_ENABLE()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

BOOL COwnerDrawButton::SetHoverCursor(UINT cursorId)
{
    // A failed load stores null, so it also drops an earlier cursor.
    m_cursor = LoadCursorFromResource(cursorId, CPoint(0, 0));
    return m_cursor != nullptr;
}

BOOL COwnerDrawButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_cursor)
        return FALSE;
    ::SetCursor(m_cursor);
    return TRUE;
}

void COwnerDrawButton::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    // A focus handed over by a message alone is taken for real.
    SetFocus();
}

void COwnerDrawButton::SetBitmaps(bool enabled, UINT enabledId, UINT disabledId)
{
    // `enabled` must match the window's real state, because OnEnable ignores a message that
    // repeats m_enabled. No repaint is requested here.
    m_enabled = enabled;
    m_enabledId = enabledId;
    m_disabledId = disabledId;
    m_current = enabled ? enabledId : disabledId;
}

void COwnerDrawButton::OnEnable(BOOL bEnable)
{
    const bool enabled = bEnable != FALSE;
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_current = enabled ? m_enabledId : m_disabledId;
    Invalidate();
}

QImage COwnerDrawButton::ComposeImage(UINT state)
{
    QImage image = CResourceTable::Instance().FindImage(m_current);
    m_face = CBkColorBitmap::ButtonFaceColor();
    if (image.isNull())
        return image;
    // QImage copies on write, so the blend leaves the resource table's image untouched.
    CBkColorBitmap::BlendIntoFace(image, m_face);
    if (state & (ODS_SELECTED | ODS_FOCUS)) {
        const QImage mask = CResourceTable::Instance().FindImage(kPressedMaskBitmap);
        if (!mask.isNull()) {
            // The mask is combined bit by bit, which needs both images in the same RGB layout:
            // white mask pixels keep the picture, black ones blacken it, and 0xF0 under 0xC0 gives
            // 0xC0.
            image = image.convertToFormat(QImage::Format_RGB32);
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.drawImage(0, 0, mask.convertToFormat(QImage::Format_RGB32));
        }
    }
    return image;
}

void COwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    m_drawn = ComposeImage(lpDrawItemStruct->itemState);
    if (lpDrawItemStruct->painter && !m_drawn.isNull())
        lpDrawItemStruct->painter->drawImage(0, 0, m_drawn);
}
