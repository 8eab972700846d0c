#pragma once
// The "Capture" pane of the digital inputs page: the settings of one
// high-speed capture channel through its editor (the captured signal, chosen
// from a menu of the signals that can be captured, the trigger edge and the
// trigger mode), the last captured value, live while a drive is connected,
// and which digital input sets and resets the capture.

#include <functional>
#include <memory>

#include "app/framework/editing/QVXEditPane.h"
#include "platform/ui/Menu.h"

class CIO_ConfCapturePane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 582;
    static constexpr UINT_PTR kValueTimer = 140;
    static constexpr UINT kValuePeriod = 500;

    explicit CIO_ConfCapturePane(CWnd* parent = nullptr);
    ~CIO_ConfCapturePane() override;

    // The capture channel, 0 to 2, before the window is created.
    void SetChannel(int channel) { m_channel = channel; }
    int GetChannel() const { return m_channel; }

    int GetTemplateId() override { return kTemplateId; }
    void OnInitPane() override;
    void ShowData() override { ShowFields(); }
    // Writes nothing: the inputs page writes the capture transfer itself,
    // after the configuration that enables the channel.
    bool Apply() override { return true; }
    void OnClosePane() override;

    void ShowFields();
    void ShowSetResetInput();
    // The signal menu: one submenu per category with capturable signals.
    CMenu& GetSignalMenu() { return m_menu; }
    bool IsPolling() const { return m_polling; }
    // Makes the signal the captured one, as a choice in the menu does.
    void ChooseSignal(UINT signalId);
    // Called after the user changed a setting of the channel.
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // ---- message handlers ----
    void OnSignalButton();
    void OnSelectEdge();
    void OnSelectMode();
    void OnTimer(UINT_PTR nIDEvent);

private:
    void BuildSignalMenu();
    void ShowSignalName();
    void ShowRawValue();
    void ShowScaledValue();

    int m_channel = 0;
    CMenu m_menu;
    bool m_polling = false;
    bool m_pollFailureShown = false;
    std::function<void()> m_changed;
};
