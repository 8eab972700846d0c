#pragma once
// The "Velocity Limits" page: the motor over speed, the zero and at velocity
// windows, the velocity following error and the two directional limits that
// the over speed bounds. Lowering the over speed can pull the directional
// limits in, which the page shows at once. Closing the page drops what was
// not applied.

#include "app/config/LimitEditView.h"
#include "app/framework/controls/BkColorBitmap.h"
#include "platform/ui/RuntimeClass.h"

class CDriveConfVelocityLimitsView : public CLimitEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfVelocityLimitsView)

public:
    static constexpr UINT kHelpTopic = 774;
    static constexpr UINT kHelpId = 728;

    CDriveConfVelocityLimitsView();
    ~CDriveConfVelocityLimitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnCloseView() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    std::vector<int> FieldsShownAfter(int field) override;

private:
    CBkColorBitmap m_positiveArrow;
    CBkColorBitmap m_negativeArrow;
    bool m_closing = false;
};
