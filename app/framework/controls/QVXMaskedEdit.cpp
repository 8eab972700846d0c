/*
 * Ties an edit field to a caller's float, double or int and checks what is typed. A Bind method
 * stores the pointer and the range, and FinishBinding shows the value; from then on a text change
 * runs through OnChange to StoreAndCheck, which writes the number to the variable and tests the
 * range. The even-number and linked-field tests wait until the field loses the focus. Errors share
 * one tooltip and one text colour, while separate marks record their source. Messages about
 * changes and errors go to the parent of the owner window.
 */
#include "app/framework/controls/QVXMaskedEdit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/framework/editing/PrivateMessages.h"

namespace {

// Used by edits whose own count is negative. It is read whenever a value is shown, so a new
// default reaches a field only at its next ShowValue.
int g_defaultDecimals = 2;

constexpr COLORREF kErrorColor = 255;  // red
// Black in the light looks: the normal text takes the look's own colour, so
// that it stays readable on a dark look's fields.
constexpr COLORREF kTextColor = 0;

// `decimals` must not be negative, since only the upper end is limited: 9 gives "%.6f".
const char* FormatOf(int decimals)
{
    static const char* const kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f"};
    return kFormats[decimals > 6 ? 6 : decimals];
}

}  // namespace

void SetMaskedEditDefaultDecimals(int decimals)
{
    g_defaultDecimals = decimals;
}

int GetMaskedEditDefaultDecimals()
{
    return g_defaultDecimals;
}

BEGIN_MESSAGE_MAP(CQVXMaskedEdit, CMFCMaskedEdit)
ON_CONTROL_REFLECT(EN_CHANGE, &CQVXMaskedEdit::OnChange)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CQVXMaskedEdit::BindFloat(CWnd* owner, float* variable, int minimum, int maximum, const std::string& fieldName,
                               bool disable)
{
    m_disable = disable;
    m_owner = owner;
    m_binding = kBindFloat;
    // The pointer itself is kept and written through at later text changes, so the variable must
    // stay valid as long as the edit is in use.
    m_variable = variable;
    // The binding kind must be set before this call, which chooses the characters by it.
    ApplyValidChars();
    m_minimum = minimum;
    m_maximum = maximum;
    m_fieldName = fieldName;
    FinishBinding();
}

void CQVXMaskedEdit::BindDouble(CWnd* owner, double* variable, int minimum, int maximum, const std::string& fieldName,
                                bool disable)
{
    m_disable = disable;
    m_owner = owner;
    m_binding = kBindDouble;
    m_variable = variable;
    ApplyValidChars();
    m_minimum = minimum;
    m_maximum = maximum;
    m_fieldName = fieldName;
    FinishBinding();
}

void CQVXMaskedEdit::BindInt(CWnd* owner, int* variable, int minimum, int maximum, const std::string& fieldName,
                             bool disable)
{
    m_disable = disable;
    m_owner = owner;
    m_binding = kBindInt;
    m_variable = variable;
    ApplyValidChars();
    m_minimum = minimum;
    m_maximum = maximum;
    m_fieldName = fieldName;
    FinishBinding();
}

void CQVXMaskedEdit::ApplyValidChars()
{
    // No minus sign in any binding: the bound values are never negative.
    if (m_binding == kBindInt || m_decimals == 0)
        SetValidChars("1234567890");
    else
        SetValidChars("1234567890.");
}

void CQVXMaskedEdit::FinishBinding()
{
    // Needed before the first check, because WM_INPUT_ERROR_STATE carries this id.
    m_controlId = GetDlgCtrlID();
    // The tooltip is made once, and a second binding reuses it. Without a window, or after a
    // failure, the next binding tries again.
    if (!m_tooltipMade && GetSafeHwnd())
        m_tooltipMade = m_tooltip.Create(this) != FALSE;
    // The active flag is settled before the value is shown: showing it runs
    // the change handling, which must not judge an edit without a range.
    const bool ranged = !(m_minimum == -1 && m_maximum == -1);
    // A minimum and maximum of -1 together mean that there is no range. A range of 0 to 100 is
    // checked if the window is enabled.
    m_active = ranged && IsWindowEnabled();
    ShowValue();
    if (m_active)
        StoreAndCheck(false);
    // Disabling comes last because EnableWindow clears m_active; by now the value has been shown
    // and, if there is a range, checked.
    if (m_disable)
        EnableWindow(FALSE);
}

void CQVXMaskedEdit::SetDecimals(int decimals)
{
    m_decimals = decimals;
    if (m_binding != kBindInt)
        ApplyValidChars();
    // At 0 the point is no longer a valid character, and showing the value again removes the
    // fraction from the text. Other counts take effect at the next ShowValue.
    if (decimals == 0)
        ShowValue();
}

void CQVXMaskedEdit::SetMinimum(int minimum, bool checkNow)
{
    m_minimum = minimum;
    // When both ends move, only the second call should check. Going from 0..10 to 20..30 with 25
    // in the field, a check after the first call would still compare with the old maximum of 10.
    if (checkNow)
        StoreAndCheck(false);
}

