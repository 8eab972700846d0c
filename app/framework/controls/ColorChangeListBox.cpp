/*
 * Paints and measures the rows of an owner-drawn list in the colours of the application's current
 * palette. MeasureItem takes the row height from the widget's font, and DrawItem fills the row,
 * then frames it, then writes the text, so that neither the frame nor the text is painted over.
 */
#include "app/framework/controls/ColorChangeListBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "platform/ui/Edit.h"

void CColorChangeListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->painter)
        return;
    QPainter& painter = *lpDrawItemStruct->painter;
    painter.save();
    const CRect& r = lpDrawItemStruct->rcItem;
    const QRect rect(r.left, r.top, r.Width(), r.Height());
    const QPalette palette = QApplication::palette();
    const QColor background = palette.color(QPalette::Base);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : background);
    if (lpDrawItemStruct->itemState & ODS_FOCUS) {
        painter.setPen(ColorFromColorRef(kFocusFrameColor));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the given width and height, so a row of 100
        // by 20 is framed with 99 by 19.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.setPen(selected ? background : palette.color(QPalette::Text));
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    // An itemID outside the list, such as -1, gives an empty text instead of a bad lookup.
    const std::string text = index >= 0 && index < GetCount() ? GetText(index) : std::string();
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
    painter.restore();
}

void CColorChangeListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct)
        return;
    const QFont font = GetWidget() ? GetWidget()->font() : QApplication::font();
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(QFontMetrics(font).height());
}
