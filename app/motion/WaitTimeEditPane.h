/*
 * A pane over one millisecond field, filled by ShowData and applied when the edit loses focus.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CWaitTimeEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitTimeEditPane(CWnd* parent);
    void ShowData() override;
    void OnKillFocusTime();
};
