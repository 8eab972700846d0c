#pragma once
// A numeric edit bound straight to a program variable (float, double or int):
// it shows the variable with a fixed number of decimals, admits digits (and a
// point for float and double), writes every keystroke back into the variable,
// checks a minimum and maximum, optionally an even-number rule and a
// comparison with a second edit, and shows its errors in red with a balloon
// of its own. Its notifications go to the parent of the owner window:
// WM_DATA_CHANGED (1, 0) for a typed value that passed, (0, 0) for a failed
// check; WM_INPUT_ERROR_STATE (control id, 0) when an error is shown and
// (control id, 1) when it is cleared.

#include <string>

#include "app/framework/controls/QVXToolTipCtrl.h"
#include "platform/ui/MFCMaskedEdit.h"

// The decimals of every edit whose own setting is negative (initially 2).
void SetMaskedEditDefaultDecimals(int decimals);
int GetMaskedEditDefaultDecimals();

class CQVXMaskedEdit : public CMFCMaskedEdit {
    DECLARE_MESSAGE_MAP()

public:
    enum Binding { kBindFloat = 0, kBindDouble = 1, kBindInt = 2 };

    void BindFloat(CWnd* owner, float* variable, int minimum, int maximum, const std::string& fieldName, bool disable);
    void BindDouble(CWnd* owner, double* variable, int minimum, int maximum, const std::string& fieldName,
                    bool disable);
    void BindInt(CWnd* owner, int* variable, int minimum, int maximum, const std::string& fieldName, bool disable);

    void SetDecimals(int decimals);
    void SetMinimum(int minimum, bool checkNow);
    void SetMaximum(int maximum, bool checkNow);
    // Mode 0 fails when the linked value is less than this one, mode 1 when
    // it is greater; `off` disables the check.
    void SetRangeCheck(CQVXMaskedEdit* linked, const std::string& message, int mode, bool off);
    void SetEvenOnly(bool evenOnly) { m_evenOnly = evenOnly; }
    // Shows the bound variable's value again.
    void RefreshText();
    // The owner's own check failed: shows the text as an error until cleared.
    void ShowExternalError(const std::string& text);
    void ClearExternalError();
    // Second names of the two above, as the panes call them.
    void SetValueText(const std::string& text) { ShowExternalError(text); }
    void ClearPendingAndRedraw() { ClearExternalError(); }
    // Tells the owner's parent that the edit's value was taken.
    void NotifyParentCommitted();
    // The text of the edit's last line read as a number (its leading digits
    // and point; nothing readable gives 0).
    double ReadTextValue() const;

    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    bool IsActive() const { return m_active; }
    bool IsErrorShown() const { return m_rangeError || m_linkedError || m_evenError || m_externalError; }
    COLORREF GetTextColor() const { return m_textColor; }
    const CQVXToolTipCtrl& GetErrorTip() const { return m_tooltip; }

protected:
    void OnChange();
    void OnKillFocus(CWnd* pNewWnd);

private:
    void FinishBinding();
    void ShowValue();
    double VariableValue() const;
    void StoreVariable(double value);
    // Store and check; on a change also notifies. True when a check failed.
    bool StoreAndCheck(bool onChange);
    void ShowError(const std::string& text);
    void ClearErrors();
    void SendToParent(UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyValidChars();

    CQVXToolTipCtrl m_tooltip;
    std::string m_fieldName;
    std::string m_linkedMessage;
    COLORREF m_textColor = 0;
    int m_binding = kBindInt;
    void* m_variable = nullptr;
    int m_controlId = 0;
    CWnd* m_owner = nullptr;
    int m_minimum = -1;
    int m_maximum = -1;
    int m_decimals = -1;
    CQVXMaskedEdit* m_linked = nullptr;
    int m_linkedMode = 0;
    bool m_active = true;
    bool m_linkedCheck = false;
    bool m_evenOnly = false;
    bool m_rangeError = false;
    bool m_linkedError = false;
    bool m_evenError = false;
    bool m_tooltipShown = false;
    bool m_disable = false;
    bool m_programmatic = false;
    bool m_externalError = false;
    bool m_tooltipMade = false;
};
