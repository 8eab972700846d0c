/*
 * Declares the pane for a step that sets or clears a logic bit, adding bit and state controls to
 * the comment pane.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CCtrlLogicBitEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCtrlLogicBitEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnBitChange();
    void OnStateClicked();
};
