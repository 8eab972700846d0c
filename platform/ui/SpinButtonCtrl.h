#pragma once
// Up-down arrows that step a position within a range. Before every step the
// parent gets UDN_DELTAPOS (NMUPDOWN with the position and the step) and may
// refuse it by answering non-zero; after the step it gets WM_VSCROLL (WM_HSCROLL
// with UDS_HORZ) with SB_THUMBPOSITION and the new position. With
// UDS_SETBUDDYINT the buddy control shows the position as text. The
// acceleration table makes the step grow while an arrow is held.

#include <vector>

#include "platform/ui/Wnd.h"

class QToolButton;

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDN_DELTAPOS = UINT(0u - 722u);
constexpr UINT SB_THUMBPOSITION = 4;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;

// After nSec seconds of holding an arrow, the step is nInc.
struct UDACCEL {
    UINT nSec = 0;
    UINT nInc = 1;
};

class CSpinButtonCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    // The lower limit may be above the upper one: then up steps down.
    void SetRange32(int nLower, int nUpper);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos32(int nPos);
    int SetPos(int nPos) { return SetPos32(nPos); }
    int GetPos32(BOOL* pError = nullptr) const;
    int GetPos() const { return GetPos32(); }
    BOOL SetAccel(int nAccel, const UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;

    // One step as the user's click on an arrow makes it (up: +1, down: -1),
    // after the arrow has been held for heldSeconds. TRUE when the position
    // changed (the parent may refuse the step).
    BOOL Step(int direction, double heldSeconds = 0);

    QToolButton* UpButton() const;
    QToolButton* DownButton() const;

protected:
protected:
    // The buddy, range and position are the window's: a control that takes
    // over the window (SubclassDlgItem) finds them.
    void OnAttached() override;

private:
    void Save();
    void ShowInBuddy();
    void PlaceAtBuddy();

    // The window system's default range runs from 100 down to 0.
    int m_lower = 100;
    int m_upper = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;
    std::vector<UDACCEL> m_accel{UDACCEL{0, 1}};
};
