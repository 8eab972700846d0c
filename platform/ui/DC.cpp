/*
 * Implements GDI-style drawing on top of a QPainter. The GDI objects wrap Qt values; selecting one
 * stores its pointer and copies its value into the painter, while text colour, background colour,
 * background mode and pen position stay in the device context and are applied by the calls that
 * need them. Drawing calls without a painter do nothing, though the stored state can still change
 * and text can still be measured. CPaintDC supplies its own painter while its widget is being
 * painted.
 */
#include "platform/ui/DC.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/Cp1252.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Wnd.h"

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // A style other than dash, dot or null draws a solid line.
    const Qt::PenStyle style = nPenStyle == PS_DASH   ? Qt::DashLine
                               : nPenStyle == PS_DOT  ? Qt::DotLine
                               : nPenStyle == PS_NULL ? Qt::NoPen
                                                      : Qt::SolidLine;
    // A negative width becomes 0, which Qt draws one pixel wide at whatever scale.
    m_pen = QPen(ToQColor(crColor), std::max(0, nWidth), style);
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_brush = QBrush(ToQColor(crColor));
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, const std::string& faceName)
{
    if (nPointSize <= 0)
        return FALSE;
    m_font = QFont(Cp1252ToQString(faceName));
    // The size comes in tenths of a point, so 95 gives 9.5 points.
    m_font.setPointSizeF(nPointSize / 10.0);
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWeight, BOOL bItalic, const std::string& faceName)
{
    m_font = QFont(Cp1252ToQString(faceName));
    // The sign is dropped, so -13 and 13 both give 13 pixels. Zero keeps QFont's default size.
    if (nHeight != 0)
        m_font.setPixelSize(std::abs(nHeight));
    // Weight is reduced to bold or not: 500 is normal, 600 and 700 are bold.
    m_font.setBold(nWeight >= 600);
    m_font.setItalic(bItalic != FALSE);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    m_image = CResourceTable::Instance().FindImage(nIDResource);
    return m_image.isNull() ? FALSE : TRUE;
}

BOOL CBitmap::Attach(const QImage& image)
{
    m_image = image;
    return m_image.isNull() ? FALSE : TRUE;
}

CDC::CDC(QPainter* painter) : m_painter(painter) {}
CDC::~CDC() = default;

// The painter gets a copy of the pen, so a later change to the CPen shows only after it is
// selected again. The result is the pen selected before, null the first time; passing null back
// gives a black pen.
CPen* CDC::SelectObject(CPen* pPen)
{
    CPen* old = m_pen;
    m_pen = pPen;
    if (m_painter)
        m_painter->setPen(pPen ? pPen->m_pen : QPen(Qt::black));
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    CBrush* old = m_brush;
    m_brush = pBrush;
    if (m_painter)
        m_painter->setBrush(pBrush ? pBrush->m_brush : QBrush(Qt::white));
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* old = m_font;
    m_font = pFont;
    // A null font leaves the painter's font as it is; there is no default to return to, unlike the
    // pen and brush.
    if (m_painter && pFont)
        m_painter->setFont(pFont->m_font);
    return old;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    const COLORREF old = m_text;
    m_text = crColor;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    const COLORREF old = m_back;
    m_back = crColor;
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    const int old = m_bkMode;
    m_bkMode = nBkMode;
    return old;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_painter)
        return FALSE;
    // The position moves to the end point only after drawing, so successive calls join into a
    // polyline.
    m_painter->drawLine(m_pos.x, m_pos.y, x, y);
    m_pos = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return FALSE;
    // Right and bottom are exclusive, but a one-pixel outline in QPainter covers one pixel more
    // than the width it is given. For 0, 0, 10, 10 it gets 9 by 9 and touches pixels 0 to 9.
    m_painter->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return FALSE;
    m_painter->drawEllipse(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return TRUE;
}

void CDC::FillSolidRect(const CRect& r, COLORREF crColor)
{
    if (m_painter)
        m_painter->fillRect(r.left, r.top, r.Width(), r.Height(), ToQColor(crColor));
    // The colour stays behind as the background colour, even without a painter, and later opaque
    // text is drawn on it.
    m_back = crColor;
}

