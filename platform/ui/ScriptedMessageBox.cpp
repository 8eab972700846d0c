/*
 * Logs each box, then takes the oldest scripted answer or, with none left, works out the default
 * button from the type bits.
 */
#include "platform/ui/ScriptedMessageBox.h"

int ScriptedMessageBox::DefaultAnswer(UINT type)
{
    // MB_DEFBUTTON2 is 0x100, so the shift gives 1 for the second button and 2 for the third; a
    // number the box has no button for falls back to the first.
    const UINT def = (type & MB_DEFMASK) >> 8;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return def == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE:
        return def == 1 ? IDRETRY : (def == 2 ? IDIGNORE : IDABORT);
    case MB_YESNOCANCEL:
        return def == 1 ? IDNO : (def == 2 ? IDCANCEL : IDYES);
    case MB_YESNO:
        return def == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL:
        return def == 1 ? IDCANCEL : IDRETRY;
    default:
        return IDOK;
    }
}

int ScriptedMessageBox::Show(CWnd*, const std::string& text, const std::string& caption, UINT type)
{
    m_shown.push_back(Shown{text, caption, type});
    if (m_answers.empty()) {
        ++m_unexpected;
        return DefaultAnswer(type);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
