/*
 * Creates a toolbar inside a pane and can move the pane's contents to make room for it.
 * CreateInPane comes first, since MakeRoomInParent needs the widgets of both the bar and its
 * parent and does nothing without them.
 */
#include "app/framework/controls/PaneToolBar.h"

#include <QToolBar>
#include <QWidget>

namespace {

constexpr DWORD kPaneToolBarStyle = 0x50002810;
constexpr int kBorder = 1;
constexpr int kGap = 4;

}  // namespace

CPaneToolBar::CPaneToolBar()
{
    m_largeIcons = false;
}

BOOL CPaneToolBar::CreateInPane(CWnd* pParent, UINT toolBarId, UINT coldId, UINT hotId, UINT disabledId,
                                const UINT* commandIds, int count)
{
    m_info.m_uiColdResID = coldId;
    m_info.m_uiHotResID = hotId;
    m_info.m_uiDisabledResID = disabledId;
    // The image ids are already in m_info here, because LoadToolBarEx reads them from there.
    if (!pParent || !CreateEx(pParent, TBSTYLE_FLAT, kPaneToolBarStyle, toolBarId))
        return FALSE;
    if (QToolBar* bar = GetToolBar())
        bar->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    if (!LoadToolBarEx(toolBarId, m_info, TRUE))
        return FALSE;
    if (commandIds && count > 0 && !SetButtons(commandIds, count))
        return FALSE;
    return TRUE;
}

void CPaneToolBar::MakeRoomInParent()
{
    CWnd* parent = GetParent();
    QWidget* self = GetWidget();
    QWidget* host = parent ? parent->GetWidget() : nullptr;
    if (!self || !host)
        return;
    // The larger of the two heights counts: a hint of 26 and a present height of 20 give 26, and
    // so a shift of 30.
    const int height = self->sizeHint().height() > self->height() ? self->sizeHint().height() : self->height();
    const int shift = height + kGap;
    for (QObject* object : host->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Objects that are not widgets, and top-level windows with their own screen position, are
        // not moved.
        if (!child || child == self || child->isWindow())
            continue;
        child->move(child->x(), child->y() + shift);
    }
    // No earlier shift is remembered, so a second call moves the children down and enlarges the
    // parent again.
    host->resize(host->width(), host->height() + shift);
    self->setGeometry(0, 0, host->width(), height);
}

CWnd* CPaneToolBar::GetCommandTarget() const
{
    if (CWnd* owner = GetOwner())
        return owner;
    return GetParent();
}
