/*
 * Extends the wait pane with a value condition through two overridden hooks; ShowValue is separate
 * so that a handler can refresh just the value and its units.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/WaitLimiterEditPane.h"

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
