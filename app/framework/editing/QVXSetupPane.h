#pragma once

// A child dialog that shows one group of settings inside a view or a dialog:
// a list of controls enabled as a group, tracked numeric edits (Enter and
// Escape commit the edit instead of closing anything), and balloon tips for
// input errors and notices.
//
// The pane-enabled flag starts set, so that a pane used outside a view has
// working controls before its host first calls SetControlsEnabled.

#include <string>

#include "app/framework/editing/EditTracker.h"
#include "platform/ui/DialogEx.h"

class CQVXSetupPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    CQVXSetupPane(UINT templateId, CWnd* parent);

    // Creates the pane as a child of `parent` from its template.
    BOOL CreatePane(CWnd* parent);

    // ---- added operations ----
    virtual int GetTemplateId() = 0;
    virtual void OnInitPane();
    virtual void ShowData() = 0;
    virtual bool Validate() = 0;
    virtual bool Apply() = 0;
    virtual void OnClosePane();
    virtual bool IsControlEnabled(int controlId);

    void AddNumericEdits(const int* ids, int count);
    void AddEnableControls(const int* ids, int count);
    void SetControlsEnabled(bool enable);
    bool IsPaneEnabled() const { return m_paneEnabled; }
    void EnableControl(int controlId, bool enable);
    bool IsNumericEdit(int controlId) const;
    void OnEditSetFocus();
    void OnEditChange();
    // The focused edit's text changed and reads as a number; a changed text
    // that is not a number shows "Please enter a valid number.".
    bool CheckNumberEntered(int controlId);
    void CommitFocusedEdit();
    void ShowBalloon(int controlId, const std::string& title, const std::string& text);
    void ShowInputError(int controlId, const std::string& text);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

protected:
    EditTracker& Tracker() { return m_tracker; }

private:
    bool m_paneEnabled = true;
    EditTracker m_tracker{this};
    UINT m_templateId;
};
