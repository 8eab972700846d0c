/*
 * Declares the index configuration view, which polls once per kPeriod milliseconds whether its
 * moves may be edited.
 */
#pragma once

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/MotionViewSelection.h"
#include "app/motion/MoveConfigView.h"
#include "platform/ui/RuntimeClass.h"

class CIndexOnlyConfigView : public CMoveConfigView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIndexOnlyConfigView)

public:
    static constexpr UINT kTimerId = 115;
    static constexpr UINT kPeriod = 1000;

    CIndexOnlyConfigView();
    bool IsAvailableNow() override;
    void Refresh() override;
    void OnCloseView() override;
    void OnTimer(UINT_PTR id);

private:
    bool m_timerRunning = false;
    /* The answer last acted on; OnTimer redraws only when IsEditable() differs from it. */
    bool m_editable = true;
};
