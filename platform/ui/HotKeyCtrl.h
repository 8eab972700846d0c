#pragma once
// Hot-key field: one key with Ctrl, Shift and Alt. The parent gets EN_CHANGE
// when the user presses a key in it; SetHotKey sends nothing.

#include "platform/ui/Wnd.h"

class HotKeyWidget;

class CHotKeyCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    // Virtual key and HOTKEYF_* modifiers.
    void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers);
    void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const;
    // Virtual key in the low byte, modifiers in the high byte.
    DWORD GetHotKey() const;
    std::string GetHotKeyName() const;

    HotKeyWidget* HotKey() const;
};
