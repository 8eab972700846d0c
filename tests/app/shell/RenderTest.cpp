// Every view and dialog as a user sees it: the program on the real server
// and a simulated drive opens each view of its document templates the way a
// user does (its menu command, else the application's view opener; the
// document template; the tabbed child frame), once connected to the drive
// and once with a project the server saved opened offline, and the render
// check looks at what is on the screen. A view the program's view
// requirement table marks as needing a drive must be refused offline with
// the box that names it. Every template must open its own view: one that
// reaches the placeholder view fails. Every dialog the program shows in
// these flows is checked as it is shown; the others are shown from a table.
// The panes of feedback hardware, motors and networks that drive lacks are
// drawn on drives that have them (a resolver, BiSS and EnDat drive, an
// Ethernet drive and a CANopen drive reached over its CAN bus), connected
// to in turn as a user does.
//
// With QVX_SCREENS_DIR set, every window checked is also written there as a
// PNG file named by its template id and title, and the project the server
// saved as Axis-7.kdf (scripts/screens).

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ConnectScript.h"
#include "DriveImages.h"
#include "RenderCheck.h"
#include "ShellFixture.h"
#include "app/config/DriveConfShuntPane.h"
#include "app/config/DriveConfVoltageLimitsView.h"
#include "app/config/IO_DigitalInputsView.h"
#include "app/connection/BurnFirmware.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/DataInconsistanceDialog.h"
#include "app/connection/DriveInfoDialog.h"
#include "app/connection/DriveResetDialog.h"
#include "app/connection/IPConfigPane.h"
#include "app/connection/NetworkConfigView.h"
#include "app/connection/ReadingProjectDialog.h"
#include "app/connection/ScanForAmpDialog.h"
#include "app/connection/SynchronizeDataDialog.h"
#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/framework/controls/QVXSaveDlg.h"
#include "app/framework/controls/WaitDialog.h"
#include "app/framework/userunits/UserUnitsView.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CommandSourceView.h"
#include "app/loops/PDIOConflictDlg.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/ExecutionPane.h"
#include "app/motion/ExecutionStatusPane.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/MotionPanel.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConfigView.h"
#include "app/motion/RegCondForm.h"
#include "app/motor/AutoCommProgressDialog.h"
#include "app/motor/CommutationParametersForm.h"
#include "app/motor/ConnectionFailureDialog.h"
#include "app/motor/FeedbackView.h"
#include "app/motor/MotorACInductionPane.h"
#include "app/motor/MotorAuxFeedbackPane.h"
#include "app/motor/MotorDataView.h"
#include "app/resources/AnalogInputResources.h"
#include "app/resources/AutoCommResources.h"
#include "app/resources/AutoCommTravelResources.h"
#include "app/resources/BissResources.h"
#include "app/resources/ChannelResources.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/ConnectResources.h"
#include "app/resources/ConnectionTimeResources.h"
#include "app/resources/ControlResources.h"
#include "app/resources/DigitalIOResources.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/EditingResources.h"
#include "app/resources/EtherCatPdoMappingResources.h"
#include "app/resources/FirmwareResources.h"
#include "app/resources/HotKeyResources.h"
#include "app/resources/LimitResources.h"
#include "app/resources/LoopFeedbackResources.h"
#include "app/resources/LoopResources.h"
#include "app/resources/MotionPanelResources.h"
#include "app/resources/MotionResources.h"
#include "app/resources/MotionViewResources.h"
#include "app/resources/MotorFeedbackResources.h"
#include "app/resources/MotorResources.h"
#include "app/resources/NetworkResources.h"
#include "app/resources/PdoEventsResources.h"
#include "app/resources/PdoMappingResources.h"
#include "app/resources/ScopeResources.h"
#include "app/resources/ShellResources.h"
#include "app/resources/UserUnitsResources.h"
#include "app/scope/CustomPresetOptions.h"
#include "app/shell/DocTemplateTable.h"
#include "app/shell/InhibitActionDialog.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/OpeningScreen.h"
#include "app/shell/PlaceholderView.h"
#include "app/shell/ViewClassTable.h"
#include "app/shell/ViewOpeners.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/ui/Document.h"
#include "platform/ui/MFCToolBarsCustomizeDialog.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/View.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr std::uint16_t kApplicationMode = 5;
constexpr std::uint16_t kBaudCode57600 = 3;
constexpr UINT kDisconnectCommand = 32783;
constexpr UINT kAboutCommand = 57664;
constexpr UINT kMotionPanelCommand = 32961;
constexpr UINT kCustomizeCommand = 32913;
constexpr UINT kConfigureCommandSource0View = 345;
constexpr UINT kLoopFeedbackView = 141;
constexpr UINT kMotorView = 612;
constexpr UINT kDigitalInputsView = 639;
constexpr UINT kVoltageLimitsView = 629;
constexpr UINT kNetworkView = 356;
constexpr UINT kUserUnitsView = 651;
constexpr UINT kIndexesView = 669;

// Faults the render check finds that the windows have by design, each with
// the reason. A fault listed here that no longer occurs fails the test, so
// the list cannot go stale.
constexpr int kAnyControl = -2;
struct KnownFault {
    UINT templateId;
    int controlId;      // kAnyControl: every control
    const char* what;   // the start of the fault's text
    const char* state;  // the state of the window the fault belongs to
    const char* reason;
};
constexpr KnownFault kKnownFaults[] = {
    {kv_resources::IDD_DRIVE_INFO, kAnyControl, "lies outside", "collapsed",
     "Drive Information opens collapsed to the part above its separator; the details below are cut off "
     "until \"Details >>\" (checked in the state \"details\")"},
    {kv_resources::IDD_DRIVE_INFO, kAnyControl, "draws nothing", "collapsed",
     "the cut-off details of Drive Information, as above"},
    {kv_resources::IDD_CS_MESSAGE, 0, "the window is all background", "connected",
     "with \"No Command\" the command source view's set-up area holds the message pane without a text"},
    {kv_resources::IDD_CS_MESSAGE, 0, "the window is all background", "offline",
     "the same in the project opened offline"},
    {kv_resources::IDD_SHUNT_PANE, kAnyControl, "overlaps control", "connected",
     "the internal shunt's three values each stand in a sunken frame drawn around them (3862, 3864, 3865), as "
     "the template gives them"},
};

