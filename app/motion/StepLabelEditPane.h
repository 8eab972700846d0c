/*
 * Declares the pane for a label step's name, applied when its edit box loses focus.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CStepLabelEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CStepLabelEditPane(CWnd* parent);
    void ShowData() override;
    void OnKillFocusLabel();
};
