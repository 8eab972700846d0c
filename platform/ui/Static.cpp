/*
 * Shows text, icons and bitmaps in a QLabel. CreateWidget translates the SS_ style bits into label
 * settings and Create adds the text. SetIcon and SetBitmap replace whatever the label showed,
 * since a QLabel holds either text or a pixmap.
 */
#include "platform/ui/Static.h"

#include <QLabel>

#include "platform/ui/Cp1252.h"
#include "platform/ui/WidgetText.h"

QWidget* CStatic::CreateWidget(DWORD style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The type is one value, not a set of flags, so it is masked out and compared whole.
    const DWORD type = style & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) {
        label->setAlignment(style & SS_CENTERIMAGE ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    } else {
        Qt::Alignment align = Qt::AlignTop;
        if (type == SS_CENTER)
            align |= Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            align |= Qt::AlignRight;
        else
            align |= Qt::AlignLeft;
        if (style & SS_CENTERIMAGE)
            align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
        label->setAlignment(align);
        label->setWordWrap(type != SS_LEFTNOWORDWRAP);
    }
    if (style & SS_NOPREFIX)
        label->setProperty("qvxNoPrefix", true);
    if (style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this, QLabel would guess the format and could render text with tags as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

BOOL CStatic::Create(const std::string& text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    QWidget* w = CreateWidget(style, pParent->GetWidget());
    SetWidgetText(w, Cp1252ToQString(text));
    return CreateControlWindow(w, style, rect, nID);
}

void CStatic::SetIcon(const QIcon& icon)
{
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
        // A label with no size yet counts as 32 by 32; one of 48 by 20 asks for 32 by 20.
        const QSize size = label->size().isEmpty() ? QSize(32, 32) : label->size();
        label->setPixmap(icon.pixmap(size.boundedTo(QSize(32, 32))));
    }
}

void CStatic::SetBitmap(const QImage& image)
{
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setPixmap(QPixmap::fromImage(image));
}

bool CStatic::HasImage() const
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    // Also false after SetBitmap with a null image, which leaves a null pixmap.
    return label && !label->pixmap().isNull();
}
