/*
 * Drives a QProgressBar through range, position and step calls. Qt's bar holds the range and the
 * position, and only the step is kept in this class. The calls that need the bar fetch it through
 * Bar(), which is null before the window exists; they then change nothing and answer 0.
 */
#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>

QWidget* CProgressCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    if (style & PBS_VERTICAL)
        bar->setOrientation(Qt::Vertical);
    return bar;
}

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QProgressBar* CProgressCtrl::Bar() const
{
    return qobject_cast<QProgressBar*>(GetWidget());
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    // An empty range would turn the bar into a busy indicator.
    if (QProgressBar* b = Bar())
        b->setRange(nLower, nUpper > nLower ? nUpper : nLower + 1);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    QProgressBar* b = Bar();
    nLower = b ? b->minimum() : 0;
    nUpper = b ? b->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* b = Bar();
    if (!b)
        return 0;
    // Qt resets the bar to a value below its minimum when a new range excludes the old value, so
    // such a value reads as the minimum.
    const int old = b->value() < b->minimum() ? b->minimum() : b->value();
    // Clamped because QProgressBar ignores a value outside its range instead of stopping at the
    // end.
    b->setValue(nPos < b->minimum() ? b->minimum() : (nPos > b->maximum() ? b->maximum() : nPos));
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* b = Bar();
    return b ? (b->value() < b->minimum() ? b->minimum() : b->value()) : 0;
}

int CProgressCtrl::OffsetPos(int nPos)
{
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep)
{
    const int old = m_step;
    m_step = nStep;
    return old;
}

int CProgressCtrl::StepIt()
{
    QProgressBar* b = Bar();
    if (!b)
        return 0;
    const int old = GetPos();
    int next = old + m_step;
    // With range 0 to 100, position 95 and step 10, 105 wraps to 5; exactly 100 stays. SetRange32
    // keeps the upper end above the lower, so the divisor is not zero.
    if (next > b->maximum())
        next = b->minimum() + (next - b->maximum()) % (b->maximum() - b->minimum());
    b->setValue(next);
    return old;
}
