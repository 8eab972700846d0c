/*
 * Sets up a fake drive and the global services a pane looks up, and puts the earlier services back
 * after the test. PanelServices stands in for the application and builds real commanders on first
 * request, all over one adapter and one clock. A test changes the adapter's mode, parameters or
 * model events, sends commands to a pane, then reads the adapter's journal to see what reached the
 * drive. Because services, factories and models are registered globally, the order of SetUp and
 * TearDown matters: commanders must go before the models and the adapter they work on.
 */
#pragma once
// The Motion Panel's panes offscreen: the real commanders over a recording
// fake of the drive adapter (its journal shows every drive command), a fake
// server for the status pane, the test clock driving every timer, scripted
// message boxes and file dialogs.

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "../model/commander/CommanderRig.h"
#include "FakeMoveContext.h"
#include "FakePellix.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/EventSettings.h"
#include "app/model/EventStatusEntry.h"
#include "app/model/MonitoringSection.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motion/ExecutionPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/TimerService.h"

namespace motion_test {

using qvx_drive::test::FakeAdapter;
using qvx_drive::test::VirtualClock;

// A program image that takes every dynamic step and counts them.
class PanelTestImage : public qvx_drive::ProgramImage {
public:
    explicit PanelTestImage(qvx_drive::IDataRequester* adapter) : ProgramImage(adapter) {}
    bool ReadFromDrive() override { return true; }
    // The same offset for whatever step is asked about, so tests do not depend on a real storage
    // layout.
    int GetStepOffset(int, int, qvx_drive::Step*) override { return 40; }
    bool SendDynamicStep(qvx_drive::Step*) override
    {
        // Counted before the result is chosen, so a send made to fail through sendSucceeds is
        // counted too.
        ++sent;
        return sendSucceeds;
    }
    // Static because the images are made by the factory, where a test has no handle on them. The
    // values outlive a test, so SetUp resets both.
    static inline int sent = 0;
    static inline bool sendSucceeds = true;
};

// The application as the panel sees it.
class PanelServices : public IMotionPanelServices, public IEditingServices {
public:
    explicit PanelServices(FakeAdapter& adapter, VirtualClock& clock) : m_adapter(adapter), m_clock(clock) {}

    // Creates the commander on first request and returns the same one afterwards. The home
    // commander is linked to the engine commander, so asking for it also creates that one; the
    // check above the creation guarantees that the link is not null.
    qvx_drive::HomeCommander* GetHomeCommander() override
    {
        if (commandersGone)
            return nullptr;
        if (!home) {
            home = std::make_unique<qvx_drive::HomeCommander>(&m_adapter, &m_clock);
            home->SetMotionEngineCommander(GetMotionEngineCommander());
        }
        return home.get();
    }
    qvx_drive::JogCommander* GetJogCommander() override
    {
        if (commandersGone)
            return nullptr;
        if (!jog)
            jog = std::make_unique<qvx_drive::JogCommander>(&m_adapter, &m_clock);
        return jog.get();
    }
    // Shared by the panes and the home commander, so a state read through one of them is seen by
    // the other.
    qvx_drive::MotionEngineCommander* GetMotionEngineCommander() override
    {
        if (commandersGone)
            return nullptr;
        if (!engine)
            engine = std::make_unique<qvx_drive::MotionEngineCommander>(&m_adapter, &m_clock);
        return engine.get();
    }
    qvx_drive::PVTCommander* GetPVTCommander() override
    {
        if (commandersGone)
            return nullptr;
        if (!pvt)
            pvt = std::make_unique<qvx_drive::PVTCommander>(&m_adapter, &m_clock);
        return pvt.get();
    }
    qvx_drive::MotionCache* GetMotionCache() override { return &cache; }
    bool IsDriveEnabled() override { return driveEnabled; }

    void GetPellix(CComPtr<IPellix>& out) override { out = pellix; }
    void SetProjectModified() override {}
    bool HasExclusiveAccess() override { return exclusive; }
    // Level 0 goes with exclusive access and 1 with its absence, so the one flag keeps both
    // answers consistent.
    int GetAccessLevel() override { return exclusive ? 0 : 1; }
    void ShowHelpContext(unsigned int select, unsigned int page, int show) override
    {
        help.push_back({select, page, show});
    }
    void UpdateApplyState() override {}
    // There is no adapter to give through this interface. Drive traffic goes through the
    // commanders and the transfer manager, which hold the fake adapter.
    IDriveAdapter* GetDriveAdapter() override { return nullptr; }
    qvx_drive::TransferManager* GetTransferManager() override { return kv_drive::GetTransferManager(&m_adapter); }

