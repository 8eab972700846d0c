#pragma once
// The program's connect command run by a test or benchmark: a frame whose
// connect command can be called, and the connect dialog's user scripted to
// RS-232 on a given port and rate.

#include <functional>
#include <string>

#include "ConnectDialogDriver.h"
#include "ShellFixture.h"
#include "app/connection/ChannelPane.h"
#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectResources.h"
#include "platform/ui/VirtualKeys.h"

namespace shell_test {

class ConnectingFrame : public CMainFrame {
public:
    void InstallFaultReporter() override {}
    void Connect() { OnConnect(); }
};

class ConnectingApp : public TestApp {
public:
    ConnectingFrame* Flow() const { return dynamic_cast<ConnectingFrame*>(m_pMainWnd); }

protected:
    CMainFrame* NewMainFrame() override { return new ConnectingFrame; }
};

constexpr UINT kConnectDialogTemplate = 1065;

// The modal driver's user: in the connect dialog RS-232 on `port` at `rate`,
// then OK (after `beforeOk`); every other dialog ends with Escape.
inline std::function<void(CDialog&)> ConnectOverRs232(const std::string& port, const std::string& rate,
                                                      std::function<void()> beforeOk = {})
{
    return [port, rate, beforeOk](CDialog& dialog) {
        using connect_test::ConnectDialogDriver;
        if (dialog.GetTemplateID() != kConnectDialogTemplate) {
            dialog.HandleDialogKey(VK_ESCAPE);
            return;
        }
        auto& connect = dynamic_cast<CConnectDialog&>(dialog);
        ConnectDialogDriver::Select(connect, kv_resources::IDC_CONNECT_INTERFACE, "RS232");
        if (connect.GetPane() == nullptr) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        ConnectDialogDriver::Select(*connect.GetPane(), kv_resources::IDC_CHANNEL_PORT, port);
        ConnectDialogDriver::Select(*connect.GetPane(), kv_resources::IDC_CHANNEL_RATE, rate);
        if (beforeOk)
            beforeOk();
        ConnectDialogDriver::Click(connect, IDOK);
        if (!dialog.HasEnded())
            dialog.EndDialog(IDCANCEL);
    };
}

}  // namespace shell_test