bool IsKnown(const render_check::Fault& fault, const std::string& state, std::vector<bool>& seen)
{
    for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
        const KnownFault& k = kKnownFaults[i];
        if (k.templateId == fault.templateId && (k.controlId == kAnyControl || k.controlId == fault.controlId) &&
            state == k.state && fault.what.rfind(k.what, 0) == 0) {
            seen[i] = true;
            return true;
        }
    }
    return false;
}

bool Connected(ConnectingApp& app)
{
    CComPtr<IPellix> pellix;
    app.GetPellix(pellix);
    LONG status = 0;
    return pellix && pellix->GetConnectionStatus(&status) == S_OK && status != 0;
}

// The document name of a view id: its string's first token after "\n".
std::string DocumentName(UINT viewId)
{
    std::string text = AfxLoadString(viewId);
    const std::size_t start = text.find_first_not_of('\n');
    if (start == std::string::npos)
        return {};
    text = text.substr(start);
    return text.substr(0, text.find('\n'));
}

// The menu command that opens the view by a fixed template, 0 when none does.
UINT CommandOf(UINT viewId)
{
    for (const view_openers::ViewOpener& opener : view_openers::ViewOpeners()) {
        if (opener.choice == view_openers::Choice::Fixed && opener.templateId == viewId)
            return opener.first;
    }
    return 0;
}

std::string FileName(const std::string& kind, UINT id, const std::string& title, const std::string& phase)
{
    QString name = QString::fromStdString(title);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    name.remove(QRegularExpression("^-+|-+$"));
    std::string file = kind + "-" + std::to_string(id) + "-" + name.toStdString();
    if (!phase.empty())
        file += "-" + phase;
    return file + ".png";
}

