/*
 * Uses the tree's own drag image when it has a normal image list, and otherwise paints the item's
 * text into a bitmap and wraps that in a new image list.
 */
#include "app/framework/controls/TreeCtrlEx.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <memory>

CImageList* CTreeCtrlEx::CreateDragImageEx(HTREEITEM hItem)
{
    if (GetImageList(TVSIL_NORMAL))
        return CreateDragImage(hItem);
    CRect rect;
    if (!hItem || !GetItemRect(hItem, &rect, TRUE) || rect.Width() <= 0 || rect.Height() <= 0)
        return nullptr;
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    // This must equal kDragMaskColor, or the background would not be masked out.
    image.fill(QColor(0, 0xFF, 0));
    {
        QPainter painter(&image);
        if (QWidget* widget = GetWidget())
            painter.setFont(widget->font());
        painter.setPen(QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(QRect(0, 0, rect.Width(), rect.Height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(GetItemText(hItem)));
    }
    // The smart pointer frees the list on the failure returns below; release hands it to the
    // caller.
    auto list = std::make_unique<CImageList>();
    if (!list->Create(rect.Width(), rect.Height(), ILC_COLOR24 | ILC_MASK, 0, 1))
        return nullptr;
    if (list->Add(image, kDragMaskColor) < 0)
        return nullptr;
    return list.release();
}
