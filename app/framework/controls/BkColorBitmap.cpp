/*
 * Recolours a bitmap so that its white background disappears into the button face. A loaded image
 * is kept twice, untouched in m_source and blended in m_shown, and the control displays the
 * blended copy. When the system colours change, the blend runs again from m_source, because pixels
 * already recoloured are no longer white and could not be found a second time.
 */
#include "app/framework/controls/BkColorBitmap.h"

#include <QApplication>
#include <QPalette>
#include <climits>

#include "platform/ui/ResourceTable.h"
#include "platform/ui/StateMessages.h"

BEGIN_MESSAGE_MAP(CBkColorBitmap, CStatic)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CBkColorBitmap::CBkColorBitmap() : m_background(ButtonFaceColor()) {}

QColor CBkColorBitmap::ButtonFaceColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void CBkColorBitmap::BlendIntoFace(QImage& image, const QColor& colour)
{
    const QRgb face = colour.rgb();
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        QList<QRgb> table = image.colorTable();
        int nearest = -1;
        long best = LONG_MAX;
        for (int i = 0; i < table.size(); ++i) {
            const long dr = qRed(table[i]) - qRed(face), dg = qGreen(table[i]) - qGreen(face),
                       db = qBlue(table[i]) - qBlue(face);
            const long distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        if (nearest >= 0)
            table[nearest] = face;
        for (QRgb& entry : table) {
            if ((entry & 0xFFFFFF) == 0xFFFFFF)
                entry = face;
        }
        image.setColorTable(table);
        return;
    }
    // The loop below reads whole 32-bit QRgb values, so other formats are converted first; ARGB32
    // keeps their transparency.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is left out of the test and carried over: with the face 0xF0F0F0, the pixel
            // 0x80FFFFFF becomes 0x80F0F0F0.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = (line[x] & 0xFF000000) | (face & 0xFFFFFF);
        }
    }
}

BOOL CBkColorBitmap::LoadBitmap(UINT id)
{
    const QImage image = CResourceTable::Instance().FindImage(id);
    if (image.isNull())
        return FALSE;
    m_source = image;
    m_shown = image;
    BlendIntoFace(m_shown, m_background);
    SetBitmap(m_shown);
    return TRUE;
}

void CBkColorBitmap::OnSysColorChange()
{
    // An unchanged face colour needs no new blend, and without a loaded image there is nothing to
    // blend.
    const QColor face = ButtonFaceColor();
    if (face == m_background || m_source.isNull())
        return;
    m_background = face;
    m_shown = m_source;
    BlendIntoFace(m_shown, m_background);
    SetBitmap(m_shown);
}
