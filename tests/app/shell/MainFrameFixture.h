/*
 * Starts the program with a main frame that tests can steer and read back. StartFrame registers
 * the test server, runs InitInstance, in which NewMainFrame supplies the recording frame, and then
 * ties the fake server to the drive clock. Tests set the frame's public fields to choose its
 * answers and read the opened views and help topics afterwards. Rule runs one command update
 * against a recorder, so an item's state can be checked without a menu or toolbar.
 */
#pragma once
// The program started with a main frame that records the views it opens and
// answers the edited model's readings of the view openers from the test.

#include <optional>
#include <vector>

#include "ServicesFixture.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/PopupMenuService.h"

namespace shell_test {

class FrameUnderTest : public TestMainFrame {
public:
    // Names CMainFrame directly, so the program's own version runs and not the one of the
    // TestMainFrame base.
    void InstallFaultReporter() override { CMainFrame::InstallFaultReporter(); }
    bool CanSwitchView() override { return CMainFrame::CanSwitchView(); }
    void OpenViewByTemplate(UINT id) override
    {
        opened.push_back(id);
        if (openForReal)
            CMainFrame::OpenViewByTemplate(id);
    }
    CWnd* FocusWindow() override { return focus; }
    void ShowHelpTopic(UINT topic) override { topics.push_back(topic); }
    int EditedNetworkKind() override { return networkKind; }
    int EditedMotorDynamicsKind() override { return dynamicsKind; }
    bool LacksFeature11() override { return lacksFeature11; }

    std::vector<UINT> opened;
    std::vector<UINT> topics;
    CWnd* focus = nullptr;
    bool openForReal = false;
    int networkKind = 0;
    int dynamicsKind = 0;
    bool lacksFeature11 = false;
};

class FrameApp : public TestApp {
public:
    FrameUnderTest* Frame() const { return dynamic_cast<FrameUnderTest*>(m_pMainWnd); }

protected:
    CMainFrame* NewMainFrame() override { return new FrameUnderTest; }
};

// What the rules decide, without touching any item.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // The base is not called, so the flag is set here; in MFC, DoUpdate reads it to see
        // whether a handler decided the state.
        m_bEnableChanged = TRUE;
        enabled = on != FALSE;
    }
    void SetCheck(int check) override { checked = check != 0; }
    // Empty means that no rule spoke, which differs from false.
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

class MainFrameTest : public ServicesTest {
protected:
    std::unique_ptr<FrameApp> StartFrame()
    {
        RegisterTestServer();
        auto app = std::make_unique<FrameApp>();
        app->SetProgramFolder(programFolder.path().toStdString());
        started = app->InitInstance();
        // Start-up's own calls are dropped, so tests count only what they cause.
        if (FakePellix* fake = Fake()) {
            fake->ClearCalls();
            driveClock.fake = fake;
        }
        app->SetDriveClock(&driveClock);
        return app;
    }
    struct RuleState {
        std::optional<bool> enabled;
        std::optional<bool> checked;
    };
    // The rule of an item as the frame decides it.
    static RuleState Rule(CMainFrame& frame, UINT id)
    {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(&frame, TRUE);
        return {ui.enabled, ui.checked};
    }
    BOOL started = FALSE;
};

}  // namespace shell_test
