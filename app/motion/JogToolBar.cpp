/*
 * Turns presses on the bar into StartJog and StopJog calls, with m_held as the record of a press
 * and EndHold as the way it ends.
 */
#include "app/motion/JogToolBar.h"

#include "app/resources/MotionPanelResources.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CJogToolBar, CPaneToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

void CJogToolBar::OnLButtonDown(UINT, CPoint point)
{
    const int index = HitTest(point);
    if (index >= 0 && m_pane != nullptr && IsButtonEnabled(index)) {
        const UINT id = GetItemID(index);
        if (id == ID_MOTION_REVERSE || id == ID_MOTION_FORWARD) {
            m_held = index;
            m_pane->StartJog(id == ID_MOTION_FORWARD);
        }
    }
    Default();
}

void CJogToolBar::OnLButtonUp(UINT, CPoint)
{
    // Wherever the button comes up, the press is over.
    EndHold();
    Default();
}

void CJogToolBar::OnHotChange(UINT newId)
{
    // With 4 held, a move to 3 or to no button ends the hold; 4 again keeps it.
    if (m_held != 0 && (newId == 0 || CommandToIndex(newId) != m_held))
        EndHold();
}

void CJogToolBar::OnCaptureChanged(CWnd*)
{
    EndHold();
}

void CJogToolBar::OnActivateApp(BOOL bActive, DWORD)
{
    if (!bActive)
        EndHold();
}

void CJogToolBar::EndHold()
{
    if (m_held == 0)
        return;
    // Cleared before StopJog, so an event arriving during the stop finds no hold and does not stop
    // twice.
    m_held = 0;
    if (m_pane != nullptr)
        m_pane->StopJog();
}
