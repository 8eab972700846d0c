#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"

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
