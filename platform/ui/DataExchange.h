#pragma once
// Data exchange between a window's members and its controls by control id
// (UpdateData / DoDataExchange). Loading (m_bSaveAndValidate false) puts the
// values into the controls; saving reads them back and validates. A text that
// does not parse, or a value outside a DDV_ range, shows a message box, puts
// the focus on the control and fails the exchange (UpdateData returns FALSE).
// Numbers are read and written without regard to the locale.

#include <string>

#include "platform/ui/UiDefs.h"

class CWnd;

class CDataExchange {
public:
    // Thrown by Fail; UpdateData catches it.
    struct Failure {};

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control with this id (it becomes the one Fail focuses); null when none.
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    [[noreturn]] void Fail();
    CWnd* LastControl() const { return m_pLastCtrl; }

private:
    CWnd* m_pLastCtrl = nullptr;
    bool m_bEditLastControl = false;
};

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Index of the checked radio button in the group that starts at nIDC; -1 when none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value);
// Subclasses the control with rControl on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
