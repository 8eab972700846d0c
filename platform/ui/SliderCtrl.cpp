/*
 * Wraps a QSlider and keeps no values of its own: range, position and step sizes are read from and
 * written to the widget. Without a widget the setters do nothing and the getters return 0, so
 * settings made before Create are lost. The BOOL redraw arguments are ignored, as the widget
 * repaints itself.
 */
#include "platform/ui/SliderCtrl.h"

#include "platform/ui/TrackbarWidget.h"

QWidget* CSliderCtrl::CreateWidget(DWORD style, QWidget* parent)
{
    auto* slider = new TrackbarWidget(style & TBS_VERT ? Qt::Vertical : Qt::Horizontal, parent);
    // Start values that hold until the caller sets others: 0 to 100, with single steps of 1 and
    // page steps of 20.
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    if (style & TBS_NOTICKS) {
        slider->setTickPosition(QSlider::NoTicks);
    } else {
        slider->setTickPosition(style & TBS_VERT ? QSlider::TicksRight : QSlider::TicksBelow);
        slider->setTickInterval(style & TBS_AUTOTICKS ? 1 : 0);
    }
    return slider;
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QSlider* CSliderCtrl::Slider() const
{
    return qobject_cast<QSlider*>(GetWidget());
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    // QSlider pulls the position into the new range, so set the range before the position.
    if (QSlider* s = Slider())
        s->setRange(nMin, nMax);
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL)
{
    // A minimum above the current maximum raises the maximum with it, as Qt keeps the range valid.
    if (QSlider* s = Slider())
        s->setMinimum(nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL)
{
    if (QSlider* s = Slider())
        s->setMaximum(nMax);
}

int CSliderCtrl::GetRangeMin() const
{
    return Slider() ? Slider()->minimum() : 0;
}
int CSliderCtrl::GetRangeMax() const
{
    return Slider() ? Slider()->maximum() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    // QSlider clamps values outside the range: 150 in 0 to 100 becomes 100.
    if (QSlider* s = Slider())
        s->setValue(nPos);
}

int CSliderCtrl::GetPos() const
{
    return Slider() ? Slider()->value() : 0;
}

void CSliderCtrl::SetTicFreq(int nFreq)
{
    if (QSlider* s = Slider())
        s->setTickInterval(nFreq);
}

void CSliderCtrl::ClearTics(BOOL)
{
    if (QSlider* s = Slider())
        s->setTickInterval(0);
}

int CSliderCtrl::SetLineSize(int nSize)
{
    QSlider* s = Slider();
    if (!s)
        return 0;
    const int old = s->singleStep();
    s->setSingleStep(nSize);
    return old;
}

int CSliderCtrl::GetLineSize() const
{
    return Slider() ? Slider()->singleStep() : 0;
}

int CSliderCtrl::SetPageSize(int nSize)
{
    QSlider* s = Slider();
    if (!s)
        return 0;
    const int old = s->pageStep();
    s->setPageStep(nSize);
    return old;
}

int CSliderCtrl::GetPageSize() const
{
    return Slider() ? Slider()->pageStep() : 0;
}