void CQVXMaskedEdit::SetMaximum(int maximum, bool checkNow)
{
    m_maximum = maximum;
    if (checkNow)
        StoreAndCheck(false);
}

void CQVXMaskedEdit::SetRangeCheck(CQVXMaskedEdit* linked, const std::string& message, int mode, bool off)
{
    if (off) {
        m_linkedCheck = false;
        return;
    }
    // The linked edit is not owned and must exist as long as the check is on.
    m_linked = linked;
    m_linkedMessage = message;
    m_linkedMode = mode == 1 ? 1 : 0;
    m_linkedCheck = true;
}

void CQVXMaskedEdit::RefreshText()
{
    ShowValue();
}

double CQVXMaskedEdit::VariableValue() const
{
    if (!m_variable)
        return 0.0;
    switch (m_binding) {
    case kBindFloat:
        return *static_cast<float*>(m_variable);
    case kBindDouble:
        return *static_cast<double*>(m_variable);
    default:
        return *static_cast<int*>(m_variable);
    }
}

void CQVXMaskedEdit::StoreVariable(double value)
{
    if (!m_variable)
        return;
    switch (m_binding) {
    case kBindFloat:
        *static_cast<float*>(m_variable) = static_cast<float>(value);
        break;
    case kBindDouble:
        *static_cast<double*>(m_variable) = value;
        break;
    default:
        // Truncated toward zero; a typed number beyond int's range is held at its end.
        if (value >= 2147483647.0)
            *static_cast<int*>(m_variable) = 2147483647;
        else
            *static_cast<int*>(m_variable) = static_cast<int>(std::trunc(value));
        break;
    }
}

void CQVXMaskedEdit::ShowValue()
{
    if (!m_variable)
        return;
    // A negative own count means the shared default.
    const int decimals = m_decimals < 0 ? g_defaultDecimals : m_decimals;
    std::string text;
    if (m_binding == kBindInt || decimals >= 0) {
        // The value passes through its plain printed form first, so a float or
        // double shows at most six decimals of precision.
        char plain[64];
        if (m_binding == kBindInt)
            std::snprintf(plain, sizeof plain, "%i", *static_cast<int*>(m_variable));
        else
            std::snprintf(plain, sizeof plain, "%f", VariableValue());
        // For example, 2.5 is printed as "2.500000", read back and shown as "2.50" with two
        // decimals.
        double value = 0.0;
        std::from_chars(plain, plain + std::char_traits<char>::length(plain), value);
        char shown[400];
        std::snprintf(shown, sizeof shown, FormatOf(m_binding == kBindInt ? 0 : decimals), value);
        text = shown;
    }
    // SetWindowText runs OnChange before it returns. The mark keeps StoreAndCheck from reporting
    // the shown value to the parent as a user's edit; errors are still reported.
    m_programmatic = true;
    SetWindowText(text);
    // An unchanged text raises no change: the mark must not outlive the call.
    m_programmatic = false;
}

