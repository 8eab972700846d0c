/*
 * Makes Qt cursors, hands them out as opaque handles and puts them on widgets. Both ways of
 * creating a cursor end in Keep, which stores it in a process-wide list, and CursorOf turns the
 * handle back into a pointer by a plain cast. SetCursor remembers the handle and the widget it
 * went to in one shared record, so that the next call can clear a widget it moves away from.
 * SetWindowCursor sets a widget's cursor without touching that record.
 */
#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "platform/ui/ResourceTable.h"
#include "platform/ui/Wnd.h"

namespace {

// Every cursor made lives as long as the process (handles stay valid).
std::deque<std::unique_ptr<QCursor>>& Cursors()
{
    static std::deque<std::unique_ptr<QCursor>> cursors;
    return cursors;
}

HCURSOR Keep(std::unique_ptr<QCursor> cursor)
{
    // The deque holds pointers, so adding to it never moves a QCursor, and its address can serve
    // as the handle.
    Cursors().push_back(std::move(cursor));
    return reinterpret_cast<HCURSOR>(Cursors().back().get());
}

// The QPointer turns null when its widget is destroyed, so SetCursor does not call into a deleted
// one.
struct Shown {
    HCURSOR cursor = nullptr;
    QPointer<QWidget> widget;
};
Shown& Current()
{
    static Shown shown;
    return shown;
}

}  // namespace

HCURSOR LoadStandardCursor(UINT nIDCursor)
{
    // Each shape is made once; repeated loads return the same handle instead of growing the list.
    // An unknown id returns before anything is cached.
    static std::map<UINT, HCURSOR> standard;
    auto it = standard.find(nIDCursor);
    if (it != standard.end())
        return it->second;
    Qt::CursorShape shape;
    switch (nIDCursor) {
    case IDC_ARROW:
        shape = Qt::ArrowCursor;
        break;
    case IDC_IBEAM:
        shape = Qt::IBeamCursor;
        break;
    case IDC_WAIT:
        shape = Qt::WaitCursor;
        break;
    case IDC_CROSS:
        shape = Qt::CrossCursor;
        break;
    case IDC_UPARROW:
        shape = Qt::UpArrowCursor;
        break;
    case IDC_SIZENWSE:
        shape = Qt::SizeFDiagCursor;
        break;
    case IDC_SIZENESW:
        shape = Qt::SizeBDiagCursor;
        break;
    case IDC_SIZEWE:
        shape = Qt::SizeHorCursor;
        break;
    case IDC_SIZENS:
        shape = Qt::SizeVerCursor;
        break;
    case IDC_SIZEALL:
        shape = Qt::SizeAllCursor;
        break;
    case IDC_NO:
        shape = Qt::ForbiddenCursor;
        break;
    case IDC_HAND:
        shape = Qt::PointingHandCursor;
        break;
    case IDC_APPSTARTING:
        shape = Qt::BusyCursor;
        break;
    default:
        return nullptr;
    }
    const HCURSOR h = Keep(std::make_unique<QCursor>(shape));
    standard.emplace(nIDCursor, h);
    return h;
}

HCURSOR CreateCursorFromImage(const QImage& image, CPoint hotSpot)
{
    if (image.isNull())
        return nullptr;
    // Keeps the hot spot on a pixel of the image: for 32 by 32, (40, -3) becomes (31, 0). QCursor
    // would take a negative coordinate to mean the centre.
    const int x = std::clamp(hotSpot.x, 0, image.width() - 1);
    const int y = std::clamp(hotSpot.y, 0, image.height() - 1);
    return Keep(std::make_unique<QCursor>(QPixmap::fromImage(image), x, y));
}

HCURSOR LoadCursorFromResource(UINT nIDResource, CPoint hotSpot)
{
    return CreateCursorFromImage(CResourceTable::Instance().FindImage(nIDResource), hotSpot);
}

const QCursor* CursorOf(HCURSOR hCursor)
{
    return reinterpret_cast<const QCursor*>(hCursor);
}

static QPointer<QWidget>& AskingWidget()
{
    static QPointer<QWidget> asking;
    return asking;
}

void SetCursorWindow(CWnd* pWnd)
{
    AskingWidget() = pWnd ? pWnd->GetWidget() : nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    Shown& shown = Current();
    const HCURSOR before = shown.cursor;
    // The window set by SetCursorWindow comes first, then the widget at the mouse position, and
    // the capture window only when neither exists.
    QWidget* under = AskingWidget() ? AskingWidget().data() : QApplication::widgetAt(QCursor::pos());
    if (!under && CWnd::GetCapture())
        under = CWnd::GetCapture()->GetWidget();
    if (shown.widget && shown.widget != under)
        shown.widget->unsetCursor();
    shown.cursor = hCursor;
    shown.widget = under;
    if (under) {
        if (const QCursor* c = CursorOf(hCursor))
            under->setCursor(*c);
        else
            under->unsetCursor();
    }
    return before;
}

HCURSOR GetCursor()
{
    return Current().cursor;
}

void SetWindowCursor(CWnd* pWnd, HCURSOR hCursor)
{
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    if (!w)
        return;
    if (const QCursor* c = CursorOf(hCursor))
        w->setCursor(*c);
    else
        w->unsetCursor();
}