class RenderTest : public ShellTest {
protected:
    // The drives whose hardware the Motor page, Loop Feedback and Network
    // Settings show panes of their own for, one a kind: a resolver drive
    // whose control board has every option (an auxiliary encoder among them)
    // and whose motor is an induction motor, a BiSS drive, an EnDat drive, a
    // drive whose firmware runs its second port as an Ethernet node (its IP
    // settings) and a CANopen drive, node 1 on a CAN bus of the test's own,
    // which the program reaches over that bus.
    enum class Network { Serial, Ethernet, CanOpen };
    struct FeedbackRig {
        const char* what;
        drivesim::MotorFeedback feedback;
        bool fullBoard;
        std::optional<std::uint16_t> motorType;
        Network network = Network::Serial;
    };
    static constexpr std::uint16_t kInductionMotorType = 4;
    static constexpr std::uint8_t kCanNode = 1;
    static const std::vector<FeedbackRig>& FeedbackRigs()
    {
        static const std::vector<FeedbackRig> rigs = {
            {"resolver drive", drivesim::MotorFeedback::Resolver, true, kInductionMotorType},
            {"BiSS drive", drivesim::MotorFeedback::Biss, false, std::nullopt},
            {"EnDat drive", drivesim::MotorFeedback::EnDat, false, std::nullopt},
            {"Ethernet drive", drivesim::MotorFeedback::Encoder, false, std::nullopt, Network::Ethernet},
            {"CANopen drive", drivesim::MotorFeedback::Encoder, false, std::nullopt, Network::CanOpen},
        };
        return rigs;
    }
    static drivesim::DriveSetup RigSetup(const FeedbackRig& rig)
    {
        drivesim::DriveSetup setup;
        setup.feedback = rig.feedback;
        if (rig.fullBoard)
            setup.board = drivesim::BoardOptions::Full();
        setup.motorType = rig.motorType;
        // A name of its own: a drive whose stored data match the open
        // project's would be given that project rather than read.
        setup.name = rig.what;
        switch (rig.network) {
        case Network::Ethernet:
            // The Ethernet firmware (network kind 3) of the family whose
            // second port holds the IP settings.
            setup.profile.firmwareText = "QVX300 2304.0 3";
            setup.profile.familyLevel = 23;
            setup.profile.variantWord = 3;
            break;
        case Network::CanOpen:
            // The CANopen variant of the firmware, as the simulator program
            // runs it on a bus.
            setup.profile.firmwareText = "QVX300 2304 1";
            setup.profile.familyLevel = 13;
            setup.profile.variantWord = 1;
            setup.profile.cia402EnablesAtOnce = true;
            break;
        case Network::Serial:
            break;
        }
        return setup;
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        screens = qEnvironmentVariable("QVX_SCREENS_DIR").toStdString();
        if (!screens.empty())
            QDir().mkpath(QString::fromStdString(screens));
    }
    void TearDown() override
    {
        sim.Stop();
        rigDrives.clear();
        ShellTest::TearDown();
        qunsetenv("QVX_EXTRA_SERIAL_PORTS");
        qunsetenv("QVX_VIRTUAL_CAN_DIR");
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
            if (!knownSeen[i])
                ADD_FAILURE() << "the known fault " << kKnownFaults[i].templateId << "/" << kKnownFaults[i].controlId
                              << " \"" << kKnownFaults[i].what << "\" no longer occurs: take it off the list";
        }
    }

    // The program on the real server and a simulated drive running its
    // application, its port list offering the drive's pty.
    std::unique_ptr<ConnectingApp> StartOnDrive()
    {
        port = sim.StartPty();
        // The program lists its ports once a run: the drives with other
        // feedback hardware are on the list from the start.
        std::string ports = port;
        qputenv("QVX_VIRTUAL_CAN_DIR", canBus.path().toLocal8Bit());
        for (const FeedbackRig& rig : FeedbackRigs()) {
            rigDrives.push_back(std::make_unique<drivesim::SimulatedDrive>(RigSetup(rig)));
            if (rig.network == Network::CanOpen) {
                // On channel 0 of the bus at 1 Mbit/s; no serial port.
                EXPECT_NE(rigDrives.back()->StartCan(0, canBITRATE_1M, kCanNode), nullptr);
                rigPorts.emplace_back();
                continue;
            }
            rigPorts.push_back(rigDrives.back()->Sim().StartPty());
            ports += ":" + rigPorts.back();
        }
        qputenv("QVX_EXTRA_SERIAL_PORTS", QByteArray::fromStdString(ports));
        RegisterRealServer();
        auto app = std::make_unique<ConnectingApp>();
        app->SetProgramFolder(programFolder.path().toStdString());
        app->realProjects = true;
        app->InitInstance();
        // A main window of a common screen's size, as a user has it.
        if (app->Flow() && app->Flow()->GetWidget())
            app->Flow()->GetWidget()->resize(1280, 960);
        PumpEvents();
        return app;
    }

    // Every dialog the program shows is checked before the script answers it:
    // the save question No, the synchronise dialog Download, the connect
    // dialog RS-232 on the drive's pty.
    void ScriptDialogs()
    {
        const std::function<void(CDialog&)> connect = ConnectOverRs232(port, "57600");
        onDialog = [this, connect](CDialog& dialog) {
            CheckDialog(dialog, "");
            if (dialog.GetTemplateID() == kv_resources::IDD_SAVE_CHANGES)
                dialog.EndDialog(IDNO);
            else if (dialog.GetTemplateID() == kv_resources::IDD_SYNCHRONIZE_DATA)
                connect_test::ConnectDialogDriver::Click(dialog, kv_resources::IDC_SYNCHRONIZE_DOWNLOAD);
            else
                connect(dialog);
        };
    }

    void Record(const std::string& what, const render_check::Report& report, const std::string& state)
    {
        templatesChecked.insert(report.templates.begin(), report.templates.end());
        for (const render_check::Fault& fault : report.faults) {
            const std::string line = what + (state.empty() ? "" : " (" + state + ")") + ": " +
                                     std::to_string(fault.templateId) + "/" + std::to_string(fault.controlId) + ": " +
                                     fault.what;
            if (!IsKnown(fault, state, knownSeen) &&
                std::find(failures.begin(), failures.end(), line) == failures.end())
                failures.push_back(line);
        }
    }

    void Save(const QImage& image, const std::string& file)
    {
        if (!screens.empty() && !image.isNull())
            image.save(QString::fromStdString(screens + "/" + file));
    }

    void CheckDialog(CDialog& dialog, const std::string& phase)
    {
        PumpEvents();
        const render_check::Report report = render_check::CheckRender(dialog);
        const UINT id = dialog.GetTemplateID();
        dialogsChecked[id] = true;
        Record("dialog " + std::to_string(id), report, phase);
        Save(report.image, FileName("dialog", id, dialog.GetWindowText(), phase));
    }

    // Opens every view of the document templates and checks it; `phase`
    // names the state of the program ("connected", "offline").
    void CheckEveryView(ConnectingApp& app, const std::string& phase)
    {
        ConnectingFrame* frame = app.Flow();
        ASSERT_NE(frame, nullptr);
        for (UINT viewId : kv_shell::DocTemplateViewIds()) {
            const std::string name = DocumentName(viewId);
            const std::string what = "view " + std::to_string(viewId) + " \"" + name + "\"";
            const std::size_t boxesBefore = boxes->ShownBoxes().size();
            if (const UINT command = CommandOf(viewId))
                frame->SendMessage(WM_COMMAND, command, 0);
            else
                app.OpenView(viewId);
            PumpEvents();
            CView* view = app.FindOpenView(name);
            // A view the program's requirement table marks as needing a drive
            // is refused without one, with a box that names it.
            const auto requirement = app.GetViewRequirements().find(viewId);
            if (phase == "offline" && requirement != app.GetViewRequirements().end() &&
                (requirement->second.flags & 1)) {
                const std::string refusal =
                    "You must be connected to a drive to use the " + requirement->second.displayName;
                const bool refused =
                    boxes->ShownBoxes().size() == boxesBefore + 1 && boxes->ShownBoxes().back().text == refusal;
                if (view || !refused)
                    failures.push_back(what + " (" + phase + "): opened without a drive or not refused with \"" +
                                       refusal + "\"");
                ++viewsChecked;
                continue;
            }
            if (!view) {
                std::string shown;
                for (std::size_t i = boxesBefore; i < boxes->ShownBoxes().size(); ++i)
                    shown += " [" + boxes->ShownBoxes()[i].text + "]";
                failures.push_back(what + " (" + phase + "): did not open" + shown);
                continue;
            }
            if (!dynamic_cast<CMDIChildFrame*>(view->GetParentFrame())) {
                failures.push_back(what + " (" + phase + "): not in the program's child frame");
                continue;
            }
            QWidget* tab = view->GetParentFrame()->GetWidget();
            if (!kv_shell::HasOwnViewClass(viewId) || dynamic_cast<CPlaceholderView*>(view))
                failures.push_back(what + " (" + phase + "): the template has no view class of its own");
            Record(what, render_check::CheckRender(*view), phase);
            Save(tab ? tab->grab().toImage() : QImage(), FileName("view", viewId, name, phase));
            ++viewsChecked;
        }
    }

    // The dialogs the flows above do not show, made as the program makes
    // them; the modal driver checks each and ends it with Escape.
    void CheckOtherDialogs(ConnectingApp& app)
    {
        ConnectingFrame* frame = app.Flow();
        onDialog = [this](CDialog& dialog) {
            if (dialog.GetTemplateID() == kv_resources::IDD_DRIVE_INFO) {
                CheckDialog(dialog, "collapsed");
                connect_test::ConnectDialogDriver::Click(dialog, kv_resources::IDC_INFO_DETAILS);
                CheckDialog(dialog, "details");
            } else {
                CheckDialog(dialog, "");
            }
            dialog.HandleDialogKey(VK_ESCAPE);
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
        };
        auto pellix = [&app] {
            CComPtr<IPellix> server;
            app.GetPellix(server);
            return server;
        };
        const struct {
            UINT templateId;
            std::function<void()> show;
        } dialogs[] = {
            {kv_resources::IDD_ABOUTBOX, [&] { frame->SendMessage(WM_COMMAND, kAboutCommand, 0); }},
            {kv_resources::IDD_OPENING_SCREEN, [&] { OpeningScreen(frame).DoModal(); }},
            {kv_resources::IDD_SCAN_FOR_AMP, [&] { CScanForAmpDialog(frame).DoModal(); }},
            {kv_resources::IDD_READING_PROJECT,
             [&] {
                 CReadingProjectDialog reading(frame);
                 ASSERT_TRUE(reading.Create());
                 reading.ShowWindow(SW_SHOW);
                 CheckDialog(reading, "");
                 reading.DestroyWindow();
             }},
            {kv_resources::IDD_DATA_INCONSISTENCY, [&] { CDataInconsistanceDialog(frame).DoModal(); }},
            {kv_resources::IDD_SYNCHRONIZE_DATA, [&] { CSynchronizeDataDialog(frame).DoModal(); }},
            {kv_resources::IDD_SAVE_CHANGES, [&] { CQVXSaveDlg(pellix(), frame).DoModal(); }},
            {kv_resources::IDD_WAIT,
             [&] {
                 CWaitDialog wait(frame);
                 ASSERT_TRUE(wait.ShowModeless(frame));
                 CheckDialog(wait, "");
                 wait.DestroyWindow();
             }},
            {kv_resources::IDD_DISABLE_ORVANE, [&] { CDisableOrvaneDialog(nullptr).DoModal(); }},
            {kv_resources::IDD_DRIVE_INFO,
             [&] {
                 CDriveInfoDialog(DriveInfoServices{pellix, [] { return false; }}, frame).DoModal();
             }},
            {kv_resources::IDD_DRIVE_RESET, [&] { CDriveResetDialog().DoModal(); }},
            {kv_resources::IDD_OK_TO_CONTINUE, [&] { COkToContinueDialog(frame).DoModal(); }},
            {kv_resources::IDD_BURN_FIRMWARE,
             [&] {
                 BurnFirmwareServices services;
                 services.pellix = pellix;
                 services.startDirectory = programFolder.path().toStdString();
                 CBurnFirmware(std::move(services), frame).DoModal();
             }},
            {kv_resources::IDD_HOT_KEY_SETTINGS, [&] { CInhibitActionDialog(nullptr).DoModal(); }},
            {kv_resources::IDD_COMMUTATION_PARAMETERS, [&] { CCommutationParametersForm(frame).DoModal(); }},
            {kv_resources::IDD_CUSTOM_PRESET_OPTIONS, [&] { CCustomPresetOptions(frame).DoModal(); }},
            {CMFCToolBarsCustomizeDialog::kTemplateId, [&] { frame->SendMessage(WM_COMMAND, kCustomizeCommand, 0); }},
            // The AutoComm page's run: its progress, then the travel check.
            {kv_resources::IDD_AUTOCOMM_PROGRESS,
             [&] { qvx_motor::CAutoCommProgressDialog([] { return 0.4; }, [] { return true; }).DoModal(); }},
            {kv_resources::IDD_AUTOCOMM_TRAVEL,
             [&] {
                 CConnectionFailureDialog travel(frame);
                 travel.SetRevolutions(1.0);
                 travel.SetUnitText("rev");
                 travel.DoModal();
             }},
            // The digital I/O conflicts a new use of points meets.
            {kv_resources::IDD_PDIO_CONFLICT,
             [&] {
                 CPDIOConflictDlg conflicts(frame);
                 conflicts.SetConflict(app.GetEditedModel(), nullptr);
                 conflicts.DoModal();
             }},
        };
        for (const auto& d : dialogs) {
            d.show();
            PumpEvents();
            EXPECT_TRUE(dialogsChecked[d.templateId]) << "dialog " << d.templateId << " was not shown";
        }
    }

    // "Configuration 0" with each source's set-up pane, the message pane and
    // the resource conflict pane in its set-up area; closed without applying.
    void CheckCommandSourcePanes(ConnectingApp& app)
    {
        app.OpenView(kConfigureCommandSource0View);
        PumpEvents();
        auto* view = dynamic_cast<CCommandSourceView*>(app.FindOpenView("Configure Command Source 0"));
        ASSERT_NE(view, nullptr);
        auto show = [&](const std::string& what) {
            PumpEvents();
            Record("Configuration 0 " + what, render_check::CheckRender(*view), "connected");
        };
        for (UINT id : {kv_resources::IDD_CS_STEP_AND_DIRECTION, kv_resources::IDD_CS_PWM_AND_DIRECTION,
                        kv_resources::IDD_CS_ENCODER_FOLLOWING, kv_resources::IDD_CS_INTERFACE_INPUT,
                        kv_resources::IDD_CS_ORVANE, UINT(CCSAnalogInputDialog::kTemplateId)}) {
            view->ShowSourceSetup(id);
            show("pane " + std::to_string(id));
        }
        // An analog input ticked: its command pane below the list.
        auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view->GetSetupPane());
        ASSERT_NE(analog, nullptr);
        ASSERT_TRUE(TickFirstInput(*analog));
        show("analog input's command pane");
        view->ShowSourceMessage("Encoder Following Setup", "Aux feedback is not available on this drive.");
        show("message");
        // The auxiliary encoder held as position feedback is in use.
        qvx_drive::DriveConfigurationSettings& settings = app.GetEditedModel()->GetControl().GetDriveConfiguration();
        const qvx_drive::ControlSource held = *settings.GetSource(3);
        settings.SetSource(3, qvx_drive::ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
        EXPECT_TRUE(view->CheckResourceConflict("Encoder Following Setup", qvx_drive::kSourceAuxiliaryEncoder));
        show("conflict");
        settings.SetSource(3, held);
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // Picks `text` in a combo box of `window` as a user's choice does.
    static void Choose(CWnd& window, int comboId, const std::string& text)
    {
        auto* combo = window.GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        const int item = combo->FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        combo->SetCurSel(item);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        PumpEvents();
    }

    // Ticks the first analog input of the set-up pane as a user's click does.
    static bool TickFirstInput(CCSAnalogInputDialog& pane)
    {
        CCheckListBox& list = pane.InputList();
        if (list.GetCount() <= 0)
            return false;
        list.SetCurSel(0);
        list.SetCheck(0, 1);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CLBN_CHKCHANGE),
                         reinterpret_cast<LPARAM>(list.m_hWnd));
        PumpEvents();
        return true;
    }

    // Loop Feedback with an analog input as velocity feedback (its feedback
    // pane); closed without applying.
    void CheckLoopFeedbackPanes(ConnectingApp& app)
    {
        app.OpenView(kLoopFeedbackView);
        PumpEvents();
        auto* view = dynamic_cast<CFeedbackView*>(app.FindOpenView(DocumentName(kLoopFeedbackView)));
        ASSERT_NE(view, nullptr);
        Choose(*view, kv_resources::IDC_LF_VELOCITY_SOURCE, "Analog Input");
        auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view->GetVelocityPane());
        ASSERT_NE(analog, nullptr);
        ASSERT_TRUE(TickFirstInput(*analog));
        Record("Loop Feedback panes", render_check::CheckRender(*view), "connected");
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // Digital Inputs with the capture pane a selected high-speed capture
    // line opens. The simulated drive has no capture input yet (its board
    // options come later), so the pane is opened for capture unit 0 as the
    // line's selection does.
    void CheckCapturePane(ConnectingApp& app)
    {
        app.OpenView(kDigitalInputsView);
        PumpEvents();
        auto* view = dynamic_cast<CIO_DigitalInputsView*>(app.FindOpenView(DocumentName(kDigitalInputsView)));
        ASSERT_NE(view, nullptr);
        view->OpenCapturePane(0);
        PumpEvents();
        ASSERT_NE(view->GetCapturePane(), nullptr);
        Record("Digital Inputs capture pane", render_check::CheckRender(*view), "connected");
        view->CloseCapturePane();
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // Voltage Limits with the shunt pane of a drive whose power board has a
    // shunt regulator (internal and external). The simulated power board has
    // none, so both models are given one for this view and put back.
    void CheckShuntPane(ConnectingApp& app)
    {
        // The page makes the pane when it opens: an open page goes first.
        if (CView* open = app.FindOpenView(DocumentName(kVoltageLimitsView))) {
            open->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
            PumpEvents();
        }
        ASSERT_EQ(app.FindOpenView(DocumentName(kVoltageLimitsView)), nullptr);
        std::vector<std::pair<qvx_drive::PowerBoard*, int>> held;
        for (qvx_drive::DriveModel* model : {app.GetDriveValuesModel(), app.GetEditedModel()}) {
            ASSERT_NE(model, nullptr);
            qvx_drive::PowerBoard& board = model->GetPowerStage().GetPowerBoard();
            held.emplace_back(&board, board.GetShuntConfiguration());
            board.SetShuntConfiguration(3);
        }
        app.OpenView(kVoltageLimitsView);
        PumpEvents();
        auto* view = dynamic_cast<CDriveConfVoltageLimitsView*>(app.FindOpenView(DocumentName(kVoltageLimitsView)));
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->GetShuntPane(), nullptr);
        Record("Voltage Limits shunt pane", render_check::CheckRender(*view), "connected");
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
        for (const auto& [board, configuration] : held)
            board->SetShuntConfiguration(configuration);
    }

    // User Units with Custom Units checked, as a user's click checks it: the
    // custom load unit pane. Closed without applying.
    void CheckCustomLoadUnitPane(ConnectingApp& app)
    {
        app.OpenView(kUserUnitsView);
        PumpEvents();
        auto* view = dynamic_cast<CUserUnitsView*>(app.FindOpenView(DocumentName(kUserUnitsView)));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetCustomPane(), nullptr) << "the drive's project has custom units already";
        view->CheckDlgButton(kv_resources::IDC_UU_CUSTOM_UNITS, BST_CHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_UU_CUSTOM_UNITS, BN_CLICKED),
                          reinterpret_cast<LPARAM>(view->GetDlgItem(kv_resources::IDC_UU_CUSTOM_UNITS)->m_hWnd));
        PumpEvents();
        EXPECT_NE(view->GetCustomPane(), nullptr);
        const render_check::Report report = render_check::CheckRender(*view);
        Record("User Units with custom units", report, "connected");
        Save(report.image, FileName("view", kUserUnitsView, "User Units custom", "connected"));
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // Indexes on a registration index: the index editor's registration
    // window pane and the calculation's capture trigger form. The program
    // holds the drive's motion program in its motion cache; a registration
    // index (capture A, a window inside its search) stands in a slot of it
    // as a program written by another host does. Closed without applying:
    // closing reads the program from the drive again.
    void CheckRegistrationPanes(ConnectingApp& app)
    {
        constexpr int kSlot = 15;
        app.OpenView(kIndexesView);
        PumpEvents();
        auto* view = dynamic_cast<CMoveConfigView*>(app.FindOpenView(DocumentName(kIndexesView)));
        ASSERT_NE(view, nullptr);
        CIndexEditDlg* editor = view->GetIndexDialog();
        ASSERT_NE(editor, nullptr);
        qvx_drive::MotionCache* cache = app.GetMotionCache();
        ASSERT_NE(cache, nullptr);
        qvx_drive::Sequence* sequence = cache->GetSequence(0, kSlot);
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->GetStepCount(), 0) << "the drive's program has index " << kSlot << " already";
        auto index = std::make_unique<qvx_drive::RegistrationIndex>(kSlot);
        index->SetVelocity(100.0);
        index->SetAcceleration(1000.0);
        index->SetDeceleration(1000.0);
        index->SetSearchDistance(2000.0);
        index->SetCaptureInput(1);
        index->SetOffset(500.0);
        index->SetWindowStatus(qvx_drive::RegistrationIndex::kWindowEnabled);
        index->SetWindowEnd(1500.0);
        index->SetWindowStart(500.0);
        index->SetDisplayValue(1000.0);
        ASSERT_TRUE(index->IsValid());
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        sequence->AppendStep(std::move(step));
        Choose(*editor, kv_resources::IDC_IE_MOTION,
               editor->GetDlgItemAs<CComboBox>(kv_resources::IDC_IE_MOTION)->GetLBText(kSlot));
        EXPECT_EQ(editor->GetSelectedSlot(), kSlot);
        EXPECT_NE(editor->GetRegistrationPane(), nullptr);
        ASSERT_NE(view->GetCalcsDialog(), nullptr);
        EXPECT_NE(dynamic_cast<CRegCondForm*>(view->GetCalcsDialog()->GetConditionForm()), nullptr);
        const render_check::Report report = render_check::CheckRender(*view);
        Record("Indexes on a registration index", report, "connected");
        Save(report.image, FileName("view", kIndexesView, "Indexes registration", "connected"));
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // The Motion Panel as the Tools menu shows it: each page's pane, and the
    // status pane below them.
    void CheckMotionPanel(ConnectingApp& app)
    {
        ConnectingFrame* frame = app.Flow();
        frame->SendMessage(WM_COMMAND, kMotionPanelCommand, 0);
        PumpEvents();
        CMotionPanel* panel = frame->GetMotionPanel();
        ASSERT_NE(panel, nullptr);
        for (int page :
             {CMotionPanel::kIndexesPage, CMotionPanel::kDynamicPage, CMotionPanel::kJogPage, CMotionPanel::kPvtPage}) {
            panel->SetActivePage(page);
            PumpEvents();
            CWnd* pane = panel->GetPagePane(page);
            ASSERT_NE(pane, nullptr);
            const render_check::Report report = render_check::CheckRender(*pane);
            Record("Motion Panel page " + std::to_string(page), report, "connected");
            Save(report.image, "motion-panel-page-" + std::to_string(page) + ".png");
            if (page == CMotionPanel::kIndexesPage) {
                ASSERT_NE(panel->GetStatusPane(), nullptr);
                Record("Motion Panel status", render_check::CheckRender(*panel->GetStatusPane()), "connected");
            }
        }
        frame->SendMessage(WM_COMMAND, kMotionPanelCommand, 0);
        PumpEvents();
    }

    // Each drive in turn: the program connects to it as a user does (the
    // project open before is left for the drive's own), opens the panes of
    // its hardware where a user does, and lets it go.
    void CheckFeedbackRigs(ConnectingApp& app)
    {
        ConnectingFrame* frame = app.Flow();
        for (std::size_t i = 0; i < FeedbackRigs().size(); ++i) {
            const FeedbackRig& rig = FeedbackRigs()[i];
            SCOPED_TRACE(rig.what);
            const std::function<void(CDialog&)> connect =
                rig.network == Network::CanOpen ? ConnectOverCan() : ConnectOverRs232(rigPorts.at(i), "115200");
            bool uploaded = false;
            onDialog = [this, connect, &uploaded](CDialog& dialog) {
                CheckDialog(dialog, "");
                if (dialog.GetTemplateID() == kv_resources::IDD_SAVE_CHANGES) {
                    dialog.EndDialog(IDNO);
                } else if (dialog.GetTemplateID() == kv_resources::IDD_SYNCHRONIZE_DATA) {
                    connect_test::ConnectDialogDriver::Click(dialog, kv_resources::IDC_SYNCHRONIZE_UPLOAD);
                    uploaded = true;
                } else {
                    connect(dialog);
                }
            };
            const std::size_t boxesBefore = boxes->ShownBoxes().size();
            frame->Connect();
            clock->Advance(50);
            std::string shown;
            for (std::size_t b = boxesBefore; b < boxes->ShownBoxes().size(); ++b)
                shown += " [" + boxes->ShownBoxes()[b].text + "]";
            ASSERT_TRUE(Connected(app)) << shown;
            ASSERT_TRUE(app.IsProjectActive());
            // The drive's own project, read from it.
            ASSERT_TRUE(uploaded);
            if (rig.network == Network::Serial)
                CheckMotorPage(app, rig);
            else
                CheckNetworkPanes(app, rig);
            if (rig.fullBoard)
                CheckAuxiliaryFeedbackPane(app, rig);
            ScriptDialogs();
            frame->SendMessage(WM_COMMAND, kDisconnectCommand, 0);
            PumpEvents();
            ASSERT_FALSE(Connected(app));
        }
    }

    // The connect dialog's user on the CANopen drive: the key sequence that
    // offers CAN, CAN chosen (its channel pane checked), the drive's node on
    // channel 0 at 1000 kbit/s, then Connect.
    std::function<void(CDialog&)> ConnectOverCan()
    {
        return [this](CDialog& dialog) {
            using connect_test::ConnectDialogDriver;
            if (dialog.GetTemplateID() != kConnectDialogTemplate) {
                dialog.HandleDialogKey(VK_ESCAPE);
                return;
            }
            auto& connect = dynamic_cast<CConnectDialog&>(dialog);
            ConnectDialogDriver::TypeKeySequence(connect.GetDlgItem(kv_resources::IDC_CONNECT_INTERFACE));
            ConnectDialogDriver::Select(connect, kv_resources::IDC_CONNECT_INTERFACE, "CAN");
            CChannelPane* pane = connect.GetPane();
            if (pane == nullptr || pane->GetTemplateId() != kv_resources::IDD_CAN_CHANNEL_PANE) {
                ADD_FAILURE() << "the connect dialog shows no CAN channel pane";
                dialog.EndDialog(IDCANCEL);
                return;
            }
            // The node typed into "Node-ID:", committed as its edit loses
            // the focus.
            CWnd* node = pane->GetDlgItem(kv_resources::IDC_CHANNEL_ADDRESS);
            ASSERT_NE(node, nullptr);
            node->SetFocus();
            PumpEvents();
            node->SetWindowText(std::to_string(kCanNode));
            PumpEvents();
            pane->GetDlgItem(kv_resources::IDC_CHANNEL_PORT)->SetFocus();
            PumpEvents();
            EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CHANNEL_ADDRESS), std::to_string(kCanNode));
            ConnectDialogDriver::Select(*pane, kv_resources::IDC_CHANNEL_PORT, "0");
            ConnectDialogDriver::Select(*pane, kv_resources::IDC_CHANNEL_RATE, "1000");
            CheckDialog(dialog, "CAN");
            ConnectDialogDriver::Click(connect, IDOK);
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
        };
    }

    // Network Settings as the drive's firmware makes it: the IP settings of
    // an Ethernet node; the address and bit rate, the CANopen mode and the
    // node guarding of a CANopen node. Closed without applying.
    void CheckNetworkPanes(ConnectingApp& app, const FeedbackRig& rig)
    {
        app.OpenView(kNetworkView);
        PumpEvents();
        auto* view = dynamic_cast<CNetworkConfigView*>(app.FindOpenView(DocumentName(kNetworkView)));
        ASSERT_NE(view, nullptr);
        if (rig.network == Network::Ethernet) {
            EXPECT_NE(dynamic_cast<CIPConfigPane*>(view->GetNetworkPane()), nullptr);
        } else {
            EXPECT_NE(view->GetModePane(), nullptr);
            EXPECT_NE(view->GetNodeGuardPane(), nullptr);
        }
        const render_check::Report report = render_check::CheckRender(*view);
        Record("Network Settings of the " + std::string(rig.what), report, "connected");
        Save(report.image, FileName("view", kNetworkView, rig.what, "connected"));
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // The Motor page as the drive's motor and feedback make it, then the
    // panes a user's choices there bring up; closed without applying.
    void CheckMotorPage(ConnectingApp& app, const FeedbackRig& rig)
    {
        app.OpenView(kMotorView);
        PumpEvents();
        auto* view = dynamic_cast<CMotorDataView*>(app.FindOpenView(DocumentName(kMotorView)));
        ASSERT_NE(view, nullptr);
        const auto record = [&](const std::string& what) {
            PumpEvents();
            Record("Motor page of the " + std::string(rig.what) + what, render_check::CheckRender(*view), "connected");
        };
        switch (rig.feedback) {
        case drivesim::MotorFeedback::Resolver:
            EXPECT_NE(view->GetResolverPane(), nullptr);
            break;
        case drivesim::MotorFeedback::EnDat:
            EXPECT_NE(view->GetEnDatPane(), nullptr);
            break;
        case drivesim::MotorFeedback::Biss:
            EXPECT_NE(view->GetBissPane(), nullptr);
            break;
        default:
            break;
        }
        if (rig.motorType == kInductionMotorType) {
            // The equivalent circuit, then the name plate.
            CMotorACInductionPane* induction = view->GetACInductionPane();
            ASSERT_NE(induction, nullptr);
            EXPECT_NE(induction->GetEquivalentCircuitPane(), nullptr);
            record(", equivalent circuit");
            Choose(*induction, kv_resources::IDC_ACI_PHASE_PARAMETERS, "Name Plate");
            EXPECT_NE(induction->GetPowerPane(), nullptr);
            record(", name plate");
        } else {
            record("");
        }
        if (rig.feedback == drivesim::MotorFeedback::Biss) {
            // The advanced settings shown, the template chooser, and a linear
            // motor chosen from the motor menu.
            CDialog* biss = view->GetBissPane();
            ASSERT_NE(biss, nullptr);
            biss->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_BISS_ADVANCED, BN_CLICKED), 0);
            record(", advanced settings");
            dialogsChecked.erase(kv_resources::IDD_BISS_TEMPLATE);
            biss->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_BISS_CHOOSE_TEMPLATE, BN_CLICKED), 0);
            PumpEvents();
            EXPECT_TRUE(dialogsChecked[kv_resources::IDD_BISS_TEMPLATE]);
            view->GetMenuButton().m_nMenuResult = kv_resources::ID_MOTOR_LINEAR_BRUSHLESS;
            view->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_MOTOR_SELECT, BN_CLICKED),
                              reinterpret_cast<LPARAM>(view->GetDlgItem(kv_resources::IDC_MOTOR_SELECT)));
            EXPECT_NE(view->GetLinearBissPane(), nullptr);
            record(", linear motor");
        }
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // Loop Feedback with the auxiliary encoder as position feedback (its
    // pane); closed without applying.
    void CheckAuxiliaryFeedbackPane(ConnectingApp& app, const FeedbackRig& rig)
    {
        app.OpenView(kLoopFeedbackView);
        PumpEvents();
        auto* view = dynamic_cast<CFeedbackView*>(app.FindOpenView(DocumentName(kLoopFeedbackView)));
        ASSERT_NE(view, nullptr);
        Choose(*view, kv_resources::IDC_LF_POSITION_SOURCE, "Auxiliary Encoder");
        EXPECT_NE(dynamic_cast<CMotorAuxFeedbackPane*>(view->GetPositionPane()), nullptr);
        Record("Loop Feedback of the " + std::string(rig.what), render_check::CheckRender(*view), "connected");
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    // The whole drive, named "Axis 7" and reached at 57600 baud.
    static drivesim::DriveSetup NamedDrive()
    {
        drivesim::DriveSetup setup;
        setup.profile.operationalMode = kApplicationMode;
        setup.name = "Axis 7";
        setup.rs232BaudCode = kBaudCode57600;
        return setup;
    }
    drivesim::SimulatedDrive drive{NamedDrive()};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::string port;
    QTemporaryDir canBus;
    std::vector<std::unique_ptr<drivesim::SimulatedDrive>> rigDrives;
    std::vector<std::string> rigPorts;
    std::string screens;
    std::vector<std::string> failures;
    std::vector<bool> knownSeen = std::vector<bool>(std::size(kKnownFaults), false);
    std::map<UINT, bool> dialogsChecked;
    std::set<UINT> templatesChecked;
    int viewsChecked = 0;
};

