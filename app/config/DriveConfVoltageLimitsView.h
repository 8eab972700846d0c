#pragma once
// The "Voltage Limits" page: the under and over voltage limits between the
// power board's bus voltage range, the nominal bus voltage, and, on a drive
// with a shunt regulator, the shunt pane. Limits out of order are refused
// before an apply, in a "Range Error" balloon at the limit concerned.

#include "app/config/LimitEditView.h"
#include "platform/ui/RuntimeClass.h"

class CDriveConfShuntPane;

class CDriveConfVoltageLimitsView : public CLimitEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfVoltageLimitsView)

public:
    static constexpr UINT kHelpTopic = 776;
    static constexpr UINT kHelpId = 728;

    CDriveConfVoltageLimitsView();
    ~CDriveConfVoltageLimitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;

    // The embedded shunt pane, null on a drive without a shunt regulator.
    CDriveConfShuntPane* GetShuntPane() const { return m_shuntPane; }

private:
    CDriveConfShuntPane* m_shuntPane = nullptr;
};
