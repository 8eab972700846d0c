#pragma once
// A list of equally sized images for trees, report lists and buttons. A
// bitmap strip adds one image per cx pixels of its width; with ILC_MASK the
// mask colour becomes transparent.
//
// Dragging: one image of one list at a time follows the mouse in a window of
// its own above every other (BeginDrag, DragEnter, DragMove, DragLeave,
// EndDrag). Points are client coordinates of the window given to DragEnter
// (screen coordinates without one).

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/ui/Point.h"
#include "platform/ui/Size.h"
#include "platform/ui/UiDefs.h"

class CWnd;

constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR4 = 0x4;
constexpr UINT ILC_COLOR8 = 0x8;
constexpr UINT ILC_COLOR24 = 0x18;
constexpr UINT ILC_COLOR32 = 0x20;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

class CImageList {
public:
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Adds the images of a strip; returns the index of the first, -1 on failure.
    int Add(const QImage& bitmap, COLORREF crMask = CLR_NONE);
    int Add(const QIcon& icon);
    BOOL Remove(int nImage);
    void DeleteImageList();
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return {m_cx, m_cy}; }
    QPixmap GetPixmap(int nImage) const;
    QIcon GetIcon(int nImage) const;

    // ---- the drag image ----
    // Takes image nImage of this list as the drag image; the hot spot is the
    // image's point that stays under the mouse.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();
    static BOOL DragShowNolock(BOOL bShow);
    // Where the drag image's hot spot is (screen), and whether it is shown.
    static bool IsDragImageShown();
    static CPoint GetDragImageScreenPosition();

private:
    int m_cx = 16;
    int m_cy = 16;
    UINT m_flags = 0;
    std::vector<QPixmap> m_images;
};
