/*
 * Tells a user's change in a numeric edit from a mere visit by comparing its text with what it
 * held when it got the focus. OnEditSetFocus sets this baseline, one id and one text for the whole
 * tracker, and the checks and restores read it, so it must run before them. Commits work by giving
 * the edit focus messages while the focus itself stays where it is.
 */
#include "app/framework/editing/EditTracker.h"

#include <algorithm>
#include <cmath>

#include "app/units/NumberText.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

namespace {

std::string Trimmed(const std::string& text)
{
    return std::string(TrimBlanks(std::string_view(text)));
}

}  // namespace

void EditTracker::AddNumericEdits(const int* ids, int count)
{
    m_numericEdits.insert(m_numericEdits.end(), ids, ids + std::max(count, 0));
    m_enableList.insert(m_enableList.begin(), m_numericEdits.begin(), m_numericEdits.end());
}

void EditTracker::AddEnableControls(const int* ids, int count)
{
    m_enableList.insert(m_enableList.end(), ids, ids + std::max(count, 0));
}

bool EditTracker::IsNumericEdit(int id) const
{
    return std::find(m_numericEdits.begin(), m_numericEdits.end(), id) != m_numericEdits.end();
}

CWnd* EditTracker::FocusedTrackedEdit() const
{
    CWnd* focus = CWnd::GetFocus();
    // Only direct children of the host count; the inner edit of a combo box, whose parent is the
    // combo box, does not.
    if (focus == nullptr || !m_host->IsChild(focus) || focus->GetParent() != m_host) {
        return nullptr;
    }
    return IsNumericEdit(focus->GetDlgCtrlID()) ? focus : nullptr;
}

void EditTracker::OnEditSetFocus()
{
    if (CWnd* edit = FocusedTrackedEdit()) {
        m_focusedId = edit->GetDlgCtrlID();
        m_remembered = edit->GetWindowText();
    } else {
        m_focusedId = -1;
        m_remembered.clear();
    }
}

bool EditTracker::FocusedEditChanged() const
{
    CWnd* edit = FocusedTrackedEdit();
    if (edit == nullptr || edit->GetDlgCtrlID() != m_focusedId) {
        return false;
    }
    return Trimmed(edit->GetWindowText()) != Trimmed(m_remembered);
}

bool EditTracker::NumberEntered(int id, bool& invalid) const
{
    invalid = false;
    // Compares with the remembered id, not the real focus, which may already have moved on when an
    // edit's kill-focus is handled.
    if (id != m_focusedId) {
        return false;
    }
    CWnd* edit = m_host->GetDlgItem(id);
    if (edit == nullptr) {
        return false;
    }
    const std::string text = edit->GetWindowText();
    if (Trimmed(text) == Trimmed(m_remembered)) {
        return false;
    }
    double value = 0.0;
    if (!ReadNumber(text, value)) {
        invalid = true;
        return false;
    }
    return true;
}

void EditTracker::CommitFocusedEdit()
{
    CWnd* edit = FocusedTrackedEdit();
    if (edit == nullptr) {
        return;
    }
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
    // Posted, not sent, so the edit gets it only after the message now being handled is done.
    edit->PostMessage(WM_SETFOCUS, 0, 0);
}

bool EditTracker::PreTranslateKey(unsigned int message, unsigned long long key)
{
    // Both keys commit, so Escape does not bring the old text back.
    if (message != WM_KEYDOWN || (key != VK_RETURN && key != VK_ESCAPE)) {
        return false;
    }
    if (CWnd* edit = FocusedTrackedEdit()) {
        // A start of -1 removes the selection before the commit; afterwards the whole text is
        // selected.
        edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
        edit->SendMessage(WM_KILLFOCUS, 0, 0);
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
        edit->PostMessage(WM_SETFOCUS, 0, 0);
    }
    return true;
}

void EditTracker::RestoreRemembered(int id)
{
    CWnd* edit = m_host->GetDlgItem(id);
    if (edit == nullptr) {
        return;
    }
    // The remembered text is that of the edit last focused, whatever `id` names, so callers must
    // pass that edit's id.
    edit->SetWindowText(m_remembered);
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
}

void EditTracker::ShowBalloon(int id, const std::string& title, const std::string& text)
{
    if (!IsNumericEdit(id) || text.empty()) {
        return;
    }
    if (CWnd* edit = m_host->GetDlgItem(id)) {
        edit->ShowBalloonTip(title, text, TTI_WARNING);
    }
}

void EditTracker::ShowInputError(int id, const std::string& text)
{
    if (!IsNumericEdit(id)) {
        return;
    }
    CWnd* edit = m_host->GetDlgItem(id);
    if (edit == nullptr) {
        return;
    }
    // The text first: focusing the edit remembers what it holds.
    edit->SetWindowText(m_remembered);
    if (CWnd::GetFocus() != edit) {
        edit->SetFocus();
    }
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
    ShowBalloon(id, "Input Error", text);
}

bool EditTracker::CheckNumberEntered(int id)
{
    bool invalid = false;
    if (NumberEntered(id, invalid)) {
        return true;
    }
    // Unchanged text gives false without a message, so leaving an untouched edit stays silent.
    if (invalid) {
        ShowInputError(id, "Please enter a valid number.");
    }
    return false;
}

bool EditTracker::ReadNumber(const std::string& text, double& value)
{
    double parsed = 0.0;
    // On failure `value` keeps what the caller put in it.
    if (!ParseDecimal(TrimBlanks(std::string_view(text)), parsed) || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool EditTracker::ReadInteger(const std::string& text, int& value)
{
    double parsed = 0.0;
    if (!ReadNumber(text, parsed)) {
        return false;
    }
    const double truncated = std::trunc(parsed);
    // Checked before the cast, since converting a double outside the range of int is undefined.
    // Truncation comes first: 2147483647.9 becomes 2147483647 and passes, 2147483648 is refused,
    // and -3.7 gives -3.
    if (truncated < -2147483648.0 || truncated > 2147483647.0) {
        return false;
    }
    value = static_cast<int>(truncated);
    return true;
}