    struct Help {
        unsigned int select;
        unsigned int page;
        int show;
        // Lets a test compare a whole help request at once instead of field by field.
        bool operator==(const Help&) const = default;
    };
    CComPtr<IPellix> pellix;
    bool driveEnabled = true;
    bool exclusive = true;
    // The application has no commanders to give (the drive objects are gone).
    bool commandersGone = false;
    qvx_drive::MotionCache cache;
    std::vector<Help> help;
    std::unique_ptr<qvx_drive::HomeCommander> home;
    std::unique_ptr<qvx_drive::JogCommander> jog;
    std::unique_ptr<qvx_drive::MotionEngineCommander> engine;
    std::unique_ptr<qvx_drive::PVTCommander> pvt;

private:
    // References, so the fixture must declare the adapter and the clock before the services.
    FakeAdapter& m_adapter;
    VirtualClock& m_clock;
};

constexpr UINT kPanelHostTemplate = 9310;
constexpr DlgTemplate kPanelHost{kPanelHostTemplate,    "Host",         0, 0, 200, 300,
                                 WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

// Base for the pane tests. A test creates its pane on the host, sets the drive's state with
// SetMode, EngineAt or SetEvent, and notes the journal's size before acting so that JournalFrom
// and Commands show just what the action sent.
class PanelFixture : public ::testing::Test {
protected:
    // The engine status word (0x6F0005) and the commands of class 0x6E.
    static constexpr int kEngineStatus = 0x6F0005;

    void SetUp() override
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
        for (int code :
             {0x1C0000, 0x1C0001, 0x1C0002, 0x1C0003, 0x1C0004, 0x1C0005, 0x270000, 0x270001, 0x270002, 0x270003,
              0x270004, 0x270005, 0x0D0000, 0x0D0001, 0x0D0002, 0x0D0003, 0x0D0004, 0x0D0005, 0x0D0007})
            adapter.params.Define(code, 0);
        for (int code : {0x6E0000, 0x6E0007, 0x6F0000, 0x6F0001, 0x6F0006})
            adapter.params.Define(code, 0);
        // Starts the engine status at 1; EngineAt defines it again when a test needs another
        // state.
        adapter.params.Define(kEngineStatus, 1);
        // Position mode with loops 3: jogging, homing and PVT are allowed.
        SetMode(0, 3, 0);
        PanelTestImage::sent = 0;
        PanelTestImage::sendSucceeds = true;
        // The factory must be in place before the image map is created and before transfers are
        // ensured, so that images made from here on are the counting ones.
        m_previousImages = qvx_drive::SetProgramImageFactory(
            [](qvx_drive::IDataRequester* requester) { return std::make_unique<PanelTestImage>(requester); });
        kv_drive::CreateProgramImageMap();

        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&services.pellix)));
        // The cast holds because the object was just created as a FakePellix. The plain pointer
        // adds no reference; services.pellix keeps the object alive.
        fake = static_cast<FakePellix*>(services.pellix.p);
        m_previousEditing = SetEditingServices(&services);
        m_previousPanel = SetMotionPanelServices(&services);
        boxes = std::make_shared<ScriptedMessageBox>();
        m_previousBoxes = SetMessageBoxService(boxes);
        files = std::make_shared<ScriptedFileDialog>();
        m_previousFiles = SetFileDialogService(files);
        timers = std::make_shared<ManualTimerService>();
        // Installed before a pane exists, so the timers a pane starts are run by the test and not
        // by real time.
        m_previousTimers = SetTimerService(timers);

        // A board with motion-engine storage and firmware with the engine.
        qvx_drive::TransferManager* manager = Manager();
        manager->EnsureTransfer(8);
        manager->EnsureTransfer(9);
        Drive().GetControlBoard().GetBoard().SetResourceCount(0, 1);
        Drive().GetControlBoard().GetBoard().SetResourceCount(3, 1);
        Drive().GetControlBoard().GetFirmware().SetMissingFeatures(0);

        CResourceTable::Instance().AddDialog(kPanelHost);
        ASSERT_TRUE(host.Create(kPanelHostTemplate));
    }
    void TearDown() override
    {
        // The host goes first, while the services and commanders that its child panes may use are
        // still there.
        host.DestroyWindow();
        // Home goes before engine because it was given a pointer to the engine commander.
        services.home.reset();
        services.jog.reset();
        services.engine.reset();
        services.pvt.reset();
        // The services are put back in the reverse order of their installation.
        SetTimerService(m_previousTimers);
        SetFileDialogService(m_previousFiles);
        SetMessageBoxService(m_previousBoxes);
        SetMotionPanelServices(m_previousPanel);
        SetEditingServices(m_previousEditing);
        // The map is destroyed while the test factory is still installed, mirroring the order in
        // SetUp.
        kv_drive::DestroyProgramImageMap();
        qvx_drive::SetProgramImageFactory(m_previousImages);
        // Manager and models are looked up by the adapter's address, and the adapter ends with
        // this test. Entries left behind could be found by a later test whose adapter has the same
        // address.
        kv_drive::ReleaseTransferManager(&adapter);
        qvx_drive::ReleaseDriveModels(&adapter);
    }

    qvx_drive::TransferManager* Manager() { return kv_drive::GetTransferManager(&adapter); }
    // Drive and Edited reach two separate models of the same adapter, numbers 0 and 1, so setting
    // a value in one says nothing about the other.
    qvx_drive::DriveModel& Drive() { return *qvx_drive::GetDriveModel(&adapter, 0); }
    qvx_drive::DriveModel& Edited() { return *qvx_drive::GetDriveModel(&adapter, 1); }
    // Dereferences what the getter returns, so it must not be called while commandersGone is set.
    qvx_drive::MotionEngineCommander& Engine() { return *services.GetMotionEngineCommander(); }

    void SetMode(int source, int loops, int status)
    {
        // Changes what the fake drive reports, nothing more. The casts take plain numbers, so a
        // test can also set values that have no enumerator.
        adapter.motion.mode.CommandSourceControl = static_cast<CommandSourceControls>(source);
        adapter.motion.mode.ControlLoopConfiguration = static_cast<ControlLoopConfigurations>(loops);
        adapter.motion.mode.ActiveModeStatus = static_cast<ActiveModeStatuses>(status);
    }
    // The motion engine's mode with the engine at `status`, read into the model.
    void EngineAt(int status)
    {
        SetMode(17, 3, 3);
        adapter.params.Define(kEngineStatus, status);
        // Execute comes last because it reads the mode and status set above; without it the model
        // would keep the earlier state.
        Engine().Execute();
    }
    // Sets the event in the model directly, with no drive traffic, so nothing is added to the
    // journal here.
    void SetEvent(int event, bool active) { Drive().GetMonitoring().GetEvents().GetEntry(event)->SetActive(active); }
    // The journal from `from` on.
    std::vector<std::string> JournalFrom(std::size_t from) const
    {
        // The start is clamped to the journal's length: with 5 lines and a start of 9 both ends
        // meet and the result is empty.
        return {adapter.journal.begin() + static_cast<std::ptrdiff_t>(std::min(from, adapter.journal.size())),
                adapter.journal.end()};
    }
    // The engine commands (class 0x6E) from `from` on, as "command(argument)".
    std::vector<std::string> Commands(std::size_t from) const
    {
        std::vector<std::string> commands;
        std::string argument;
        for (const std::string& line : JournalFrom(from)) {
            // The prefix is 13 characters long, so substr(13) leaves the value. The argument is
            // written before its command: "Set 0x6E0007=5" followed by "Set 0x6E0000=2" gives
            // "2(5)". An argument stays in force for later commands until the next one is written,
            // and a command with none since the start gives "2()".
            if (line.rfind("Set 0x6E0007=", 0) == 0)
                argument = line.substr(13);
            else if (line.rfind("Set 0x6E0000=", 0) == 0)
                commands.push_back(line.substr(13) + "(" + argument + ")");
        }
        return commands;
    }
    static bool Enabled(CExecutionPane& pane, UINT id)
    {
        // Refreshes the toolbar first, since a button otherwise shows the state of the last
        // update. The command itself and its button must both be enabled for a true result.
        pane.UpdateCommands();
        return IsCommandEnabled(&pane, id) != FALSE &&
               pane.GetToolBar().IsButtonEnabled(pane.GetToolBar().CommandToIndex(id));
    }
    // Sends the command without asking whether it is enabled; use Enabled for that.
    static void Command(CWnd& pane, UINT id) { pane.SendMessage(WM_COMMAND, id, 0); }
    // Halt with no commander to send it through: the run ends in the pane
    // and the user is told, once, that the drive was not halted.
    void ExpectHaltNotSent(CExecutionPane& pane)
    {
        // A run must be under way, or the checks for an ended operation and a stopped timer would
        // pass without the halt doing anything.
        ASSERT_NE(pane.GetOperation(), 0u);
        // Boxes shown earlier in the test are allowed; exactly one more must come from the halt.
        const std::size_t shown = boxes->ShownBoxes().size();
        services.commandersGone = true;
        Command(pane, kv_resources::ID_MOTION_HALT);
        // Cleared before the checks, because a failed ASSERT returns from here and would leave the
        // rest of the test without commanders.
        services.commandersGone = false;
        EXPECT_EQ(pane.GetOperation(), 0u);
        EXPECT_FALSE(pane.IsTimerRunning());
        ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, CExecutionPane::kHaltNotSent);
    }

    // The adapter and the clock come before the services that refer to them, so they are also
    // destroyed after them.
    FakeAdapter adapter;
    VirtualClock clock;
    PanelServices services{adapter, clock};
    FakePellix* fake = nullptr;
    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<ScriptedFileDialog> files;
    std::shared_ptr<ManualTimerService> timers;
    CDialog host;

private:
    IEditingServices* m_previousEditing = nullptr;
    IMotionPanelServices* m_previousPanel = nullptr;
    std::shared_ptr<IMessageBoxService> m_previousBoxes;
    std::shared_ptr<IFileDialogService> m_previousFiles;
    std::shared_ptr<ITimerService> m_previousTimers;
    qvx_drive::ProgramImageFactory m_previousImages;
};

}  // namespace motion_test
