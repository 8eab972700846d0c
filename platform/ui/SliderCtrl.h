#pragma once
// Slider (trackbar). Moves by the user reach the parent as WM_HSCROLL or
// WM_VSCROLL (ON_WM_HSCROLL) with a TB_* code; SetPos sends nothing.

#include "platform/ui/Wnd.h"

class QSlider;

class CSliderCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int nPos);
    int GetPos() const;
    void SetTicFreq(int nFreq);
    void ClearTics(BOOL bRedraw = FALSE);
    int SetLineSize(int nSize);
    int GetLineSize() const;
    int SetPageSize(int nSize);
    int GetPageSize() const;

    QSlider* Slider() const;
};
