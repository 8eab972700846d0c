/*
 * Builds a pair of arrow buttons and turns their clicks into position changes. A click goes
 * through Step, which picks the increment, asks the parent, limits or wraps the result, stores it
 * with SetPos32 and then sends the scroll message. Save copies position, range and buddy into
 * properties of the widget, from which OnAttached restores them. With UDS_SETBUDDYINT the buddy's
 * text is read back as the position, so a number typed there is where the next step starts.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/NumberText.h"

namespace {

// Each arrow remembers when the user pressed it (for the acceleration).
void WireArrow(QToolButton* arrow, int direction)
{
    // A held arrow repeats its click after 400 ms and then every 100 ms.
    arrow->setAutoRepeat(true);
    arrow->setAutoRepeatDelay(400);
    arrow->setAutoRepeatInterval(100);
    arrow->setFocusPolicy(Qt::NoFocus);
    auto held = std::make_shared<QElapsedTimer>();
    QObject::connect(arrow, &QToolButton::pressed, arrow, [held] { held->start(); });
    QObject::connect(arrow, &QToolButton::clicked, arrow, [arrow, direction, held] {
        const double seconds = held->isValid() ? static_cast<double>(held->elapsed()) / 1000.0 : 0.0;
        RouteToWnd(arrow->parentWidget(), "spin step", [&](CWnd& w) {
            if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(&w))
                spin->Step(direction, seconds);
        });
    });
}

}  // namespace

QWidget* CSpinButtonCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    auto* box = new QWidget(parent);
    const bool horizontal = (style & UDS_HORZ) != 0;
    // Up is added first, so right-to-left order puts it on the right and top-to-bottom order puts
    // it above.
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    // UpButton and DownButton find the arrows by these names, so change them together.
    up->setObjectName(QStringLiteral("SpinUp"));
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    auto* down = new QToolButton(box);
    down->setObjectName(QStringLiteral("SpinDown"));
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    WireArrow(up, +1);
    WireArrow(down, -1);
    return box;
}

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QToolButton* CSpinButtonCtrl::UpButton() const
{
    return GetWidget() ? GetWidget()->findChild<QToolButton*>(QStringLiteral("SpinUp")) : nullptr;
}

QToolButton* CSpinButtonCtrl::DownButton() const
{
    return GetWidget() ? GetWidget()->findChild<QToolButton*>(QStringLiteral("SpinDown")) : nullptr;
}

void CSpinButtonCtrl::OnAttached()
{
    QWidget* w = GetWidget();
    // Without this property Save has never run on the widget, and the object keeps its own values.
    if (!w || !w->property("qvxSpinPos").isValid())
        return;
    m_buddy = reinterpret_cast<HWND>(w->property("qvxSpinBuddy").value<quintptr>());
    m_lower = w->property("qvxSpinLower").toInt();
    m_upper = w->property("qvxSpinUpper").toInt();
    m_pos = w->property("qvxSpinPos").toInt();
}

void CSpinButtonCtrl::Save()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    w->setProperty("qvxSpinBuddy", QVariant::fromValue(reinterpret_cast<quintptr>(m_buddy)));
    w->setProperty("qvxSpinLower", m_lower);
    w->setProperty("qvxSpinUpper", m_upper);
    w->setProperty("qvxSpinPos", m_pos);
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* old = GetBuddy();
    m_buddy = pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr;
    Save();
    PlaceAtBuddy();
    ShowInBuddy();
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return FromHandle(m_buddy);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    m_lower = nLower;
    m_upper = nUpper;
    // The limits may be reversed, and std::clamp needs the smaller bound first, hence the min and
    // max.
    m_pos = std::clamp(m_pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    Save();
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    nLower = m_lower;
    nUpper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int nPos)
{
    const int old = m_pos;
    m_pos = std::clamp(nPos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    Save();
    ShowInBuddy();
    return old;
}

int CSpinButtonCtrl::GetPos32(BOOL* pError) const
{
    // With a buddy that shows the position, the buddy's text is the position.
    if ((GetStyle() & UDS_SETBUDDYINT) && GetBuddy()) {
        std::int32_t v = 0;
        // Text that is no number or lies outside the range gives the stored position and sets the
        // error flag: 12 in a range of 0 to 10 is refused.
        const bool ok = ParseInt32(GetBuddy()->GetWindowText(), v) && v >= std::min(m_lower, m_upper) &&
                        v <= std::max(m_lower, m_upper);
        if (pError)
            *pError = ok ? FALSE : TRUE;
        return ok ? v : m_pos;
    }
    if (pError)
        *pError = FALSE;
    return m_pos;
}

BOOL CSpinButtonCtrl::SetAccel(int nAccel, const UDACCEL* pAccel)
{
    if (nAccel <= 0 || nAccel > 64 || !pAccel)
        return FALSE;
    m_accel.assign(pAccel, pAccel + nAccel);
    // Step takes the last entry whose time has been reached, so the table must be in time order;
    // entries with equal times keep the caller's order and the later one wins.
    std::stable_sort(m_accel.begin(), m_accel.end(),
                     [](const UDACCEL& a, const UDACCEL& b) { return a.nSec < b.nSec; });
    return TRUE;
}

UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    if (pAccel) {
        // Copies no more than either side holds. The full table size is returned in any case, so a
        // call with null pAccel can ask for it first.
        const int n = std::min(nAccel, static_cast<int>(m_accel.size()));
        std::copy_n(m_accel.begin(), std::max(0, n), pAccel);
    }
    return static_cast<UINT>(m_accel.size());
}

BOOL CSpinButtonCtrl::Step(int direction, double heldSeconds)
{
    if (!GetSafeHwnd() || direction == 0)
        return FALSE;
    UINT inc = 1;
    for (const UDACCEL& a : m_accel) {
        // With entries {0, 1} and {2, 5}, a heldSeconds of 3 gives an increment of 5.
        if (heldSeconds >= static_cast<double>(a.nSec))
            inc = a.nInc;
    }
    const int from = GetPos32();
    // "Up" moves from the lower limit towards the upper one.
    const int sign = (m_upper >= m_lower ? 1 : -1) * (direction > 0 ? 1 : -1);
    NMUPDOWN nm;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = from;
    // With the default range of 100 to 0, up has sign -1, so a step from 50 leads to 49.
    nm.iDelta = sign * static_cast<int>(inc);
    if (NotifyParent(nm.hdr) != 0)
        return FALSE;  // the parent refused the step
    const int lo = std::min(m_lower, m_upper);
    const int hi = std::max(m_lower, m_upper);
    // iDelta is read again after the parent was notified, so a value written into it there sets
    // the step. The sum is widened because it may pass the int limits before it is brought into
    // range.
    long long to = static_cast<long long>(from) + nm.iDelta;
    // Wrapping goes to the opposite limit whatever the overshoot: in 0 to 10, 8 plus 5 gives 0.
    if (to > hi)
        to = (GetStyle() & UDS_WRAP) ? lo : hi;
    if (to < lo)
        to = (GetStyle() & UDS_WRAP) ? hi : lo;
    // At a limit without wrapping, the parent has had UDN_DELTAPOS but gets no scroll message.
    if (to == from)
        return FALSE;
    SetPos32(static_cast<int>(to));
    if (CWnd* parent = GetParent()) {
        const UINT msg = (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        parent->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<UINT>(m_pos)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
    return TRUE;
}

void CSpinButtonCtrl::ShowInBuddy()
{
    CWnd* buddy = GetBuddy();
    if (!buddy || !(GetStyle() & UDS_SETBUDDYINT))
        return;
    buddy->SetWindowText(FormatInt(m_pos));
}

void CSpinButtonCtrl::PlaceAtBuddy()
{
    CWnd* buddy = GetBuddy();
    QWidget* w = GetWidget();
    if (!buddy || !buddy->GetWidget() || !w)
        return;
    const DWORD style = GetStyle();
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // The arrows take their width from the buddy's side, at the buddy's height.
    QWidget* b = buddy->GetWidget();
    // Geometries are relative to the parent widget, so control and buddy must be siblings. The
    // rectangle is taken before the buddy shrinks, and the arrows are placed by it.
    const QRect r = b->geometry();
    const int width = std::max(12, w->width());
    // For a buddy at x 10, 100 wide, and arrows 16 wide, UDS_ALIGNRIGHT leaves the buddy 84 wide
    // and puts the arrows at x 94.
    b->setGeometry(r.adjusted(style & UDS_ALIGNLEFT ? width : 0, 0, style & UDS_ALIGNRIGHT ? -width : 0, 0));
    if (style & UDS_ALIGNRIGHT) {
        w->setGeometry(r.right() - width + 1, r.top(), width, r.height());
    } else {
        w->setGeometry(r.left(), r.top(), width, r.height());
    }
}
