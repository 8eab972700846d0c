/*
 * Wraps a HotKeyWidget as a control window. The widget holds the key and modifiers; this class
 * forwards calls to it and turns its onUserChange callback into EN_CHANGE for the parent.
 */
#include "platform/ui/HotKeyCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/HotKeyWidget.h"

QWidget* CHotKeyCtrl::CreateWidget(DWORD, QWidget* parent)
{
    auto* w = new HotKeyWidget(parent);
    w->onUserChange = [w] { RouteToWnd(w, "hot key edit", [](CWnd& wnd) { wnd.NotifyParent(EN_CHANGE); }); };
    return w;
}

BOOL CHotKeyCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

HotKeyWidget* CHotKeyCtrl::HotKey() const
{
    return dynamic_cast<HotKeyWidget*>(GetWidget());
}

void CHotKeyCtrl::SetHotKey(WORD wVirtualKeyCode, WORD wModifiers)
{
    if (HotKeyWidget* w = HotKey())
        w->SetHotKey(wVirtualKeyCode, wModifiers);
}

// Without a widget both values come back as 0, the same as for an empty field.
void CHotKeyCtrl::GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const
{
    HotKeyWidget* w = HotKey();
    wVirtualKeyCode = w ? static_cast<WORD>(w->VirtualKey()) : 0;
    wModifiers = w ? static_cast<WORD>(w->Modifiers()) : 0;
}

DWORD CHotKeyCtrl::GetHotKey() const
{
    WORD vk = 0, mods = 0;
    GetHotKey(vk, mods);
    // Each part is cut to 8 bits: key 0x41 with modifier bits 0x02 gives 0x0241.
    return static_cast<DWORD>((vk & 0xFF) | ((mods & 0xFF) << 8));
}

std::string CHotKeyCtrl::GetHotKeyName() const
{
    HotKeyWidget* w = HotKey();
    return w ? QStringToCp1252(HotKeyWidget::KeyName(w->VirtualKey(), w->Modifiers())) : std::string();
}
