#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"
#include "app/motion/WaitTimeoutEditPane.h"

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
