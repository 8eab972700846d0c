// Dialogs 854 (Basic Events view) and 853 (Advanced Events view), the
// advanced grid's group expand marks, and the toolbars 624 and 623 of the
// fault log panes with their images (1037 normal, 1038 hot) and prompts.

#include <QPainter>

#include "app/resources/EventResources.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/FrameTemplates.h"

namespace kv_resources {

namespace {

// Both event views use the same two control ids, so code can address the group box and the grid
// without asking which view it is in. Only the title and the widths differ.
constexpr DlgControl kBasicControls[] = {
    dlg::GROUPBOX("Basic Event Configuration", IDC_EVENT_GROUP, 7, 7, 293, 279),
    dlg::CONTROL("", IDC_EVENT_GRID, CtlKind::Grid, WS_TABSTOP, 14, 19, 279, 260),
};
constexpr DlgTemplate kBasicView{IDD_BASIC_EVENT_VIEW, "", 0, 0, 307, 293, WS_CHILD, "MS Shell Dlg", 8, kBasicControls};

constexpr DlgControl kAdvancedControls[] = {
    dlg::GROUPBOX("Advanced Event Configuration", IDC_EVENT_GROUP, 7, 7, 455, 279),
    dlg::CONTROL("", IDC_EVENT_GRID, CtlKind::Grid, WS_TABSTOP, 14, 19, 441, 260),
};
constexpr DlgTemplate kAdvancedView{IDD_EVENT_CONFIG_VIEW, "", 0, 0, 469, 293, WS_CHILD, "MS Shell Dlg", 8,
                                    kAdvancedControls};

// The separator takes no image, so the two real buttons use images 0 and 1 of the strip. The order
// here must stay refresh, then export, to match the drawing.
constexpr UINT kActivityButtons[] = {ID_FAULT_ACTIVITY_REFRESH, ID_SEPARATOR, ID_FAULT_ACTIVITY_EXPORT};
constexpr ToolBarTemplate kActivityBar{IDR_FAULT_LOG_ACTIVITY_BAR, 16, 16, kActivityButtons};
constexpr UINT kCounterButtons[] = {ID_FAULT_COUNTER_REFRESH, ID_SEPARATOR, ID_FAULT_COUNTER_EXPORT};
constexpr ToolBarTemplate kCounterBar{IDR_FAULT_LOG_COUNTER_BAR, 16, 16, kCounterButtons};

// Each string has its command's id. The part before the newline is the long prompt, the part after
// it the short tip.
constexpr StringEntry kPrompts[] = {
    {ID_FAULT_ACTIVITY_REFRESH, "Refresh the event activity log\nRefresh"},
    {ID_FAULT_ACTIVITY_EXPORT, "Export the event activity log\nExport"},
    {ID_FAULT_COUNTER_REFRESH, "Refresh the event counter values\nRefresh"},
    {ID_FAULT_COUNTER_EXPORT, "Export event counter values\nExport"},
};

const QColor kMagenta(255, 0, 255);
const QColor kToolBarGrey(192, 192, 192);

// Two 16-pixel buttons: a circular refresh arrow and an export arrow leaving
// a page. The hot strip is drawn brighter.
QImage FaultLogBarStrip(bool hot)
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(kToolBarGrey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hot ? QColor(30, 110, 220) : QColor(24, 74, 140);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // starts at 30 degrees and sweeps 300, which leaves a gap of 60 degrees on the right, with the
    // arrow head at its upper end.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14, 5), QPointF(9, 6)}));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(250, 250, 250));
    // The second button starts at x = 16. The half-pixel offsets keep the thin outline sharp
    // although antialiasing is on.
    p.drawRect(QRectF(17.5, 2.5, 8, 11));
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(22, 8), QPointF(30, 8));
    p.drawLine(QPointF(27, 5), QPointF(30, 8));
    p.drawLine(QPointF(27, 11), QPointF(30, 8));
    return image;
}

}  // namespace

// Antialiasing stays off here. Blended edge pixels would no longer be exact magenta and would show
// as a pink fringe once the colour is masked out.
QImage EventGroupMarkStrip()
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    for (int i = 0; i < 2; ++i) {
        const int x = i * 16;
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::white);
        p.drawRect(x + 3, 3, 9, 9);
        p.setPen(Qt::black);
        p.drawLine(x + 5, 7, x + 10, 7);
        // Image 0 gets the upright stroke too and becomes a plus (collapsed). Image 1 keeps just
        // the bar, a minus (expanded).
        if (i == 0)
            p.drawLine(x + 7, 5, x + 7, 10);
    }
    return image;
}

void RegisterEventResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kBasicView);
    table.AddDialog(kAdvancedView);
    table.AddStrings(kPrompts);
    table.AddImage(IDB_FAULT_LOG_BAR, FaultLogBarStrip(false));
    table.AddImage(IDB_FAULT_LOG_BAR_HOT, FaultLogBarStrip(true));
    CFrameResources::Instance().AddToolBar(kActivityBar);
    CFrameResources::Instance().AddToolBar(kCounterBar);
}

// The basic view's template serves as the marker for the whole set, so this also notices an
// earlier direct call of RegisterEventResources. That template must therefore stay part of the
// registration.
void EnsureEventResources()
{
    if (CResourceTable::Instance().FindDialog(IDD_BASIC_EVENT_VIEW) == nullptr) {
        RegisterEventResources();
    }
}

}  // namespace kv_resources
