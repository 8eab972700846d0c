#pragma once
// The "Thermistor Limits" page: the sensor on the drive's thermistor input
// (none, a switch or a thermistor), the resistance levels at which the event
// action becomes active and inactive, and whether it is active with the
// switch closed or open. The sensor type decides which of the others apply.

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class CConfThermistorView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CConfThermistorView)

public:
    static constexpr UINT kHelpTopic = 778;
    static constexpr UINT kHelpId = 728;

    CConfThermistorView();
    ~CConfThermistorView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsControlEnabled(int controlId) override;
    void OnCloseView() override;

    // ---- message handlers ----
    void OnSelectSensorType();
    void OnSelectActiveWhen();
    void OnKillFocusActiveLevel();
    void OnKillFocusInactiveLevel();
};
