#pragma once

// The toolbar of the jog page: Reverse and Forward jog while they are held
// down. A press on one starts the jog; the jog stops at once when the press
// ends in any way: the button comes up (over it or elsewhere), the pointer
// moves onto another button or off the bar, the bar loses the mouse (its
// window deactivated) or the application becomes inactive.

#include "app/framework/controls/PaneToolBar.h"
#include "app/motion/IJogControl.h"

class CJogToolBar : public CPaneToolBar {
    DECLARE_MESSAGE_MAP()

public:
    CJogToolBar() = default;

    // The page that jogs while a button is held (null: none).
    void SetPane(IJogControl* pane) { m_pane = pane; }
    // The index of the button being held, 0 for none (Reverse and Forward
    // sit at 3 and 4).
    int GetHeldButton() const { return m_held; }
    // The hot button changed (the pane passes the bar's notification on).
    void OnHotChange(UINT newId);
    // Ends the hold and stops the jog (also when the pane is hidden).
    void EndHold();

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);

private:
    IJogControl* m_pane = nullptr;
    int m_held = 0;
};
