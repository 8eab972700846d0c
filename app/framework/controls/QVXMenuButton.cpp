/*
 * Paints the button in one routine, Render, which takes everything it draws from its arguments,
 * the window text and the application palette. DrawItem only unpacks the owner-draw structure into
 * that call. The face, separator and arrow positions all derive from the arrow image's width, so
 * they move together if the image changes size.
 */
#include "app/framework/controls/QVXMenuButton.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "platform/ui/OwnerDraw.h"

QImage CQVXMenuButton::ArrowImage()
{
    // A filled triangle pointing down, black on transparent.
    QImage image(10, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Row y covers x from y to 9 - y: row 0 is 10 pixels wide, row 4 is 2, and row 5 stays
    // transparent.
    for (int y = 0; y < 5; ++y)
        for (int x = y; x < 10 - y; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

void CQVXMenuButton::Render(QPainter& painter, const CRect& rect, bool enabled, bool pressed) const
{
    const QPalette palette = QApplication::palette();
    const CRect face = FaceRect(rect);
    const QRect faceRect(face.left, face.top, face.Width(), face.Height());
    painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), palette.color(QPalette::Button));
    painter.setPen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(faceRect, Qt::AlignCenter, QString::fromStdString(GetWindowText()));

    const int offset = pressed ? 1 : 0;
    // The separator: highlight and shadow, 2 pixels short at the top and bottom.
    const int sx = face.right + offset;
    painter.setPen(palette.color(QPalette::Dark));
    // Both end points are drawn, hence the 3 at the bottom: with top 0 and bottom 24 the line
    // covers rows 2 to 21.
    painter.drawLine(sx, rect.top + 2 + offset, sx, rect.bottom - 3 + offset);
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(sx + 1, rect.top + 2 + offset, sx + 1, rect.bottom - 3 + offset);

    QImage arrow = ArrowImage();
    // Only pixels with some alpha are recoloured, so the transparent surround of the triangle
    // survives.
    if (!enabled) {
        const QRgb grey = palette.color(QPalette::Disabled, QPalette::WindowText).rgb();
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                if (qAlpha(arrow.pixel(x, y)) != 0)
                    arrow.setPixel(x, y, grey | 0xFF000000);
    }
    // The arrow is centred in its strip: a strip of 20 and an image of 10 leave 5 pixels on either
    // side.
    const int ax = face.right + (ArrowStripWidth() - arrow.width()) / 2 + offset;
    const int ay = rect.top + (rect.Height() - arrow.height()) / 2 + offset;
    painter.drawImage(ax, ay, arrow);
}

void CQVXMenuButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->painter)
        return;
    Render(*lpDrawItemStruct->painter, lpDrawItemStruct->rcItem, !(lpDrawItemStruct->itemState & ODS_DISABLED),
           (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}
