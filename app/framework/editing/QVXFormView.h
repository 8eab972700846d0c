#pragma once

// The base of every page the user opens in a tab of the main window: one
// apply model for all of them. A view collects changes, shows that it has
// pending changes (an asterisk at the end of its frame title, the document's
// modified flag, the main frame's Apply state), commits them with command 1,
// refuses to be pending while a control holds unusable input, and lets the
// shell decide what happens to pending changes when it closes. It hears when
// the drive comes or goes, and polls the drive on the shared poll timer.
//
// Views, panes and their editors live on the user-interface thread; work on
// other threads posts to them (QVXDataEditor.h).

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/FormView.h"

class CWinApp;
class IDrivePollTimer;

class CQVXFormView : public CFormView {
    DECLARE_MESSAGE_MAP()

public:
    // viewKind 1: a project-only view, whose changes stay in the project.
    CQVXFormView(UINT templateId, int viewKind);
    ~CQVXFormView() override;

    // ---- added operations ----
    virtual void ApplyChanges();
    virtual bool Validate();
    virtual void OnApply();
    virtual void SetHelpContext(UINT articleId, UINT groupId);
    virtual bool IsDataValid();
    virtual void SetApplyState(bool pending, int controlId);
    virtual void ValidateAndApply();
    virtual void Refresh();
    virtual void CloseFrame();
    virtual void OnRevert();
    virtual bool TracksApplyState();
    virtual void InitView() = 0;
    virtual bool IsAvailableNow();
    // The drive was connected or went away (WM_CONNECTION_CHANGED from the
    // main frame): the view shows its values and enable states again.
    virtual void OnConnectionChanged(bool connected);

    // ---- the apply rule ----
    // Every apply of a page goes through here (the Apply command, Auto Apply,
    // the save-changes dialog's Yes): ApplyChanges runs once, and a write
    // that fails in it is told to the user in one message box, the page's
    // title with the reasons (the server's message from a thrown error, the
    // drive's or the server's reason a write of the transfer manager gave, or
    // the reason a pane or page reported), and the page stays pending. A
    // write failed when ApplyChanges throws, when a write of the drive's
    // transfer manager answers false, when the drive did not answer the
    // writes sent without a ticket (the apply waits for its answer at the
    // end), or when ReportApplyFailure was called. Answers whether
    // everything was written.
    bool ApplyAndReport();
    // A write of the running apply failed, for `reason` ("" when none is
    // known). Outside an apply a reason is shown at once and nothing else
    // happens, so that panes used in dialogs keep telling their errors.
    static void ReportApplyFailure(const std::string& reason);
    // Whether an apply of this page is running (ApplyAndReport).
    static bool IsApplyRunning();
    // Whether an apply's message already told that the connection to the
    // drive was lost while its writes were served (the server's event of
    // that loss then says nothing more); taking it clears it.
    static bool TakeToldLinkLoss();
    bool LastApplyFailed() const { return m_lastApplyFailed; }

    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    // Style bits of the creation structure mean nothing to the window layer:
    // the base's answer stands.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    bool IsModified() const { return m_pending; }
    bool IsProjectOnly() const { return m_viewKind == 1; }
    bool IsValid() const { return m_valid; }
    bool IsEdited() const { return m_edited; }
    void SetEdited(bool edited) { m_edited = edited; }
    // Whether the view is applying by the explicit command right now.
    bool IsApplying() const { return m_inApply; }
    void SetPendingFlag(bool pending);
    void MarkTitleModified(bool modified);
    bool IsEditable();
    void AllowAccessLevel(int level);
    // The same as AllowAccessLevel, under the name some views use.
    void AddHelpTopic(int level) { AllowAccessLevel(level); }
    bool KeepInProject();
    bool RevertProjectOnly();
    void ApplyOrKeep();

    // Polls the drive every `periodMilliseconds` on the shared poll timer,
    // which runs while drive data may be read; the poll ends when the view
    // closes. Answers the poll's id, 0 where there is no poll timer.
    int StartPolling(int periodMilliseconds, std::function<void()> poll);
    void StopPolling(int id);

    // Derived views combine their own checks into the valid flag.
    void SetValidFlag(bool valid) { m_valid = valid; }

    UINT GetArticleId() const { return m_articleId; }
    UINT GetGroupId() const { return m_groupId; }
    const std::vector<int>& UnusableInputs() const { return m_unusable; }

    // ---- message map ----
    LRESULT OnDataChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnConnectionChangedMessage(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnUpdateApplyChanges(CCmdUI* pCmdUI);
    void OnApplyChangesCommand();
    void OnHelp();
    void OnUpdateHelp(CCmdUI* pCmdUI);
    void OnUpdateStoreToDrive(CCmdUI* pCmdUI);

private:
    void StopAllPolling();

    UINT m_articleId = 0;
    UINT m_groupId = 0;
    int m_viewKind;
    bool m_pending = false;
    std::vector<int> m_unusable;
    bool m_valid = true;
    bool m_edited = false;
    bool m_inApply = false;
    bool m_lastApplyFailed = false;
    std::vector<int> m_allowedLevels;
    IDrivePollTimer* m_pollTimer = nullptr;
    std::vector<int> m_polls;
};

// Sends WM_CONNECTION_CHANGED (1 connected, 0 gone) to every view of every
// open document of the application.
void SendConnectionChanged(CWinApp& app, bool connected);
