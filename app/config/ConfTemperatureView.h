#pragma once
// The "Temperature Limits" page: the motor temperatures at which the over
// temperature action becomes active and inactive, each beside its largest
// allowed value, and the input that measures the motor temperature (none, an
// analog input or an interface input) with its set-up pane. The temperatures
// can be edited only while an input measures them. An apply writes the
// limits, then a changed input; it succeeds only when every write does, and
// a failed one leaves the page pending.

#include "app/config/InputSetupSlot.h"
#include "app/framework/controls/BkColorBitmap.h"
#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class CConfTemperatureView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CConfTemperatureView)

public:
    static constexpr UINT kHelpTopic = 778;
    static constexpr UINT kHelpId = 728;

    CConfTemperatureView();
    ~CConfTemperatureView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsControlEnabled(int controlId) override;
    bool IsDataValid() override;
    void OnApply() override;
    void OnCloseView() override;

    bool LastApplySucceeded() const { return m_applied; }
    CInputSetupSlot& GetInputSlot() { return m_input; }

    // ---- message handlers ----
    void OnKillFocusActive();
    void OnKillFocusInactive();
    void OnSelectSource();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowTemperature(int field);

    CInputSetupSlot m_input;
    CBkColorBitmap m_activeArrow;
    CBkColorBitmap m_inactiveArrow;
    bool m_closing = false;
    bool m_read = false;
    bool m_applied = false;
};
