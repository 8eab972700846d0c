#pragma once

// The tracking of numeric edit boxes that panes and setup views share: which
// tracked edit has the focus, what it held then, whether the user changed it,
// and reading what was typed as a number.

#include <string>
#include <vector>

class CWnd;

class EditTracker {
public:
    explicit EditTracker(CWnd* host) : m_host(host) {}

    void AddNumericEdits(const int* ids, int count);
    void AddEnableControls(const int* ids, int count);
    bool IsNumericEdit(int id) const;
    const std::vector<int>& EnableList() const { return m_enableList; }

    // The focus window when it is a tracked edit of the host, else null.
    CWnd* FocusedTrackedEdit() const;
    // Remembers the focused tracked edit and its text, or forgets.
    void OnEditSetFocus();
    // Whether the focused tracked edit now holds, blanks trimmed, a text other
    // than the remembered one.
    bool FocusedEditChanged() const;
    // True when `id` is the focused edit, its text changed and reads as a
    // number. `invalid` says that it changed but is not a number.
    bool NumberEntered(int id, bool& invalid) const;
    // Commits the focused tracked edit: WM_KILLFOCUS, select all, WM_SETFOCUS.
    void CommitFocusedEdit();
    // Enter and Escape: commit a focused tracked edit, drop the key anyway.
    // True when the message was a key that is swallowed.
    bool PreTranslateKey(unsigned int message, unsigned long long key);
    // Puts the remembered text back into the control and selects it all.
    void RestoreRemembered(int id);
    // A balloon on a tracked edit with a non-empty text.
    void ShowBalloon(int id, const std::string& title, const std::string& text);
    // A refused input in a tracked edit: the edit gets the remembered text
    // back (what it showed of the value before the user typed) and the focus
    // (unless it has it), its whole text selected and, when `text` is not
    // empty, the balloon "Input Error". Nothing for other controls.
    void ShowInputError(int id, const std::string& text);
    // True only when `id` is the focused edit and now holds a changed number;
    // a changed text that is not a number shows "Please enter a valid number.".
    bool CheckNumberEntered(int id);

    int FocusedId() const { return m_focusedId; }
    CWnd* Host() const { return m_host; }
    const std::string& Remembered() const { return m_remembered; }

    // What was typed, read as a finite decimal number; false otherwise.
    static bool ReadNumber(const std::string& text, double& value);
    // The same, truncated toward zero; false outside the 32-bit range.
    static bool ReadInteger(const std::string& text, int& value);

private:
    CWnd* m_host;
    std::vector<int> m_numericEdits;
    std::vector<int> m_enableList;
    std::string m_remembered;
    int m_focusedId = -1;
};
