/*
 * Declares the event wait pane, which fills in the two condition hooks of CWaitLimiterEditPane and
 * leaves the time-out part to it.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/WaitLimiterEditPane.h"

class CWaitEventEditPane : public CWaitLimiterEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitEventEditPane(CWnd* parent);
    void OnEventChange();

protected:
    void FillConditionCombos() override;
    void ShowCondition() override;
};
