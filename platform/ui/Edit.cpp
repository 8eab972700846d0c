/*
 * Wraps two Qt widgets behind one edit control: QLineEdit for a single line, QPlainTextEdit for
 * several. CreateWidget picks the class from the style, and the methods find it again through
 * LineEdit and PlainTextEdit, with a fallback where neither matches. Window messages arrive in
 * DefWindowProc and are mostly turned into calls of the public methods. Text changes travel the
 * other way, from the Qt signal to the parent as EN_CHANGE, unless the widget is marked silent.
 */
#include "platform/ui/Edit.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/WidgetText.h"

QColor ColorFromColorRef(COLORREF color)
{
    // Red sits in the low byte of a COLORREF: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QWidget* CEdit::CreateWidget(DWORD style, QWidget* parent)
{
    // The choice of widget is fixed here for the control's life. Password, alignment and
    // digits-only styles are applied just to the single-line widget.
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(style & ES_READONLY);
        edit->setTabChangesFocus(true);
        // Lines wrap at the widget's width unless the style asks for sideways scrolling, by bar or
        // automatically.
        edit->setLineWrapMode((style & WS_HSCROLL) || (style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                               : QPlainTextEdit::WidgetWidth);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            if (CSilentScope::IsSilent(edit))
                return;
            RouteToWnd(edit, "edit change", [](CWnd& w) { w.NotifyParent(EN_CHANGE); });
        });
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    if (style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (style & ES_NUMBER) {
        // The pattern also matches empty text, so the user can delete the last digit. The edit is
        // the validator's parent and deletes it.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    // textChanged fires for changes made by code as well as by typing, which is why the silent
    // mark has to be checked here.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        if (CSilentScope::IsSilent(edit))
            return;
        RouteToWnd(edit, "edit change", [](CWnd& w) { w.NotifyParent(EN_CHANGE); });
    });
    return edit;
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    // The new widget becomes a child of the parent's widget, so the parent must have been created
    // first.
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QLineEdit* CEdit::LineEdit() const
{
    // The cast gives null for the other widget class and for a control without a widget, so at
    // most one of the two accessors answers non-null.
    return qobject_cast<QLineEdit*>(GetWidget());
}
QPlainTextEdit* CEdit::PlainTextEdit() const
{
    return qobject_cast<QPlainTextEdit*>(GetWidget());
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        const QString text = Cp1252ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
        {
            // The signal is silenced while the text is set, and the scope ends before the
            // notification below. A single-line edit thus reports exactly one EN_CHANGE, even when
            // the text stays the same, and a multi-line edit reports none.
            CSilentScope silent(GetWidget());
            SetWidgetText(GetWidget(), text);
        }
        // A single-line edit reports a text set by the program as a change.
        if (LineEdit())
            NotifyParent(EN_CHANGE);
        return TRUE;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ReportFocusChange(message, EN_SETFOCUS, EN_KILLFOCUS);
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo();
    case EM_CANUNDO:
        return CanUndo();
    case EM_SETSEL:
        // The signed cast brings a start of -1 through the unsigned wParam, so that SetSel sees it
        // as a request to drop the selection.
        SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_GETSEL: {
        int start = 0, end = 0;
        GetSel(start, end);
        // The start goes in the low word and the end in the high word: a selection from 3 to 7
        // gives 0x00070003.
        return MAKELPARAM(static_cast<UINT>(start), static_cast<UINT>(end));
    }
    case EM_SCROLLCARET:
        return TRUE;
    case EM_REPLACESEL:
        ReplaceSel(lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
        return 0;
    case EM_SETREADONLY:
        SetReadOnly(wParam != 0);
        return TRUE;
    case EM_LIMITTEXT:
        SetLimitText(static_cast<UINT>(wParam));
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (QLineEdit* e = LineEdit()) {
        const int len = static_cast<int>(e->text().size());
        if (nStartChar < 0) {
            e->deselect();
            return;
        }
        // Positions are cut to the text's length, and a negative end means the end of the text.
        // With "Hello", (0, -1) selects 5 characters from 0 and (2, 99) selects 3 from 2. An end
        // before the start gives a negative length, which Qt selects backwards.
        const int end = nEndChar < 0 || nEndChar > len ? len : nEndChar;
        const int start = nStartChar > len ? len : nStartChar;
        e->setSelection(start, end - start);
    } else if (QPlainTextEdit* p = PlainTextEdit()) {
        QTextCursor c = p->textCursor();
        const int len = static_cast<int>(p->toPlainText().size());
        if (nStartChar < 0) {
            c.clearSelection();
        } else {
            // The first call moves anchor and cursor together, the second moves the cursor alone,
            // and the span between them is the selection.
            c.setPosition(nStartChar > len ? len : nStartChar);
            c.setPosition(nEndChar < 0 || nEndChar > len ? len : nEndChar, QTextCursor::KeepAnchor);
        }
        // textCursor() returned a copy, so the widget shows the new selection only once the copy
        // is set back.
        p->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = nEndChar = 0;
    if (QLineEdit* e = LineEdit()) {
        if (e->hasSelectedText()) {
            nStartChar = static_cast<int>(e->selectionStart());
            nEndChar = static_cast<int>(e->selectionEnd());
        } else {
            // Without a selection selectionStart() answers -1, so both ends report the cursor
            // position instead.
            nStartChar = nEndChar = static_cast<int>(e->cursorPosition());
        }
    } else if (QPlainTextEdit* p = PlainTextEdit()) {
        const QTextCursor c = p->textCursor();
        nStartChar = c.selectionStart();
        nEndChar = c.selectionEnd();
    }
}

void CEdit::ReplaceSel(const std::string& text, BOOL)
{
    // Both calls replace the selected text, or insert at the cursor when nothing is selected.
    // Nothing is silenced here, so the change reaches the parent as EN_CHANGE.
    if (QLineEdit* e = LineEdit())
        e->insert(Cp1252ToQString(text));
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->insertPlainText(Cp1252ToQString(text));
}

BOOL CEdit::CanUndo() const
{
    if (QLineEdit* e = LineEdit())
        return e->isUndoAvailable();
    if (QPlainTextEdit* p = PlainTextEdit())
        return p->document()->isUndoAvailable();
    return FALSE;
}

BOOL CEdit::Undo()
{
    if (!CanUndo())
        return FALSE;
    if (QLineEdit* e = LineEdit())
        e->undo();
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->undo();
    return TRUE;
}

void CEdit::Cut()
{
    if (QLineEdit* e = LineEdit())
        e->cut();
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->cut();
}

void CEdit::Copy()
{
    if (QLineEdit* e = LineEdit())
        e->copy();
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->copy();
}

void CEdit::Paste()
{
    if (QLineEdit* e = LineEdit())
        e->paste();
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->paste();
}

void CEdit::Clear()
{
    if (QLineEdit* e = LineEdit())
        e->del();
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->textCursor().removeSelectedText();
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (QLineEdit* e = LineEdit())
        e->setReadOnly(bReadOnly);
    else if (QPlainTextEdit* p = PlainTextEdit())
        p->setReadOnly(bReadOnly);
    else
        return FALSE;
    // The stored style follows the widget's state; without a widget the method has already
    // returned and the style is untouched.
    m_dwStyle = bReadOnly ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~ES_READONLY);
    return TRUE;
}

void CEdit::SetLimitText(UINT nMax)
{
    // 0 stands for the largest limit, 32767, which is also QLineEdit's default. The comparison is
    // made before the cast, so a huge value such as 0xFFFFFFFF cannot turn negative. Text longer
    // than a new limit is cut by Qt. A multi-line edit ignores the call.
    if (QLineEdit* e = LineEdit())
        e->setMaxLength(nMax == 0 || nMax > 32767 ? 32767 : static_cast<int>(nMax));
}

UINT CEdit::GetLimitText() const
{
    QLineEdit* e = LineEdit();
    return e ? static_cast<UINT>(e->maxLength()) : 32767;
}

int CEdit::GetLineCount() const
{
    if (QPlainTextEdit* p = PlainTextEdit())
        return p->document()->blockCount();
    return 1;
}

int CEdit::GetFirstVisibleLine() const
{
    if (QPlainTextEdit* p = PlainTextEdit()) {
        // The plain text view scrolls by lines: the bar's value is the first one.
        return p->verticalScrollBar()->value();
    }
    // Asks which character lies just inside the left edge at mid-height; once long text has
    // scrolled sideways, that is no longer character 0.
    if (QLineEdit* e = LineEdit())
        return e->cursorPositionAt(QPoint(e->contentsRect().left() + 2, e->height() / 2));
    return 0;
}

BOOL CEdit::LineScroll(int nLines, int nChars)
{
    QPlainTextEdit* p = PlainTextEdit();
    if (!p)
        return FALSE;
    QScrollBar* v = p->verticalScrollBar();
    // Negative counts scroll back, and the bar itself stops at its ends.
    v->setValue(v->value() + nLines);
    if (nChars != 0) {
        QScrollBar* h = p->horizontalScrollBar();
        // The horizontal bar counts pixels, so characters are converted first: 3 characters of
        // average width 7 move it by 21.
        h->setValue(h->value() + nChars * p->fontMetrics().averageCharWidth());
    }
    return TRUE;
}

namespace {

// The colours a control was given of its own; every other role follows the
// application's look. The palette is rebuilt from these alone, since a copy
// of the widget's palette would carry the look of the moment along.
constexpr char kOwnTextColour[] = "qvxOwnTextColour";
constexpr char kOwnBaseColour[] = "qvxOwnBaseColour";

void KeepOwnColour(QWidget* w, const char* name, COLORREF color)
{
    // An invalid QVariant removes the property, so CLR_DEFAULT gives up this one colour and keeps
    // the other. With both set, resetting the text colour leaves a palette that holds only Base.
    // The property must be written before the two are read back below.
    w->setProperty(name, color == CLR_DEFAULT ? QVariant() : QVariant(ColorFromColorRef(color)));
    QPalette own;
    const QVariant text = w->property(kOwnTextColour);
    const QVariant base = w->property(kOwnBaseColour);
    if (text.isValid())
        own.setColor(QPalette::Text, text.value<QColor>());
    if (base.isValid())
        own.setColor(QPalette::Base, base.value<QColor>());
    CWindowManager::SetOwnPalette(w, own);
}

}  // namespace

void CEdit::SetTextColor(COLORREF color)
{
    // The colour is stored on the widget itself, so a call made before the control has one leaves
    // no trace.
    if (QWidget* w = GetWidget())
        KeepOwnColour(w, kOwnTextColour, color);
}

void CEdit::SetBackgroundColor(COLORREF color)
{
    if (QWidget* w = GetWidget())
        KeepOwnColour(w, kOwnBaseColour, color);
}
