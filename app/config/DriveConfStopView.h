#pragma once
// The "Stop Limits" page: the quick-stop deceleration in position mode and in
// velocity mode.

#include "app/config/LimitEditView.h"
#include "platform/ui/RuntimeClass.h"

class CDriveConfStopView : public CLimitEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfStopView)

public:
    static constexpr UINT kHelpTopic = 777;
    static constexpr UINT kHelpId = 728;

    CDriveConfStopView();
    ~CDriveConfStopView() override;

    void OnInitialUpdate() override;
    void InitView() override;
};
