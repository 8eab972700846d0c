/*
 * Declares an action edit pane that adds handlers for a bit change and a state click to
 * CActionEditPane.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CCtrlOutputEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCtrlOutputEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnBitChange();
    void OnStateClicked();
};
