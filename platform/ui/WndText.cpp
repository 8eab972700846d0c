/*
 * Reads and writes the text of a window and, by item id, the text, number and check state of its
 * dialog items. Text is exchanged as Windows-1252 bytes, so lengths are byte counts. Writing goes
 * through WM_SETTEXT, where a handler can step in, while reading asks the widget directly. A
 * missing item is skipped on writing and reads as empty, 0 or unchecked.
 */
#include "platform/ui/Wnd.h"

// The window's texts and its dialog items' texts, numbers and checks.

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowManager.h"

// ---- text ----

void CWnd::SetWindowText(const std::string& text)
{
    // The pointer is good only during this call, so a handler that keeps the text must copy it.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CWnd::GetWindowText() const
{
    return QStringToCp1252(GetWidgetText(m_widget));
}

int CWnd::GetWindowText(std::string& text) const
{
    text = GetWindowText();
    return static_cast<int>(text.size());
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(GetWindowText().size());
}

void CWnd::SetDlgItemText(int nID, const std::string& text)
{
    if (CWnd* c = GetDlgItem(nID))
        c->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int nID) const
{
    CWnd* c = GetDlgItem(nID);
    return c ? c->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const
{
    text = GetDlgItemText(nID);
    return static_cast<int>(text.size());
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const
{
    // Cleared first, so that each early return reports failure. Only this flag tells a real 0 from
    // text that is no number.
    if (pTranslated)
        *pTranslated = FALSE;
    CWnd* c = GetDlgItem(nID);
    if (!c)
        return 0;
    const std::string text = c->GetWindowText();
    if (bSigned) {
        std::int32_t v = 0;
        if (!ParseInt32(text, v))
            return 0;
        if (pTranslated)
            *pTranslated = TRUE;
        // A negative number keeps its bits: "-5" returns 4294967291, and the caller casts it back.
        return static_cast<UINT>(v);
    }
    std::uint32_t v = 0;
    if (!ParseUInt32(text, v))
        return 0;
    if (pTranslated)
        *pTranslated = TRUE;
    return v;
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned)
{
    SetDlgItemText(nID, bSigned ? FormatInt(static_cast<std::int32_t>(value)) : FormatUInt(value));
}

void CWnd::CheckDlgButton(int nID, UINT nCheck)
{
    CWnd* c = GetDlgItem(nID);
    if (c)
        CButton::SetButtonCheck(qobject_cast<QAbstractButton*>(c->GetWidget()), static_cast<int>(nCheck));
}

UINT CWnd::IsDlgButtonChecked(int nID) const
{
    CWnd* c = GetDlgItem(nID);
    return c ? static_cast<UINT>(CButton::GetButtonCheck(qobject_cast<QAbstractButton*>(c->GetWidget()))) : 0;
}

void CWnd::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
{
    // The group must use consecutive ids; gaps are skipped because CheckDlgButton ignores missing
    // items.
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        if (id != nIDCheck)
            CheckDlgButton(id, 0);
    }
    CheckDlgButton(nIDCheck, 1);
}

int CWnd::GetCheckedRadioButton(int nIDFirst, int nIDLast) const
{
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        // The lowest checked id wins, and 0 means none.
        if (IsDlgButtonChecked(id))
            return id;
    }
    return 0;
}
