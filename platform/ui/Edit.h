#pragma once
// Edit box, single-line (QLineEdit) or multi-line (ES_MULTILINE,
// QPlainTextEdit). Notifications to the parent: EN_SETFOCUS and EN_KILLFOCUS
// when the focus comes and goes (also on WM_SETFOCUS / WM_KILLFOCUS sent by
// the program), EN_CHANGE for every change by the user (typing, cut, paste,
// undo) and, for single-line edits, for every text set by the program
// (SetWindowText), as the window system does.

#include <QColor>

#include "platform/ui/Wnd.h"

class QLineEdit;
class QPlainTextEdit;

class CEdit : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    // Selection by character positions; (0, -1) selects all, (-1, x) removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(const std::string& text, BOOL bCanUndo = FALSE);
    BOOL CanUndo() const;
    BOOL Undo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    int GetLineCount() const;
    // Multi-line: the first line shown and scrolling by lines (and characters
    // of the average width across). Single-line: the first character shown.
    int GetFirstVisibleLine() const;
    BOOL LineScroll(int nLines, int nChars = 0);
    // Colours of the text and the background (what a control-colour handler
    // sets). CLR_DEFAULT gives the colour back to the look in force, so that a
    // change of look reaches the control.
    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);

    QLineEdit* LineEdit() const;
    QPlainTextEdit* PlainTextEdit() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

QColor ColorFromColorRef(COLORREF color);