// Templates that are no dialog of their own but a pane inside one, and that
// the flows above do not show, each with the reason.
struct UncheckedPane {
    UINT templateId;
    const char* reason;
};
constexpr UncheckedPane kUncheckedPanes[] = {
    {kv_resources::IDD_SYNQNET_CHANNEL_PANE,
     "the connect dialog never offers SynqNet: its interfaces are RS232, RS485, USB, Ethernet and, after the key "
     "sequence, CAN, and a remembered SynqNet connection selects no interface at all"},
};

TEST_F(RenderTest, EveryViewAndDialogDrawsItselfConnectedAndOffline)
{
    // Every template the program has.
    for (auto registerResources :
         {kv_resources::RegisterShellResources, kv_resources::RegisterControlResources,
          kv_resources::EnsureDriveInfoResources, kv_resources::RegisterEditingResources,
          kv_resources::RegisterEtherCatPdoMappingResources, kv_resources::RegisterFirmwareResources,
          kv_resources::RegisterHotKeyResources, kv_resources::EnsureNetworkResources,
          kv_resources::RegisterPdoEventsResources, kv_resources::RegisterPdoMappingResources,
          kv_resources::RegisterUserUnitsResources, kv_resources::EnsureConnectResources,
          kv_resources::EnsureChannelResources, kv_resources::EnsureConnectionTimeResources})
        registerResources();
    // The Motor page's BiSS templates, which only a BiSS drive brings.
    kv_resources::EnsureBissResources();

    auto app = StartOnDrive();
    ASSERT_TRUE(app->IsServerReady());
    ConnectingFrame* frame = app->Flow();
    ASSERT_NE(frame, nullptr);

    // The connect command's dialog, with the pane of every interface it
    // offers; then RS-232 on the drive's pty. The drive's project is
    // uploaded.
    const std::function<void(CDialog&)> connect = ConnectOverRs232(port, "57600");
    onDialog = [&](CDialog& dialog) {
        if (dialog.GetTemplateID() == kConnectDialogTemplate) {
            auto* interfaces = dialog.GetDlgItemAs<CComboBox>(kv_resources::IDC_CONNECT_INTERFACE);
            ASSERT_NE(interfaces, nullptr);
            for (int i = 0; i < interfaces->GetCount(); ++i) {
                std::string name;
                interfaces->GetLBText(i, name);
                connect_test::ConnectDialogDriver::Select(dialog, kv_resources::IDC_CONNECT_INTERFACE, name);
                CheckDialog(dialog, name);
            }
        } else {
            CheckDialog(dialog, "");
        }
        connect(dialog);
    };
    frame->Connect();
    clock->Advance(50);
    ASSERT_TRUE(Connected(*app));
    ASSERT_TRUE(app->IsProjectActive());
    ScriptDialogs();
    CheckEveryView(*app, "connected");
    CheckCommandSourcePanes(*app);
    CheckLoopFeedbackPanes(*app);
    CheckCapturePane(*app);
    CheckShuntPane(*app);
    CheckCustomLoadUnitPane(*app);
    CheckRegistrationPanes(*app);
    CheckOtherDialogs(*app);
    CheckMotionPanel(*app);

    // The server saves the project; the drive goes; the project is opened
    // offline as File > Open does.
    ScriptDialogs();
    const std::string project = programFolder.path().toStdString() + "/Axis 7.kdf";
    {
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        ASSERT_EQ(pellix->SaveProject(CComBSTR(std::string_view(project)), 0), S_OK);
    }
    // The gallery keeps the project, to open it in the program.
    if (!screens.empty())
        QFile::copy(QString::fromStdString(project), QString::fromStdString(screens + "/Axis-7.kdf"));
    frame->SendMessage(WM_COMMAND, kDisconnectCommand, 0);
    PumpEvents();
    ASSERT_FALSE(Connected(*app));
    ASSERT_TRUE(app->OpenProjectFile(project, true));
    PumpEvents();
    ASSERT_TRUE(app->IsProjectActive());
    CheckEveryView(*app, "offline");
    EXPECT_EQ(viewsChecked, static_cast<int>(2 * kv_shell::kDocTemplateCount));

    // The panes of feedback hardware and motors the drive above does not
    // have, each on a drive that has it.
    CheckFeedbackRigs(*app);

    // Every template was checked: a dialog by itself, a pane inside its
    // dialog or view.
    for (UINT id : CResourceTable::Instance().DialogIds()) {
        const bool unchecked = std::any_of(std::begin(kUncheckedPanes), std::end(kUncheckedPanes),
                                           [id](const UncheckedPane& p) { return p.templateId == id; });
        const DlgTemplate* t = CResourceTable::Instance().FindDialog(id);
        EXPECT_TRUE(unchecked || templatesChecked.count(id))
            << "template " << id << " \"" << t->caption << "\" is not checked";
        EXPECT_FALSE(unchecked && templatesChecked.count(id)) << "template " << id << " is checked now: "
                                                              << "take it off the unchecked panes";
    }
    std::string list;
    for (const std::string& failure : failures)
        list += failure + "\n";
    EXPECT_TRUE(failures.empty()) << list;
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
