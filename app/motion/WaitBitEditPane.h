#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/WaitLimiterEditPane.h"

// Input and user-bit waits: a bit combo and a radio pair.
class CWaitBitEditPane : public CWaitLimiterEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CWaitBitEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId);
    void OnBitChange();
    void OnStateClicked();

protected:
    void FillConditionCombos() override;
    void ShowCondition() override;

private:
    int m_bitId;
    int m_setId;
    int m_clearId;
};
