#pragma once
// IPv4 address field. Values are DWORDs with the first field in the high byte
// (MAKEIPADDRESS). The parent gets EN_CHANGE and IPN_FIELDCHANGED when the
// user edits a field, EN_SETFOCUS and EN_KILLFOCUS as focus enters and leaves
// the control; SetAddress sends nothing.

#include "platform/ui/Wnd.h"

class IpAddressWidget;

struct NMIPADDRESS {
    NMHDR hdr;
    int iField = 0;
    int iValue = 0;
};

class CIPAddressCtrl : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    void SetAddress(DWORD dwAddress);
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
    // Returns the number of fields that are not blank; blank fields read as 0.
    int GetAddress(DWORD& dwAddress) const;
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    void ClearAddress();
    BOOL IsBlank() const;
    void SetFieldFocus(WORD nField);
    void SetFieldRange(int nField, BYTE nLower, BYTE nUpper);

    IpAddressWidget* Address() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
