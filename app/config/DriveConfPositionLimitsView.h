#pragma once
// The "Position Limits" page: the in-home, in-position and following error
// windows, the measured and target position limits, and the box that
// disables the limits. Closing the page drops what was not applied.

#include "app/config/LimitEditView.h"
#include "platform/ui/RuntimeClass.h"

class CDriveConfPositionLimitsView : public CLimitEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfPositionLimitsView)

public:
    static constexpr UINT kHelpTopic = 775;
    static constexpr UINT kHelpId = 728;

    CDriveConfPositionLimitsView();
    ~CDriveConfPositionLimitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void OnCloseView() override;

    // ---- message handlers ----
    void OnDisableLimits();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_disable = 0;
};
