#pragma once
// A numeric display of seven-segment digits: a fixed number of digits, of
// which some are decimals, an optional sign place, blanks in front of the
// number, and the colours of the lit segments and the background. A value too
// large for the digits shows a dash in every place.

#include <string>

#include "platform/ui/Wnd.h"

class QLCDNumber;

class CSevenSegmentDisplay : public CWnd {
public:
    static QWidget* CreateWidget(QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    // Digits in all (1..32), of which nDecimals (0..nDigits-1) after the point.
    void SetDigits(int nDigits, int nDecimals);
    int GetDigitCount() const { return m_digits; }
    int GetDecimalCount() const { return m_decimals; }
    // A place for the minus sign in front of the digits.
    void SetShowSign(BOOL bShow);
    void SetColors(COLORREF segments, COLORREF background);

    // Shows the value rounded to the decimals; NaN and infinities, and values
    // that do not fit, show dashes.
    void SetDisplayValue(double value);
    // The text the display shows now (blanks in front, "." for the point).
    const std::string& GetDisplayText() const { return m_text; }
    bool IsOverflow() const { return m_overflow; }

    QLCDNumber* Display() const;

private:
    void Render();

    int m_digits = 6;
    int m_decimals = 3;
    bool m_showSign = true;
    double m_value = 0;
    std::string m_text;
    bool m_overflow = false;
};
