/*
 * Declares the common pane for If/Then tests, built on a dialog template and control ids passed
 * in.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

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

    /* These ids are set by the constructor; display and handlers reach the bit and state controls
       through them. */
    int m_bitId;
    int m_setId;
    int m_clearId;
};
