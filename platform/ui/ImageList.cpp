/*
 * Stores pixmaps of one cell size and runs the single drag image that any list can supply. The
 * drag state lives in Drag(), outside the lists, so the static drag calls work whichever list
 * began the drag. BeginDrag has to come first: it creates the label, still hidden, and the other
 * drag calls return FALSE until then. DragEnter fixes the window whose coordinates are used and
 * shows the label, and EndDrag deletes it and resets the state.
 */
#include "platform/ui/ImageList.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Wnd.h"

namespace {

// The one drag image of the process.
struct DragImage {
    QPixmap image;
    QPoint hotSpot;
    // Turns null by itself when the label is destroyed, which is why it is tested before each use.
    QPointer<QLabel> window;
    // A handle rather than a CWnd pointer: ToScreen looks the window up for each point and takes
    // the point as screen coordinates if no widget is found.
    HWND lock = nullptr;
    bool dragging = false;
    bool shown = false;
    QPoint screen;
};

DragImage& Drag()
{
    static DragImage drag;
    return drag;
}

QPoint ToScreen(CPoint pt)
{
    CWnd* lock = CWnd::FromHandle(Drag().lock);
    if (lock && lock->GetWidget())
        return lock->GetWidget()->mapToGlobal(QPoint(pt.x, pt.y));
    return QPoint(pt.x, pt.y);
}

void PlaceDragWindow()
{
    DragImage& d = Drag();
    if (!d.window)
        return;
    // Puts the hot spot under the mouse: screen (200, 150) with hot spot (8, 8) places the corner
    // at (192, 142).
    d.window->move(d.screen - d.hotSpot);
    d.window->setVisible(d.shown);
    if (d.shown)
        d.window->raise();
}

}  // namespace

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // Ends a drag still under way, so its label is deleted before d.window is overwritten.
    EndDrag();
    DragImage& d = Drag();
    d.image = m_images[static_cast<std::size_t>(nImage)];
    d.hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    d.dragging = true;
    auto* window = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("DragImage"));
    // The label lies under the cursor and would otherwise take the mouse events meant for the
    // windows below.
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowOpacity(0.7);
    window->setPixmap(d.image);
    window->resize(d.image.size());
    d.window = window;
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    DragImage& d = Drag();
    if (!d.dragging)
        return FALSE;
    // Has to be set before ToScreen, which reads it.
    d.lock = pWndLock ? pWndLock->GetSafeHwnd() : nullptr;
    d.screen = ToScreen(point);
    d.shown = true;
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    DragImage& d = Drag();
    if (!d.dragging)
        return FALSE;
    d.screen = ToScreen(pt);
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd*)
{
    DragImage& d = Drag();
    if (!d.dragging)
        return FALSE;
    // Only hides the label; the drag goes on, and DragEnter can show it again.
    d.shown = false;
    PlaceDragWindow();
    return TRUE;
}

void CImageList::EndDrag()
{
    DragImage& d = Drag();
    if (d.window)
        delete d.window.data();
    // A QPointer doesn't own its object, so this reset alone would leave the label alive.
    d = DragImage{};
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    DragImage& d = Drag();
    if (!d.dragging)
        return FALSE;
    d.shown = bShow != FALSE;
    PlaceDragWindow();
    return TRUE;
}

bool CImageList::IsDragImageShown()
{
    return Drag().dragging && Drag().shown;
}

CPoint CImageList::GetDragImageScreenPosition()
{
    return CPoint(Drag().screen.x(), Drag().screen.y());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_flags = nFlags;
    m_images.clear();
    m_images.reserve(nInitial > 0 ? static_cast<std::size_t>(nInitial) : 0);
    return TRUE;
}

int CImageList::Add(const QImage& bitmap, COLORREF crMask)
{
    if (bitmap.isNull() || bitmap.height() <= 0)
        return -1;
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    if ((m_flags & ILC_MASK) && crMask != CLR_NONE) {
        // COLORREF has red in the low byte and QRgb in the third, so the colour is rebuilt from
        // its parts.
        const QRgb mask = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is left out of the comparison, so a matching colour is cleared whatever
                // its opacity.
                if ((line[x] & 0x00FFFFFF) == (mask & 0x00FFFFFF))
                    line[x] = 0;
            }
        }
    }
    const int first = GetImageCount();
    // Whole cells only: with 16-pixel cells a strip 50 wide gives 3 images and its last 2 columns
    // are dropped. A strip narrower than a cell still gives one, filled up with transparent
    // pixels.
    const int count = image.width() >= m_cx ? image.width() / m_cx : 1;
    for (int i = 0; i < count; ++i) {
        const QImage part = image.copy(i * m_cx, 0, m_cx, m_cy);
        m_images.push_back(QPixmap::fromImage(part));
    }
    return first;
}

int CImageList::Add(const QIcon& icon)
{
    if (icon.isNull())
        return -1;
    m_images.push_back(icon.pixmap(m_cx, m_cy));
    return GetImageCount() - 1;
}

BOOL CImageList::Remove(int nImage)
{
    if (nImage == -1) {
        m_images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // Later images move down by one, so indices kept by callers shift.
    m_images.erase(m_images.begin() + nImage);
    return TRUE;
}

void CImageList::DeleteImageList()
{
    m_images.clear();
}

QPixmap CImageList::GetPixmap(int nImage) const
{
    return nImage >= 0 && nImage < GetImageCount() ? m_images[static_cast<std::size_t>(nImage)] : QPixmap();
}

QIcon CImageList::GetIcon(int nImage) const
{
    const QPixmap p = GetPixmap(nImage);
    return p.isNull() ? QIcon() : QIcon(p);
}
