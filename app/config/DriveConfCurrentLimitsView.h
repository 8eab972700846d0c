#pragma once
// The "Current Limits" page: the peak current with its time, the continuous
// current with its foldback time, each beside its largest allowed value, the
// limiting algorithm, and the source that scales the current limit (none, an
// analog input or an interface input) with its set-up pane. Opening the page
// fits the limits to the motor and says so. An apply writes the limits, then
// a changed scaling source; it succeeds only when every write does, and a
// failed one leaves the page pending. Closing the page drops a scaling
// source that was not applied.

#include <memory>

#include "app/config/InputSetupSlot.h"
#include "app/config/LimitEditView.h"
#include "platform/ui/RuntimeClass.h"

class CDriveConfCurrentLimitsView : public CLimitEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveConfCurrentLimitsView)

public:
    static constexpr UINT kHelpTopic = 773;
    static constexpr UINT kHelpId = 728;

    CDriveConfCurrentLimitsView();
    ~CDriveConfCurrentLimitsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    void OnApply() override;
    void OnCloseView() override;

    // Whether the last apply wrote everything.
    bool LastApplySucceeded() const { return m_applied; }
    CInputSetupSlot& GetInputSlot() { return m_input; }

    // ---- message handlers ----
    void OnAlgorithm();
    void OnSelectSource();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowMaximums();
    void ShowContinuous();

    CInputSetupSlot m_input;
    int m_algorithm = 0;
    // The view read the model at least once.
    bool m_read = false;
    bool m_applied = false;
};
