/*
 * Turns a number into fixed-width text and hands it to a QLCDNumber. The setters for digits, sign
 * and value end in Render, which rebuilds the text, the overflow flag and the widget's digit count
 * together. Render also works without a widget, so these may be set before Create; colours live
 * only in the widget's palette and need it to exist.
 */
#include "platform/ui/SevenSegmentDisplay.h"

#include <QLCDNumber>
#include <QPalette>
#include <algorithm>
#include <charconv>
#include <cmath>

QWidget* CSevenSegmentDisplay::CreateWidget(QWidget* parent)
{
    auto* lcd = new QLCDNumber(parent);
    lcd->setSegmentStyle(QLCDNumber::Flat);
    lcd->setSmallDecimalPoint(true);
    lcd->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lcd->setAutoFillBackground(true);
    return lcd;
}

BOOL CSevenSegmentDisplay::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    if (!CreateControlWindow(CreateWidget(pParent->GetWidget()), style, rect, nID))
        return FALSE;
    SetColors(RGB(255, 255, 255), RGB(0, 0, 0));
    Render();
    return TRUE;
}

QLCDNumber* CSevenSegmentDisplay::Display() const
{
    return qobject_cast<QLCDNumber*>(GetWidget());
}

void CSevenSegmentDisplay::SetDigits(int nDigits, int nDecimals)
{
    m_digits = std::clamp(nDigits, 1, 32);
    // Clamped against the digits just stored, which leaves at least one place before the point:
    // SetDigits(4, 9) gives 4 digits with 3 decimals.
    m_decimals = std::clamp(nDecimals, 0, m_digits - 1);
    Render();
}

void CSevenSegmentDisplay::SetShowSign(BOOL bShow)
{
    m_showSign = bShow != FALSE;
    Render();
}

void CSevenSegmentDisplay::SetColors(COLORREF segments, COLORREF background)
{
    QLCDNumber* lcd = Display();
    if (!lcd)
        return;
    QPalette pal = lcd->palette();
    const QColor fg(GetRValue(segments), GetGValue(segments), GetBValue(segments));
    const QColor bg(GetRValue(background), GetGValue(background), GetBValue(background));
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Light, fg);
    pal.setColor(QPalette::Dark, fg.darker(200));
    pal.setColor(QPalette::Window, bg);
    lcd->setPalette(pal);
}

void CSevenSegmentDisplay::SetDisplayValue(double value)
{
    m_value = value;
    Render();
}

void CSevenSegmentDisplay::Render()
{
    const int places = m_digits + (m_showSign ? 1 : 0);
    std::string text;
    bool fits = std::isfinite(m_value);
    if (fits) {
        // Large enough for any double: up to 309 digits before the point, 31 decimals, a sign and
        // the point.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, m_value, std::chars_format::fixed, m_decimals);
        fits = r.ec == std::errc();
        if (fits)
            text.assign(buf, r.ptr);
        if (text == "-0" || (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)) {
            text.erase(0, 1);  // no "-0.000"
        }
        const bool negative = !text.empty() && text[0] == '-';
        const auto digitCount =
            static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
        // The minus is not counted as a digit and needs its own place, so a negative number
        // without one counts as overflow.
        if (digitCount > m_digits || (negative && !m_showSign))
            fits = false;
    }
    m_overflow = !fits;
    if (!fits) {
        // With 6 digits, 3 decimals and a sign place, 1000 needs 7 digits and shows as ----.---.
        text.assign(static_cast<std::size_t>(places), '-');
        if (m_decimals > 0)
            text.insert(text.size() - static_cast<std::size_t>(m_decimals), 1, '.');
    } else {
        // The point takes no place of its own: 12.5 becomes 12.500, which uses 5 of 7 places and
        // gets two blanks in front.
        const int used = static_cast<int>(text.size()) - (m_decimals > 0 ? 1 : 0);
        if (used < places)
            text.insert(0, static_cast<std::size_t>(places - used), ' ');
    }
    m_text = text;
    if (QLCDNumber* lcd = Display()) {
        lcd->setDigitCount(places);
        lcd->display(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    }
}
