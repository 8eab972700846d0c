/*
 * Gives an IpAddressWidget the interface of a window-system address control. The widget's texts
 * are the only store of the address, so reads and writes go through Address() and do nothing, or
 * report blank, when no such widget is attached. User edits travel the other way, from the
 * widget's onUserEdit callback to the wrapping CWnd, which notifies its parent. A blank field is
 * -1 in the widget but 0 in the values given to callers; only the count from GetAddress, or
 * IsBlank, tells the two apart.
 */
#include "platform/ui/IPAddressCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/IpAddressWidget.h"

QWidget* CIPAddressCtrl::CreateWidget(DWORD, QWidget* parent)
{
    auto* w = new IpAddressWidget(parent);
    // A static function has no control object to capture, so the callback captures the widget and
    // RouteToWnd supplies the CWnd at the time of the edit.
    w->onUserEdit = [w](int field, int value) {
        RouteToWnd(w, "address edit", [&](CWnd& wnd) {
            NMIPADDRESS nm;
            nm.hdr.code = IPN_FIELDCHANGED;
            nm.iField = field;
            nm.iValue = value;
            wnd.NotifyParent(nm.hdr);
            wnd.NotifyParent(EN_CHANGE);
        });
    };
    return w;
}

BOOL CIPAddressCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

IpAddressWidget* CIPAddressCtrl::Address() const
{
    return dynamic_cast<IpAddressWidget*>(GetWidget());
}

LRESULT CIPAddressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ReportFocusChange(message, EN_SETFOCUS, EN_KILLFOCUS))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CIPAddressCtrl::SetAddress(DWORD dwAddress)
{
    // The high byte becomes the first field: 0xC0A80001 gives 192, 168, 0, 1.
    SetAddress(FIRST_IPADDRESS(dwAddress), SECOND_IPADDRESS(dwAddress), THIRD_IPADDRESS(dwAddress),
               FOURTH_IPADDRESS(dwAddress));
}

void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
{
    if (IpAddressWidget* w = Address())
        w->SetFields({nField0, nField1, nField2, nField3});
}

int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const
{
    BYTE f[4] = {0, 0, 0, 0};
    const int n = GetAddress(f[0], f[1], f[2], f[3]);
    dwAddress = MAKEIPADDRESS(f[0], f[1], f[2], f[3]);
    return n;
}

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    IpAddressWidget* w = Address();
    if (!w)
        return 0;
    const auto fields = w->Fields();
    BYTE* out[4] = {&nField0, &nField1, &nField2, &nField3};
    int n = 0;
    // Capping at 255 before the cast keeps a larger number from wrapping; 300 would otherwise read
    // as 44.
    for (std::size_t i = 0; i < 4; ++i) {
        *out[i] = fields[i] < 0 ? 0 : static_cast<BYTE>(fields[i] > 255 ? 255 : fields[i]);
        if (fields[i] >= 0)
            ++n;
    }
    return n;
}

void CIPAddressCtrl::ClearAddress()
{
    if (IpAddressWidget* w = Address())
        w->SetFields({-1, -1, -1, -1});
}

BOOL CIPAddressCtrl::IsBlank() const
{
    IpAddressWidget* w = Address();
    if (!w)
        return TRUE;
    for (int f : w->Fields()) {
        if (f >= 0)
            return FALSE;
    }
    return TRUE;
}

void CIPAddressCtrl::SetFieldFocus(WORD nField)
{
    if (IpAddressWidget* w = Address())
        w->FocusField(nField);
}

void CIPAddressCtrl::SetFieldRange(int nField, BYTE nLower, BYTE nUpper)
{
    if (IpAddressWidget* w = Address())
        w->SetFieldRange(nField, nLower, nUpper);
}