BOOL CDC::FillRect(const CRect& r, CBrush* pBrush)
{
    if (!m_painter || !pBrush)
        return FALSE;
    m_painter->fillRect(r.left, r.top, r.Width(), r.Height(), pBrush->m_brush);
    return TRUE;
}

void CDC::FrameRect(const CRect& r, CBrush* pBrush)
{
    if (!m_painter || !pBrush)
        return;
    // The frame uses the brush as a pen, so the selected pen and brush are put back afterwards.
    m_painter->save();
    m_painter->setPen(QPen(pBrush->m_brush, 1));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
    m_painter->restore();
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    if (!m_painter)
        return FALSE;
    const QString s = Cp1252ToQString(text);
    const QFontMetrics fm(m_painter->font());
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(x, y, fm.horizontalAdvance(s), fm.height(), ToQColor(m_back));
    m_painter->save();
    m_painter->setPen(ToQColor(m_text));
    // y is the top of the text, while QPainter wants the baseline: y 20 with an ascent of 12 draws
    // at 32.
    m_painter->drawText(x, y + fm.ascent(), s);
    m_painter->restore();
    return TRUE;
}

int CDC::DrawText(const std::string& text, CRect* pRect, UINT nFormat)
{
    if (!pRect)
        return 0;
    const QString s = Cp1252ToQString(text);
    // Without a painter the default font is measured, so DT_CALCRECT still gives a size.
    const QFontMetrics fm(m_painter ? m_painter->font() : QFont());
    if (nFormat & DT_CALCRECT) {
        // The advance of the text, as GetTextExtent measures it, line by line.
        int width = 0;
        // Only newlines split the text here; the rectangle's width is not used for wrapping. An
        // empty text still counts as one line.
        const QStringList lines = (nFormat & DT_SINGLELINE) ? QStringList{s} : s.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        const int height = fm.height() * static_cast<int>(lines.size());
        pRect->right = pRect->left + width;
        pRect->bottom = pRect->top + height;
        return height;
    }
    if (!m_painter)
        return 0;
    // When flags conflict, centre wins over right and bottom, and left and top are the defaults.
    int flags = (nFormat & DT_CENTER) ? Qt::AlignHCenter : (nFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : (nFormat & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (!(nFormat & DT_SINGLELINE))
        flags |= Qt::TextWordWrap;
    const QRect r(pRect->left, pRect->top, pRect->Width(), pRect->Height());
    // Opaque mode fills the whole rectangle, not just the area behind the text as TextOut does.
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(r, ToQColor(m_back));
    m_painter->save();
    m_painter->setPen(ToQColor(m_text));
    QRect used;
    // Qt reports the bounds of the laid-out text in used, and its height is the result.
    m_painter->drawText(r, flags, s, &used);
    m_painter->restore();
    return used.height();
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    const QFontMetrics fm(m_painter ? m_painter->font() : QFont());
    return CSize(fm.horizontalAdvance(Cp1252ToQString(text)), fm.height());
}

BOOL CDC::DrawBitmap(int x, int y, const CBitmap& bitmap)
{
    if (!m_painter || bitmap.m_image.isNull())
        return FALSE;
    m_painter->drawImage(x, y, bitmap.m_image);
    return TRUE;
}

BOOL CDC::StretchBitmap(const CRect& r, const CBitmap& bitmap)
{
    if (!m_painter || bitmap.m_image.isNull())
        return FALSE;
    // The image is scaled to the rectangle in both directions, without keeping its proportions.
    m_painter->drawImage(QRect(r.left, r.top, r.Width(), r.Height()), bitmap.m_image);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd)
{
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    // A painter opens on a widget only while the widget is being painted.
    if (w && w->testAttribute(Qt::WA_WState_InPaintEvent)) {
        // The painter is owned here and only lent to the base class. Outside a paint event neither
        // is set, so the drawing calls return early.
        m_own = std::make_unique<QPainter>(w);
        Attach(m_own.get());
        // The paint rectangle is the whole widget, not just the part that needs repainting.
        m_ps.rcPaint = CRect(0, 0, w->width(), w->height());
        m_ps.fErase = TRUE;
    }
}

// Defined here because deleting the owned QPainter needs its full type, which the header only
// declares. Deleting it ends the painting on the widget.
CPaintDC::~CPaintDC() = default;
