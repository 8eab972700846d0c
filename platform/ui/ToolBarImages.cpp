/*
 * Cuts one wide picture into a row of equally sized pixmaps that toolbar code fetches by index.
 * Loading by resource id looks the picture up and goes the same way as loading a picture directly.
 * The old cells are dropped before the new picture is checked, so a failed load leaves the strip
 * empty.
 */
#include "platform/ui/ToolBarImages.h"

#include "platform/ui/ResourceTable.h"

bool CToolBarImages::Load(const QImage& strip, CSize imageSize, COLORREF transparent)
{
    Clear();
    if (strip.isNull() || imageSize.cx <= 0 || imageSize.cy <= 0 || imageSize.cx > strip.width() ||
        imageSize.cy > strip.height()) {
        return false;
    }
    const QImage clear = MakeTransparent(strip, transparent);
    // A remainder at the right edge is dropped: a strip 100 wide with cells of 16 gives 6 images.
    const int count = clear.width() / imageSize.cx;
    m_images.reserve(count);
    for (int i = 0; i < count; ++i) {
        m_images.push_back(QPixmap::fromImage(clear.copy(i * imageSize.cx, 0, imageSize.cx, imageSize.cy)));
    }
    m_size = imageSize;
    return true;
}

bool CToolBarImages::Load(UINT nID, CSize imageSize, COLORREF transparent)
{
    return Load(CResourceTable::Instance().FindImage(nID), imageSize, transparent);
}

void CToolBarImages::Clear()
{
    m_images.clear();
    m_size = {};
}

QPixmap CToolBarImages::GetImage(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_images[index];
}

QImage CToolBarImages::MakeTransparent(const QImage& image, COLORREF transparent)
{
    if (image.isNull() || image.hasAlphaChannel())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is masked off on both sides, so only the colour decides.
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
        }
    }
    return out;
}
