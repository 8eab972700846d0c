#include "platform/ui/FormView.h"

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogFont.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TemplateBuilder.h"

namespace {

// Tells of every change of a scroll area's size.
class RoomWatcher : public QObject {
public:
    RoomWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

}  // namespace

BEGIN_MESSAGE_MAP(CFormView, CView)
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CFormView::~CFormView()
{
    // The form outlives the view until the event loop runs again: it no
    // longer calls back.
    delete m_roomWatcher.data();
}

QWidget* CFormView::GetViewContainer() const
{
    return m_scroll ? m_scroll : GetWidget();
}

BOOL CFormView::Create(CFrameWnd* pFrame, UINT nID, CCreateContext* pContext)
{
    if (!pFrame || GetSafeHwnd())
        return FALSE;
    const DlgTemplate* t = CResourceTable::Instance().FindDialog(m_nIDTemplate);
    if (!t) {
        ReportHandlerFault("CFormView::Create", "no dialog template " + std::to_string(m_nIDTemplate));
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    cs.hwndParent = pFrame;
    if (!PreCreateWindow(cs))
        return FALSE;

    m_scroll = new QScrollArea(pFrame->GetWidget());
    m_scroll->setObjectName(QStringLiteral("FormView%1").arg(m_nIDTemplate));
    m_scroll->setFrameShape((cs.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    auto* form = new QWidget();
    const QFont font = DialogFont(t->fontFace, t->pointSize);
    form->setFont(font);
    m_units = CDialogUnits::FromFont(font);
    const CRect r = m_units.Map(0, 0, t->cx, t->cy);
    form->resize(r.Width(), r.Height());
    m_templateSize = CSize(r.Width(), r.Height());
    m_scroll->setWidget(form);
    // The form follows the room its area offers (FitFormToRoom); the watcher
    // goes with the form, which goes with the view.
    m_roomWatcher = new RoomWatcher(form, [this] { FitFormToRoom(); });
    m_scroll->installEventFilter(m_roomWatcher.data());
    // The scroll area goes with the view's window.
    QObject::connect(form, &QObject::destroyed, m_scroll, [scroll = m_scroll] { scroll->deleteLater(); });

    AttachWidget(form, true);
    m_dwStyle = cs.style;
    SetDlgCtrlID(static_cast<int>(nID));
    CTemplateBuilder(m_units).Build(*this, t->controls);
    if (!CView::AttachToFrame(pFrame, pContext))
        return FALSE;
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
    FitFormToRoom();
}

void CFormView::FitFormToRoom()
{
    QWidget* form = GetWidget();
    if (!m_scroll || !form || m_fitting)
        return;
    const CSize minimum = GetMinimumFormSize();
    if (minimum == m_templateSize && form->size() == QSize(m_templateSize.cx, m_templateSize.cy))
        return;
    const QSize room = m_scroll->maximumViewportSize();
    const CSize size(std::clamp(room.width(), std::min(minimum.cx, m_templateSize.cx), m_templateSize.cx),
                     std::clamp(room.height(), std::min(minimum.cy, m_templateSize.cy), m_templateSize.cy));
    m_fitting = true;
    if (form->size() != QSize(size.cx, size.cy))
        form->resize(size.cx, size.cy);
    LayoutForRoom(size);
    m_fitting = false;
}

void CFormView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    QWidget* form = GetWidget();
    if (!frame || !frame->GetWidget() || !m_scroll || !form)
        return;
    QWidget* top = frame->GetWidget();
    auto* child = dynamic_cast<CMDIChildWnd*>(frame);
    if (CMDIFrameWndEx* main = child ? child->GetMDIFrame() : nullptr; main && main->GetMDIClientArea().HasTab(top)) {
        // A tab takes the size of the document area, whatever the frame asks:
        // the main window grows so that the area shows the whole form. It
        // never shrinks for one tab, which shares the area with the others.
        if (!bShrinkOnly)
            GrowWindowToShowForm();
        return;
    }
    // The frame grows or shrinks by what the view's area lacks or has too much.
    const QSize inner = m_scroll->viewport()->size();
    int dx = form->width() - inner.width();
    int dy = form->height() - inner.height();
    if (bShrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    if (dx == 0 && dy == 0)
        return;
    top->resize(top->width() + dx, top->height() + dy);
}

void CFormView::GrowWindowToShowForm()
{
    QWidget* form = GetWidget();
    if (!m_scroll || !form)
        return;
    QWidget* window = m_scroll->window();
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    // The sizes the pending layouts give, not the ones they replace.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize room = m_scroll->maximumViewportSize();
    // A view that lays out for less room needs only its minimum.
    const CSize minimum = GetMinimumFormSize();
    const QSize needed(std::min(minimum.cx, m_templateSize.cx), std::min(minimum.cy, m_templateSize.cy));
    QSize lack(std::max(0, needed.width() - room.width()), std::max(0, needed.height() - room.height()));
    if (lack.isNull())
        return;
    QRect placed = window->geometry();
    // As far as the screen has room (never smaller than now).
    QSize limit = window->maximumSize();
    QSize frameExtra(0, 0);
    QRect area;
    if (QScreen* screen = window->screen()) {
        area = screen->availableGeometry();
        frameExtra = window->frameGeometry().size() - placed.size();
        limit = limit.boundedTo(area.size() - frameExtra);
    }
    limit = limit.expandedTo(placed.size());
    const auto grown = [&] { return (placed.size() + lack).boundedTo(limit); };
    // A direction still short keeps its scroll bar, which takes room from
    // the other.
    if (grown().width() < placed.width() + lack.width())
        lack.rheight() += m_scroll->horizontalScrollBar()->sizeHint().height();
    if (grown().height() < placed.height() + lack.height())
        lack.rwidth() += m_scroll->verticalScrollBar()->sizeHint().width();
    const QSize wanted = grown();
    if (area.isValid()) {
        // The window moves back onto its screen where it grows past an edge.
        const QPoint offset = placed.topLeft() - window->frameGeometry().topLeft();
        QRect outer(window->frameGeometry().topLeft(), wanted + frameExtra);
        if (outer.right() > area.right())
            outer.moveRight(area.right());
        if (outer.bottom() > area.bottom())
            outer.moveBottom(area.bottom());
        if (outer.left() < area.left())
            outer.moveLeft(area.left());
        if (outer.top() < area.top())
            outer.moveTop(area.top());
        placed.moveTopLeft(outer.topLeft() + offset);
    }
    placed.setSize(wanted);
    if (placed != window->geometry())
        window->setGeometry(placed);
}
