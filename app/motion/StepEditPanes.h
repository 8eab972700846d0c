#pragma once

// The panes of the sequence step editors, each bound to its step editor:
// the generic pane (the comment only), the Set/Clear, start, jump and label
// panes, the If/Then panes with their outcome and target, and the wait
// panes, four of which embed the time-out sub-pane. The sequence view
// creates the pane that its editor's template id names.

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"

namespace kv_ii {
class ActionEditor;
}

class CActionEditPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CActionEditPane(UINT templateId, CWnd* parent);

    int GetTemplateId() override;
    void OnInitPane() override;
    // The comment; the derived panes show their fields first.
    void ShowData() override;
    // The group box's title.
    void SetGroupTitle(const std::string& text);
    kv_ii::ActionEditor* GetActionEditor() const;

    void OnKillFocusComment();

protected:
    void ShowComment();
    // The radio pair of a state field: the first button for 1.
    void ShowStateButtons(int field, int setId, int clearId);
    // A click: the field changes only when the shown choice differs.
    void ApplyStateButtons(int field, int setId, int clearId);
    // Shows and enables, or hides and disables, the controls.
    void ShowControl(int controlId, bool shown);

private:
    UINT m_templateId;
};

// ---- Set/Clear ----

class CCtrlOutputEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCtrlOutputEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnBitChange();
    void OnStateClicked();
};

class CCtrlLogicBitEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCtrlLogicBitEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnBitChange();
    void OnStateClicked();
};

// ---- Start, jump and label ----

class CSeqStartEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CSeqStartEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnTargetChange();
};

class CStepJumpEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CStepJumpEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnTargetChange();
};

class CStepLabelEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CStepLabelEditPane(CWnd* parent);
    void ShowData() override;
    void OnKillFocusLabel();
};

// ---- If/Then: the leaf's bit combo and radio pair, the outcome and the
// target ----

class CTestEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CTestEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId);
    void OnInitPane() override;
    void ShowData() override;
    void OnOutcomeChange();
    void OnTargetChange();
    void OnBitChange();
    void OnStateClicked();

private:
    void ShowTarget();

    int m_bitId;
    int m_setId;
    int m_clearId;
};

class CTestEventEditPane : public CTestEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CTestEventEditPane(CWnd* parent);
};

class CTestInputEditPane : public CTestEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CTestInputEditPane(CWnd* parent);
};

class CTestLogicBitEditPane : public CTestEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CTestLogicBitEditPane(CWnd* parent);
};

// ---- Waits ----

// The time-out of a wait: used or not, the duration, the outcome and its
// target. It edits through the wait step's editor, which it never owns.
class CWaitTimeoutEditPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitTimeoutEditPane(CWnd* parent);

    int GetTemplateId() override;
    void OnInitPane() override;
    void ShowData() override;

    void OnUsedClicked();
    void OnKillFocusDuration();
    void OnOutcomeChange();
    void OnTargetChange();

private:
    void ShowStates();
    void ShowTarget();
};

class CWaitLimiterEditPane : public CActionEditPane {
public:
    CWaitLimiterEditPane(UINT templateId, CWnd* parent);
    ~CWaitLimiterEditPane() override;

    // Fills the leaf's combos, then makes (or rebinds) the time-out
    // sub-pane on the placeholder's place and shows everything.
    void OnInitPane() override;
    void ShowData() override;
    // Takes the sub-pane off the view and destroys it.
    void OnClosePane() override;
    CWaitTimeoutEditPane* GetTimeoutPane() const { return m_timeout.get(); }

protected:
    virtual void FillConditionCombos() {}
    virtual void ShowCondition() {}

private:
    void DestroyTimeoutPane();

    std::unique_ptr<CWaitTimeoutEditPane> m_timeout;
};

// Input and user-bit waits: a bit combo and a radio pair.
class CWaitBitEditPane : public CWaitLimiterEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CWaitBitEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId);
    void OnBitChange();
    void OnStateClicked();

protected:
    void FillConditionCombos() override;
    void ShowCondition() override;

private:
    int m_bitId;
    int m_setId;
    int m_clearId;
};

class CWaitInputEditPane : public CWaitBitEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitInputEditPane(CWnd* parent);
};

class CWaitUserBitEditPane : public CWaitBitEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitUserBitEditPane(CWnd* parent);
};

class CWaitEventEditPane : public CWaitLimiterEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitEventEditPane(CWnd* parent);
    void OnEventChange();

protected:
    void FillConditionCombos() override;
    void ShowCondition() override;
};

class CWaitValueEditPane : public CWaitLimiterEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitValueEditPane(CWnd* parent);
    void OnSourceChange();
    void OnCompareChange();
    void OnKillFocusValue();

protected:
    void FillConditionCombos() override;
    void ShowCondition() override;

private:
    void ShowValue();
};

class CWaitTimeEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitTimeEditPane(CWnd* parent);
    void ShowData() override;
    void OnKillFocusTime();
};

// A new pane for the template id (the caller's, not yet created), or null
// for an id no step pane has.
std::unique_ptr<CActionEditPane> CreateActionEditPane(int templateId, CWnd* parent);
