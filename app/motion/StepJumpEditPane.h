/*
 * Declares the pane that shows a jump step's target and passes a new pick to the editor.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CStepJumpEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CStepJumpEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnTargetChange();
};
