#pragma once
// Start-ups of the program in the test process: an offscreen application,
// scripted message boxes, a manual timer clock, a modal driver that records
// the dialogs shown, a temporary registry folder (profile, settings, the
// registered server) and a temporary program folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace shell_test {

// The main frame with the connect command recorded instead of run.
class TestMainFrame : public CMainFrame {
    DECLARE_MESSAGE_MAP()
public:
    void OnConnect() { ++connectCommands; }
    bool CanSwitchView() override { return !refuseSwitch; }
    void ResetToolbarAndTree() override
    {
        ++toolbarResets;
        CMainFrame::ResetToolbarAndTree();
    }
    int toolbarResets = 0;
    // Handler faults stay with the fixture's recorder.
    void InstallFaultReporter() override {}
    int connectCommands = 0;
    bool refuseSwitch = false;
};

// The application with the project hooks recorded.
class TestApp : public CKavelin300App {
public:
    // The start-up tests only record the project hooks; the project tests set
    // realProjects to run the application's own flows.
    BOOL OpenProjectFile(const std::string& path, bool closeDocuments) override
    {
        openedProjects.push_back(path);
        return realProjects ? CKavelin300App::OpenProjectFile(path, closeDocuments) : TRUE;
    }
    int ShowOpenProjectDialog() override
    {
        ++openProjectDialogs;
        return realProjects ? CKavelin300App::ShowOpenProjectDialog() : 0;
    }
    bool realProjects = false;
    TestMainFrame* Frame() const { return dynamic_cast<TestMainFrame*>(m_pMainWnd); }

    using CKavelin300App::ViewRequirements;

    std::vector<std::string> openedProjects;
    int openProjectDialogs = 0;
    // The steps of the transfer manager's creation that later work fills, each
    // with whether transfer class 18 existed when it ran.
    std::vector<std::string> managerSteps;
    int driveInformationDialogs = 0;
    // The application's own Orvane monitor is made as well (its step is still
    // recorded).
    bool realOrvaneMonitor = false;
    // The application's own signal catalog refresh and subscriber run as well
    // (their steps are still recorded).
    bool realSignalCategories = false;
    // The catalog's availability is recomputed from the drive as the
    // application does it (the flags are program-wide: the test restores them).
    bool realIoFunctionAvailability = false;

    // The application's own command configuration monitor is made as well.
    bool realCommandMonitor = false;

protected:
    CMainFrame* NewMainFrame() override { return new TestMainFrame; }
    void CreateOrvaneConfigMonitor(qvx_drive::TransferManager& m, qvx_drive::DriveModel& driveModel,
                                   qvx_drive::DriveModel& editedModel) override
    {
        Step("OrvaneConfigMonitor", m);
        if (realOrvaneMonitor)
            CKavelin300App::CreateOrvaneConfigMonitor(m, driveModel, editedModel);
    }
    void CreateCommandConfigMonitor(qvx_drive::TransferManager& m, qvx_drive::DriveModel& driveModel,
                                    qvx_drive::DriveModel& editedModel) override
    {
        Step("CommandConfigMonitor", m);
        if (realCommandMonitor)
            CKavelin300App::CreateCommandConfigMonitor(m, driveModel, editedModel);
    }
    void CreateFeedbackInterpolationMonitor(qvx_drive::TransferManager& m, qvx_drive::DriveModel&,
                                            qvx_drive::DriveModel&) override
    {
        Step("FeedbackInterpolationMonitor", m);
    }
    void UpdateIoFunctionAvailability() override
    {
        Step("UpdateIoFunctionAvailability", nullptr);
        if (realIoFunctionAvailability)
            CKavelin300App::UpdateIoFunctionAvailability();
    }
    void UpdateSignalAvailability() override
    {
        Step("SignalCategories::UpdateAvailability", nullptr);
        if (realSignalCategories)
            CKavelin300App::UpdateSignalAvailability();
    }
    void InitializeSignalCategories() override
    {
        Step("SignalCategories::Initialize", nullptr);
        if (realSignalCategories)
            CKavelin300App::InitializeSignalCategories();
    }
    void RunDriveInformationDialog() override { ++driveInformationDialogs; }

private:
    void Step(const std::string& name, qvx_drive::TransferManager* manager)
    {
        if (manager) {
            managerSteps.push_back(name + (manager->FindTransfer(18) ? " (class 18)" : ""));
        } else {
            managerSteps.push_back(name);
        }
    }
    void Step(const std::string& name, qvx_drive::TransferManager& manager) { Step(name, &manager); }
};

void EnsureApplication();
void PumpEvents();

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test server (or the real one) in the test's registry.
    void RegisterTestServer();
    void RegisterRealServer();
    // HKEY_LOCAL_MACHINE\<settings key>: a string value.
    void SetSettingsValue(const char* name, const std::string& value);
    // A new application with these arguments, the test's program folder, and
    // InitInstance run. The modal driver decides what the opening screen does.
    std::unique_ptr<TestApp> Start(const std::vector<std::string>& arguments, BOOL* started = nullptr);
    // The program on the real server, connected over RS-232 to the drive at
    // `port` (a simulated drive's pty). Failed steps are test failures; the
    // application is returned either way.
    std::unique_ptr<TestApp> StartConnectedOnPort(const std::string& port);
    // The same, then as a connection leaves the program: access read/write, a
    // project active, the drive objects made again from the project read from
    // the drive.
    std::unique_ptr<TestApp> StartWithProjectOnPort(const std::string& port);

    // What the modal driver does with a dialog (default: Escape).
    std::function<void(CDialog&)> onDialog;
    // Template ids of the dialogs run modally, in order.
    std::vector<UINT> dialogsShown;

    // The fake made by the test server, null when none is alive.
    static FakePellix* Fake();
    static int FakesAlive();

    QTemporaryDir registry;
    QTemporaryDir programFolder;
    // The user's documents ("Documents") and state ("state") folders.
    QTemporaryDir userFolders;
    std::string DocumentsFolder() const { return userFolders.path().toStdString() + "/Documents"; }
    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<ManualTimerService> clock;
    std::vector<std::string> faults;
};

}  // namespace shell_test
