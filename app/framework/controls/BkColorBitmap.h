#pragma once
// A static bitmap that blends into the button face: every pure white pixel
// (0xFFFFFF) takes the current button-face colour, and a change of the system
// colours recolours it from the untouched source image.

#include <QColor>
#include <QImage>

#include "platform/ui/Static.h"

class CBkColorBitmap : public CStatic {
    DECLARE_MESSAGE_MAP()

public:
    CBkColorBitmap();

    // The image registered under the id; FALSE when there is none.
    BOOL LoadBitmap(UINT id);
    const QImage& GetShownImage() const { return m_shown; }
    QColor GetBackgroundColor() const { return m_background; }

    // The current button-face colour of the application's palette.
    static QColor ButtonFaceColor();
    // Pure white pixels become `colour`; for a palette image the entry
    // nearest to `colour` becomes exactly that colour first.
    static void BlendIntoFace(QImage& image, const QColor& colour);

    // The system colours changed: recolour from the source image.
    void OnSysColorChange();

private:
    QColor m_background;
    QImage m_shown;
    QImage m_source;
};
