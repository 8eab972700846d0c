#pragma once

// A form view with the control tracking of the panes and a list of child
// panes that it validates, applies, enables and closes with itself.

#include <memory>
#include <string>
#include <vector>

#include "app/framework/editing/EditTracker.h"
#include "app/framework/editing/QVXFormView.h"

class CQVXSetupPane;

class CQVXSetupView : public CQVXFormView {
    DECLARE_MESSAGE_MAP()

public:
    CQVXSetupView(UINT templateId, int viewKind);
    ~CQVXSetupView() override;

    // ---- added operations ----
    // Called when the window is destroyed, after the child panes were closed.
    virtual void OnCloseView();
    // Asked with control id 0 for the child panes as a whole.
    virtual bool IsControlEnabled(int controlId);

    void ApplyChanges() override;
    bool Validate() override;
    void Refresh() override;
    // Listed controls that may be edited now are enabled again (controls
    // disabled while the drive allowed no editing come back once it is
    // gone), then Refresh.
    void OnConnectionChanged(bool connected) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void AddNumericEdits(const int* ids, int count);
    void AddEnableControls(const int* ids, int count);
    bool IsNumericEdit(int controlId) const;
    void OnEditSetFocus();
    // A real change makes the view pending.
    void OnEditChange();
    void CommitFocusedEdit();
    void ShowBalloon(int controlId, const std::string& title, const std::string& text);
    bool CheckNumberEntered(int controlId);
    void ShowInputError(int controlId, const std::string& text);
    void EnableControl(int controlId, bool enable);
    void EnableListedControls();
    // Disables what may not be edited now (never enables), then sets every
    // child pane's enable state and has it show its data.
    void RefreshEnables();

    // WM_REFRESH_ENABLES from a child pane: EnableListedControls, then
    // RefreshEnables.
    LRESULT OnRefreshEnablesMessage(WPARAM wParam, LPARAM lParam);

    // A pane may add or remove child panes (its own embedded panes) while
    // the view validates, applies, refreshes or closes them: those passes
    // walk the list as it was when they began and skip a pane that left it.
    void AddChildPane(CQVXSetupPane* pane);
    // The view deletes the pane with itself.
    void AddOwnedChildPane(CQVXSetupPane* pane);
    void RemoveChildPane(CQVXSetupPane* pane);
    const std::vector<CQVXSetupPane*>& ChildPanes() const { return m_panes; }

    void OnDestroy();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();

protected:
    EditTracker& Tracker() { return m_tracker; }

private:
    std::vector<CQVXSetupPane*> PanesNow() const;
    bool IsChildPane(const CQVXSetupPane* pane) const;

    EditTracker m_tracker{this};
    std::vector<std::unique_ptr<CQVXSetupPane>> m_owned;
    std::vector<CQVXSetupPane*> m_panes;
};
