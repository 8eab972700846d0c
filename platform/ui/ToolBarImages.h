#pragma once
// A strip of equally sized button images cut from one picture, the way
// toolbar and pane images are drawn: image i is the i-th cell from the left.
// Pictures without an alpha channel treat one colour as transparent (the
// classic button-face grey unless told otherwise).

#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/ui/Size.h"
#include "platform/ui/UiDefs.h"

class CToolBarImages {
public:
    static constexpr COLORREF kDefaultTransparent = RGB(192, 192, 192);

    // Cuts the strip into cells of imageSize. False for an empty picture or a
    // cell size that does not fit it.
    bool Load(const QImage& strip, CSize imageSize, COLORREF transparent = kDefaultTransparent);
    // The same with the picture registered in the resource table under nID.
    bool Load(UINT nID, CSize imageSize, COLORREF transparent = kDefaultTransparent);
    void Clear();

    int GetCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // A null pixmap for an index outside the strip.
    QPixmap GetImage(int index) const;

    // The picture with every pixel of the transparent colour made clear (a
    // picture that has an alpha channel is returned as it is).
    static QImage MakeTransparent(const QImage& image, COLORREF transparent);

private:
    std::vector<QPixmap> m_images;
    CSize m_size;
};