double CQVXMaskedEdit::ReadTextValue() const
{
    std::string text = GetWindowText();
    const size_t lastLine = text.find_last_of('\n');
    // Only the text after the last line break counts: "12", a line break and "34" read as 34.
    if (lastLine != std::string::npos)
        text.erase(0, lastLine + 1);
    double value = 0.0;
    const char* begin = text.c_str();
    // from_chars does not skip leading blanks itself.
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // Empty or unreadable text counts as 0, so emptying a field with a minimum of 1 is a range
    // error. Reading stops at the first character that does not fit: "12.5.3" gives 12.5.
    if (std::from_chars(begin, text.c_str() + text.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

bool CQVXMaskedEdit::StoreAndCheck(bool onChange)
{
    // Changes before the binding (the dialog filling its controls) are not
    // the edit's to judge.
    if (!m_variable)
        return false;
    const double value = ReadTextValue();
    // The number is stored before it is checked, so the variable can hold a value outside the
    // range while the error shows. It also takes on the rounding of the text: a double of 1.23456
    // shown as 1.23 becomes 1.23.
    StoreVariable(value);
    bool error = false;
    if (m_active) {
        char message[512];
        if (value < m_minimum) {
            std::snprintf(message, sizeof message, "%s Value is Below the Minimum Range of %d", m_fieldName.c_str(),
                          m_minimum);
            error = true;
        } else if (value > m_maximum) {
            std::snprintf(message, sizeof message, "%s Cannot Exceed %d!", m_fieldName.c_str(), m_maximum);
            error = true;
        }
        // The error is raised once for a run of bad values; ClearErrors resets the mark when a
        // good one arrives.
        if (error && !m_rangeError) {
            ShowError(message);
            m_rangeError = true;
        }
    }
    if (!error) {
        // A change here may settle an error shown on the linked edit, so that is cleared too. The
        // two values are compared again only when a field with the linked check loses the focus.
        if (m_linkedCheck && m_linked)
            m_linked->ClearErrors();
        // An error set from outside stays through good input until ClearExternalError is called.
        if (!m_externalError)
            ClearErrors();
    }
    if (onChange) {
        if (error) {
            // With WM_DATA_CHANGED, 0 tells the parent that the input is bad and 1 that the user
            // changed it to an acceptable value.
            SendToParent(WM_DATA_CHANGED, 0, 0);
            const int end = GetWindowTextLength();
            SetSel(end, end);
        } else if (!m_programmatic && !m_externalError) {
            SendToParent(WM_DATA_CHANGED, 1, 0);
        }
        m_programmatic = false;
    }
    return error;
}

void CQVXMaskedEdit::OnChange()
{
    StoreAndCheck(true);
}

void CQVXMaskedEdit::OnKillFocus(CWnd* pNewWnd)
{
    CMFCMaskedEdit::OnKillFocus(pNewWnd);
    if (m_evenOnly) {
        const double value = ReadTextValue();
        // The fraction is cut off first, so 4.7 passes as 4 and 5.2 fails as 5. Numbers from
        // 9.2e18 up might not fit a long long and count as 0; doubles of that size are even
        // anyway.
        const long long whole = value >= 9.2e18 ? 0 : static_cast<long long>(value);
        if (whole % 2 != 0) {
            ShowError("Value must be an Even Number!");
            m_evenError = true;
            SendToParent(WM_DATA_CHANGED, 0, 0);
        } else {
            m_evenError = false;
        }
    }
    if (m_linkedCheck && m_linked) {
        const double linked = m_linked->ReadTextValue();
        const double own = ReadTextValue();
        // In mode 0 the linked value must not be smaller than this one: 10 here and 8 there fails,
        // while equal values pass. Mode 1 is the reverse.
        const bool failed = m_linkedMode == 0 ? linked < own : linked > own;
        if (failed && !m_linkedError) {
            ShowError(m_linkedMessage);
            m_linkedError = true;
        }
    }
}

void CQVXMaskedEdit::ShowError(const std::string& text)
{
    m_tooltip.SetText(text);
    SendToParent(WM_DATA_CHANGED, 0, 0);
    // The last argument is 0 when an error appears and 1 when it is gone. An inactive edit does
    // not announce its error this way.
    if (m_active)
        SendToParent(WM_INPUT_ERROR_STATE, static_cast<WPARAM>(m_controlId), 0);
    m_textColor = kErrorColor;
    SetTextColor(m_textColor == kTextColor ? CLR_DEFAULT : m_textColor);
    Invalidate();
    m_tooltipShown = true;
}

void CQVXMaskedEdit::ClearErrors()
{
    m_textColor = kTextColor;
    SetTextColor(m_textColor == kTextColor ? CLR_DEFAULT : m_textColor);
    m_rangeError = false;
    m_linkedError = false;
    // The parent hears of a cleared error only if one was shown; otherwise each good keystroke
    // would send the message.
    if (m_tooltipShown) {
        m_tooltip.Hide();
        m_tooltipShown = false;
        SendToParent(WM_INPUT_ERROR_STATE, static_cast<WPARAM>(m_controlId), 1);
    }
}

void CQVXMaskedEdit::ShowExternalError(const std::string& text)
{
    // Set before the error is shown: from here on StoreAndCheck neither clears the error nor
    // reports an accepted change.
    m_externalError = true;
    ShowError(text);
}

void CQVXMaskedEdit::ClearExternalError()
{
    m_externalError = false;
    // Only the mark and the colour are reset. A tooltip still showing is hidden by the next check
    // that finds a good value.
    m_textColor = kTextColor;
    SetTextColor(m_textColor == kTextColor ? CLR_DEFAULT : m_textColor);
}

void CQVXMaskedEdit::NotifyParentCommitted()
{
    // The same message as for a cleared error, sent without touching the edit's own error marks.
    SendToParent(WM_INPUT_ERROR_STATE, static_cast<WPARAM>(m_controlId), 1);
}

void CQVXMaskedEdit::SendToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An edit that is not bound has no owner and sends nothing. SendMessage returns only after the
    // parent has handled the message.
    CWnd* parent = m_owner ? m_owner->GetParent() : nullptr;
    if (parent)
        parent->SendMessage(message, wParam, lParam);
}

BOOL CQVXMaskedEdit::ShowWindow(int nCmdShow)
{
    // While hidden, the edit still stores its text but does not test it against the range.
    m_active = nCmdShow != 0;
    return CMFCMaskedEdit::ShowWindow(nCmdShow);
}

BOOL CQVXMaskedEdit::EnableWindow(BOOL bEnable)
{
    // Set before the base call, so that anything the call triggers already sees the new state.
    m_active = bEnable != 0;
    return CMFCMaskedEdit::EnableWindow(bEnable);
}

BOOL CQVXMaskedEdit::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip learns of mouse movement only through relayed messages, so they are passed on
    // while an error is shown.
    if (IsErrorShown() || m_tooltipShown)
        m_tooltip.RelayEvent(pMsg);
    return CMFCMaskedEdit::PreTranslateMessage(pMsg);
}
