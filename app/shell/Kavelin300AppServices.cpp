// The application's services to the program's windows: the drive objects,
// opening views, the caption bar's drive summary, the access level, the
// disable-bridge option and the small drive queries many views share.
//
// Every service that calls the server raises the program's COM error on a
// failed result (E_POINTER without a server); the handlers and timers that
// call them catch and report it. The refusals of OpenView are boxes and a
// null result, never an exception.

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "app/connection/COMDriveAdapter.h"
#include "app/connection/DriveInfoDialog.h"
#include "app/editors/FeedbackInterpolationMonitor.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/controls/OrvaneConfigMonitor.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motor/CommutationSettings.h"
#include "app/shell/CaptionBar.h"
#include "app/shell/CommandConfigMonitor.h"
#include "app/shell/DynamicHelpViewBar.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MainFrameServices.h"
#include "app/shell/MotionViewSelection.h"
#include "app/shell/ProcessFlags.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/serial/SerialPortList.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PrintSetupService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/View.h"
#include "server/guard/GuardValues.h"

namespace {

// OpenView treats these two views apart. Both are pinned: opening one neither asks to leave the
// current view nor closes other views. The help view also skips the project check and the
// requirement lookup; the scope view goes through both.
constexpr UINT kHelpViewId = 672;
constexpr UINT kScopeViewId = 131;
constexpr const char* kNoActiveProject =
    "There is no active project.  Please open an existing project file or connect to a drive.";
constexpr const char* kNoActiveProjectCaption = "No Active Project";

// Parameter codes the services read and write.
constexpr LONG kOperationalStatus = 0x200000;
constexpr LONG kStatusWord = 0xD0003;
constexpr LONG kAccessControl = 0x450000;
constexpr LONG kAccessLevelWord = 0x450001;
constexpr LONG kHardwareType = 0x2C000B;
constexpr LONG kOptionCode = 0x2C000C;
constexpr LONG kCommutationFeature = 0x2C0009;
constexpr LONG kPowerBoardId = 0x230000;
constexpr LONG kModelString = 0x230001;
constexpr LONG kOrvaneEnable = 0x240029;
constexpr LONG kOrvaneClass = 0x40240000;
constexpr LONG kCurrentScaling = 0x190023;
constexpr LONG kHallSensorBlock = 0xB0000;
// The two feedback selections exist under a newer and an older pair of codes. UpdateCaptionBar
// picks the pair by asking for the newer velocity code, so the position codes must stay paired the
// same way.
constexpr LONG kVelocityFeedback = 0x2F0003;
constexpr LONG kPositionFeedback = 0x2F0006;
constexpr LONG kVelocityFeedbackOld = 0x2F0013;
constexpr LONG kPositionFeedbackOld = 0x2F0017;
// The transfer class of the drive configuration (the two configurations).
constexpr int kDriveConfigurationClass = 13;

// Waits of the verified reads: the operational status (access level,
// below-operational) and the phase-detect status.
constexpr ULONG kStatusWaitMs = 1000;
constexpr ULONG kPhaseDetectWaitMs = 500;
constexpr int kAccessWritePauseMs = 50;
constexpr int kReconnectPauseMs = 500;
constexpr UINT kPostConnectDelayMs = 1000;
// The switching frequency as an update rate.
constexpr double kCurrentScalingFactor = 500.0;

// The values carry the two numbers of the name in their upper and lower 16 bits: 0xE000C is 14 <<
// 16 plus 12, and 0x10000E is 16 << 16 plus 14. GetResolverResolution answers 0 for no resolver
// resolution, which none of these equals.
constexpr int kResolver14x12 = 0xE000C;
constexpr int kResolver12x10 = 0xC000A;
constexpr int kResolver16x14 = 0x10000E;

// Looks at the HRESULT alone. The separate error and result values that many server calls fill in
// are not seen here, so a caller that depends on them has to test them itself.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// The first token of a template string: "\nScope" names "Scope".
std::string DocumentNameOf(const std::string& text)
{
    // Leading newlines are skipped and the name runs to the next one: for "\nScope\nView" first is
    // 1 and end is 6, so substr(1, 5) gives "Scope". A string that is empty or holds nothing but
    // newlines gives an empty name, which OpenView answers with null.
    const size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return {};
    const size_t end = text.find('\n', first);
    return text.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// This name is the key by which OpenView, FindOpenView and ReconnectDrive recognise a template,
// compared exactly and with case.
std::string DocNameOfTemplate(const CDocTemplate& docTemplate)
{
    std::string name;
    docTemplate.GetDocString(name, CDocTemplate::docName);
    return name;
}

// The reconnect after the server reported lost write access: the timer ends
// itself and reconnects; a failure is shown and the program carries on.
void ReconnectTimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(hWnd, nIDEvent);
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    // The timer is already killed at this point because the message box below handles messages
    // while it is open. A timer still running could fire again behind the box and start a second
    // reconnect.
    try {
        app->ReconnectDrive();
    } catch (const qvx::com::_com_error& error) {
        AfxMessageBox(error.ErrorMessage(), MB_OK | MB_ICONERROR);
    }
}

}  // namespace

TIMERPROC CKavelin300App::GetReconnectTimerProc()
{
    return &ReconnectTimerProc;
}

bool CKavelin300App::TakeToldLinkLoss()
{
    return CQVXFormView::TakeToldLinkLoss();
}

// Gives a reference, so callers need no null test. Code that must also work without a server, such
// as IsConnected and SetAccessLevel, tests m_pPellix itself before it gets here.
IPellix& CKavelin300App::Server() const
{
    if (!m_pPellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *m_pPellix;
}

// Waits on the application's own clock when one is set and on the shared steady clock otherwise,
// so a supplied clock also governs the pauses of the access and reconnect steps.
void CKavelin300App::Pause(int milliseconds)
{
    (m_clock ? *m_clock : qvx_drive::GetSteadyDriveClock()).SleepMilliseconds(milliseconds);
}

// A missing server counts as not connected and raises nothing, unlike the calls made through
// Server(). A server that fails the status call still raises the error.
bool CKavelin300App::IsConnected()
{
    if (!m_pPellix)
        return false;
    LONG status = 0;
    Check(m_pPellix->GetConnectionStatus(&status));
    return status != 0;
}

// Starts a read from the drive and then waits on the returned handle for at most timeout
// milliseconds. True needs all three: the read was accepted, sent is not zero and status is 1. The
// value is not returned; callers fetch it with GetInt afterwards.
bool CKavelin300App::ReadVerified(ULONG code, ULONG timeout)
{
    IPellix& server = Server();
    ULONG handle = 0;
    LONG result = 0;
    Check(server.ReadParameterVerifiedFromDrive(code, &handle, &result));
    if (result == 0)
        return false;
    ULONG status = 0;
    ULONG sent = 0;
    Check(server.MessageVerifiedSentStatus(handle, &status, timeout, &sent));
    return sent != 0 && status == 1;
}

bool CKavelin300App::IsAvailable(LONG code)
{
    LONG result = 0;
    Check(Server().IsAvailable(code, &result));
    return result != 0;
}

// Does not itself ask the drive for a fresh value: callers that need one run ReadVerified or
// ReadParameterFromDrive first. The parameter error is not passed on, and value starts at 0, so 0
// is also the answer when the call succeeds without setting it.
int CKavelin300App::GetInt(LONG code)
{
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(Server().GetParameterValueInt(code, &value, &error));
    return value;
}

IMainFrameServices& CKavelin300App::FrameServices()
{
    // A null main window and a window without this interface both make the cast null, and the
    // shared default object answers instead. Callers can therefore use the result without a test,
    // also before the main window exists.
    if (auto* services = dynamic_cast<IMainFrameServices*>(m_pMainWnd))
        return *services;
    static IMainFrameServices defaults;
    return defaults;
}

// ---------------------------------------------------------------- drive objects

kv_drive::COMDriveAdapter* CKavelin300App::GetDriveAdapter()
{
    // The drive object getters below all pass through here, so they give null until m_serverReady
    // is set. Callers have to expect that.
    if (!m_serverReady)
        return nullptr;
    if (!m_pDriveAdapter) {
        m_pDriveAdapter = new kv_drive::COMDriveAdapter(m_pPellix, this, m_clock);
        // Done once, right after creation. Later calls return the same adapter and leave its
        // bridge directions as they are.
        static_cast<qvx_drive::IMotionController*>(m_pDriveAdapter)->SetBridgeDirections(true, true);
    }
    return m_pDriveAdapter;
}

// One adapter serves two models, told apart by the index: 0 is the model of the drive's values,
// and 1, in GetEditedModel, the one being edited.
qvx_drive::DriveModel* CKavelin300App::GetDriveValuesModel()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    return adapter ? qvx_drive::GetDriveModel(static_cast<qvx_drive::IDataRequester*>(adapter), 0) : nullptr;
}

qvx_drive::DriveModel* CKavelin300App::GetEditedModel()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    return adapter ? qvx_drive::GetDriveModel(static_cast<qvx_drive::IDataRequester*>(adapter), 1) : nullptr;
}

qvx_drive::TransferManager* CKavelin300App::GetTransferManager()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (!adapter)
        return nullptr;
    if (m_pTransferManager)
        return m_pTransferManager;
    qvx_drive::TransferManager* manager = kv_drive::GetTransferManager(adapter);
    // The member is set before the setup below, not after it. UpdateIoFunctionAvailability and
    // UpdateSignalAvailability read the member, and a call that comes back to this getter during
    // the setup gets this manager instead of building a second one.
    m_pTransferManager = manager;
    qvx_drive::DriveModel& driveModel = *GetDriveValuesModel();
    qvx_drive::DriveModel& editedModel = *GetEditedModel();
    CreateOrvaneConfigMonitor(*manager, driveModel, editedModel);
    CreateCommandConfigMonitor(*manager, driveModel, editedModel);
    // Transfer 18 is ensured before the feedback selection is read from the model. The
    // interpolation monitor is made for kinds 3 and 4; the choice falls once, when the manager is
    // first built, and is not repeated on later calls.
    manager->EnsureTransfer(18);
    const int selection = FeedbackSelectionCode(driveModel);
    if (selection == 3 || selection == 4)
        CreateFeedbackInterpolationMonitor(*manager, driveModel, editedModel);
    UpdateIoFunctionAvailability();
    UpdateSignalAvailability();
    InitializeSignalCategories();
    return manager;
}

int CKavelin300App::FeedbackSelectionCode(qvx_drive::DriveModel& driveModel)
{
    // The shared position-feedback slot names the loops' feedback selection.
    const qvx_drive::ControlSource* source = driveModel.GetControl().GetDriveConfiguration().GetSource(3);
    // An empty slot gives -1, which matches neither of the kinds GetTransferManager tests for, so
    // no interpolation monitor is made.
    return source ? source->GetKind() : -1;
}

// Both callbacks capture this application object. The monitor lives as long as the manager that
// owns it, so the manager must not outlive the application.
void CKavelin300App::CreateOrvaneConfigMonitor(qvx_drive::TransferManager& manager, qvx_drive::DriveModel& driveModel,
                                               qvx_drive::DriveModel& editedModel)
{
    // The manager owns its subscribers and deletes them when it ends.
    new OrvaneConfigMonitor(
        &manager, &driveModel, &editedModel, [this] { return IsOrvaneEnabled(); },
        [this](bool enabled) { SetOrvaneEnabled(enabled); });
}
void CKavelin300App::CreateCommandConfigMonitor(qvx_drive::TransferManager& manager, qvx_drive::DriveModel& driveModel,
                                                qvx_drive::DriveModel& editedModel)
{
    // The manager owns its subscribers and deletes them when it ends.
    new CommandConfigMonitor(&manager, &driveModel, &editedModel);
}
void CKavelin300App::CreateFeedbackInterpolationMonitor(qvx_drive::TransferManager& manager,
                                                        qvx_drive::DriveModel& driveModel,
                                                        qvx_drive::DriveModel& editedModel)
{
    // The manager owns its subscribers and deletes them when it ends.
    new FeedbackInterpolationMonitor(&manager, &driveModel, &editedModel);
}
void CKavelin300App::UpdateIoFunctionAvailability()
{
    if (m_pTransferManager)
        qvx_events::UpdateIoFunctionAvailability(*m_pTransferManager);
}
void CKavelin300App::UpdateSignalAvailability()
{
    // The labels are passed as a function, so the unit translation is asked when the function runs
    // and not when it is made here.
    const auto labels = [this] {
        CUserUnitsTranslation& translation = GetUserUnitsTranslation();
        return SignalUnitLabels{translation.GetPositionUnitLabel(), translation.GetVelocityUnitLabel(),
                                translation.GetMotorVelocityUnitLabel(), translation.GetTemperatureUnitLabel()};
    };
    // Runs while the manager is being made, so the member, not the getter.
    SignalCategories::UpdateAvailability(labels, m_pTransferManager, GetDriveValuesModel(), GetEditedModel());
}
void CKavelin300App::InitializeSignalCategories()
{
    // The callback keeps this pointer and reruns the availability update above, so it must not be
    // called after the application has ended.
    SignalCategories::Initialize(m_pTransferManager, [this] { UpdateSignalAvailability(); });
}
void CKavelin300App::RunDriveInformationDialog()
{
    // The dialog gets functions instead of values: each request fetches the server anew and
    // returns it in a smart pointer that holds its own reference.
    DriveInfoServices services{[this] {
                                   CComPtr<IPellix> pellix;
                                   GetPellix(pellix);
                                   return pellix;
                               },
                               [this] { return CheckMotionEngine(); }};
    CDriveInfoDialog dialog(std::move(services), m_pMainWnd);
    dialog.DoModal();
}

// The commander is made on the first request that finds an adapter and kept from then on. The
// final test is on the adapter, so a commander made earlier is not handed out while the adapter is
// null. The motion engine, jog and phase-detect getters follow the same pattern.
qvx_drive::PVTCommander* CKavelin300App::GetPVTCommander()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (adapter && !m_pPVTCommander)
        m_pPVTCommander = new qvx_drive::PVTCommander(adapter, m_clock);
    return adapter ? m_pPVTCommander : nullptr;
}

qvx_drive::MotionEngineCommander* CKavelin300App::GetMotionEngineCommander()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (adapter && !m_pMotionEngineCommander)
        m_pMotionEngineCommander = new qvx_drive::MotionEngineCommander(adapter, m_clock);
    return adapter ? m_pMotionEngineCommander : nullptr;
}

qvx_drive::JogCommander* CKavelin300App::GetJogCommander()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (adapter && !m_pJogCommander)
        m_pJogCommander = new qvx_drive::JogCommander(adapter, m_clock);
    return adapter ? m_pJogCommander : nullptr;
}

qvx_drive::HomeCommander* CKavelin300App::GetHomeCommander()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (!adapter)
        return nullptr;
    if (!m_pHomeCommander) {
        m_pHomeCommander = new qvx_drive::HomeCommander(adapter, m_clock);
        // The link to the motion engine commander is set once, at creation, and creates that
        // commander if nobody has asked for it yet.
        m_pHomeCommander->SetMotionEngineCommander(GetMotionEngineCommander());
    }
    return m_pHomeCommander;
}

qvx_drive::PhaseDetectCommander* CKavelin300App::GetPhaseDetectCommander()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (adapter && !m_pPhaseDetectCommander)
        m_pPhaseDetectCommander = new qvx_drive::PhaseDetectCommander(adapter, m_clock);
    return adapter ? m_pPhaseDetectCommander : nullptr;
}

qvx_drive::MotionCache* CKavelin300App::GetMotionCache()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    if (!adapter)
        return nullptr;
    kv_drive::GetMotionProgramSource(adapter);
    return qvx_drive::GetMotionCache(adapter);
}

// Asking this runs StoreProgram, so it is an action and not a plain query. Without an adapter or a
// source the answer is false.
bool CKavelin300App::IsMotionProgramStored()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    kv_drive::MotionProgramSource* source = adapter ? kv_drive::GetMotionProgramSource(adapter) : nullptr;
    return source && source->StoreProgram();
}

bool CKavelin300App::StoreStorageArea()
{
    kv_drive::COMDriveAdapter* adapter = GetDriveAdapter();
    kv_drive::StorageAreaLoader* loader = adapter ? kv_drive::GetStorageAreaLoader(adapter) : nullptr;
    return loader && loader->Store();
}

// Three steps in a fixed order, stopping at the first that fails: source transfers, motion
// program, storage area. Nothing is taken back. If the program step fails, the source transfers
// are already written and the storage area has not been tried; the result does not tell which step
// failed.
bool CKavelin300App::WriteSourceDependentData()
{
    qvx_drive::TransferManager* manager = GetTransferManager();
    if (!manager || !manager->WriteSourceTransfers())
        return false;
    if (!IsMotionProgramStored())
        return false;
    return StoreStorageArea();
}

bool CKavelin300App::IsHomingActive()
{
    qvx_drive::HomeCommander* home = GetHomeCommander();
    return home && home->IsHoming();
}

bool CKavelin300App::CheckMotionEngine()
{
    qvx_drive::MotionEngineCommander* engine = GetMotionEngineCommander();
    return engine && engine->IsSupported();
}

// ---------------------------------------------------------------- views

CView* CKavelin300App::OpenView(UINT viewId, const std::string&)
{
    if (viewId != kHelpViewId) {
        if (!m_projectActive) {
            GetMessageBoxService().Show(m_pMainWnd, kNoActiveProject, kNoActiveProjectCaption, MB_OK | MB_ICONERROR);
            return nullptr;
        }
        // A view without an entry in the map has no requirements beyond the active project.
        const auto found = m_viewRequirements.find(viewId);
        if (found != m_viewRequirements.end()) {
            const ViewRequirement& requirement = found->second;
            // The flags are bits: 1 asks for a connection and 2 rules out the CAN bus. With flags
            // 3 the connection is tested first, so an unconnected user sees that message and the
            // bus is not queried.
            if ((requirement.flags & 1) && !IsConnected()) {
                AfxMessageBox("You must be connected to a drive to use the " + requirement.displayName,
                              MB_OK | MB_ICONERROR);
                return nullptr;
            }
            if (requirement.flags & 2) {
                PELLIX_COMMUNICATION_INTERFACES current = PELLIX_COMMUNICATION_INTERFACES(0);
                PELLIX_INTERFACE_ERRORS error = PELLIX_INTERFACE_ERRORS(0);
                Check(Server().GetDriveCommunicationInterface(&current, &error));
                if (current == CAN_KVASER) {
                    AfxMessageBox("The " + requirement.displayName + " is not available on the CAN bus.",
                                  MB_OK | MB_ICONERROR);
                    return nullptr;
                }
            }
        }
    }

    // Decides the rest of the method: a view that is not pinned must pass the save question first
    // and at the end replaces the other views.
    const bool pinned = viewId == kHelpViewId || viewId == kScopeViewId;
    IMainFrameServices& frame = FrameServices();
    if (!pinned) {
        // The save question runs an event loop. A request that arrives in it
        // (a browser node's command can come twice) would close the very
        // view the question is about: it is dropped, and the first request
        // goes on once the question is answered.
        if (m_askingToSwitchView)
            return nullptr;
        m_askingToSwitchView = true;
        bool canSwitch = false;
        try {
            canSwitch = frame.CanSwitchView();
        } catch (...) {
            // The flag has to fall on this path too. If it stayed set after an exception, each
            // later request for a view that is not pinned would be dropped without a message.
            m_askingToSwitchView = false;
            throw;
        }
        m_askingToSwitchView = false;
        if (!canSwitch)
            return nullptr;
    }
    frame.ActivateTabGroup(pinned);

    // The view's string resource names its document, and the first template with the same document
    // name is used. An unknown id or name ends in null without a box, unlike the refusals above.
    const std::string name = DocumentNameOf(AfxLoadString(viewId));
    if (name.empty())
        return nullptr;
    CDocTemplate* docTemplate = nullptr;
    for (CDocTemplate* candidate : GetDocTemplates()) {
        if (DocNameOfTemplate(*candidate) == name) {
            docTemplate = candidate;
            break;
        }
    }
    if (!docTemplate)
        return nullptr;
    // A document that is already open is used again, so asking twice for a view brings up the same
    // one. This keeps to one document per template, which FindOpenView and UpdateAllDocuments rely
    // on when they look at the first document alone.
    CDocument* document = docTemplate->GetFirstDocument();
    if (!document)
        document = docTemplate->OpenDocumentFile(nullptr);
    if (!document)
        return nullptr;
    CView* view = document->GetFirstView();
    if (!view)
        return nullptr;

    // The selection is passed on before the frame is activated, for a new view and a reused one
    // alike. The two tests are independent: a view may take an index, a sequence, both or neither.
    if (auto* indexing = dynamic_cast<IIndexSelectingView*>(view))
        indexing->SelectRequestedIndex();
    if (auto* sequencing = dynamic_cast<ISequenceSelectingView*>(view))
        sequencing->SelectSequence(GetRequestedSequence());

    if (CFrameWnd* childFrame = view->GetParentFrame())
        childFrame->ActivateFrame(SW_SHOWMAXIMIZED);
    frame.ArrangeTabGroups(pinned);
    // A form view locks its drawing in its initial update; it draws again
    // once it is in place. A view that stayed locked would open blank.
    view->UnlockWindowUpdate();
    // Comes last on purpose: the returns of null above all happen before it, so a view that cannot
    // be opened leaves the existing ones in place. Pinned views skip it and stand beside the
    // others.
    if (!pinned) {
        frame.CloseOtherViews(document);
        frame.PlacePinnedGroup();
    }
    return view;
}

CView* CKavelin300App::FindOpenView(const std::string& documentName) const
{
    // Looks without opening anything: a matching template that has no document is passed over, and
    // the result is null if none has one.
    for (CDocTemplate* docTemplate : GetDocTemplates()) {
        if (DocNameOfTemplate(*docTemplate) != documentName)
            continue;
        CDocument* document = docTemplate->GetFirstDocument();
        if (document)
            return document->GetFirstView();
    }
    return nullptr;
}

void CKavelin300App::UpdateAllDocuments(CView* sender)
{
    for (CDocTemplate* docTemplate : GetDocTemplates()) {
        if (CDocument* document = docTemplate->GetFirstDocument())
            document->UpdateAllViews(sender);
    }
}

void CKavelin300App::UpdateCaptionBar()
{
    CMainFrame* frame = GetMainFrame();
    CCaptionBar* bar = frame ? frame->GetCaptionBar() : nullptr;
    // Leaves before the first server call, so an update without a caption bar raises nothing even
    // when there is no server.
    if (!bar)
        return;
    IPellix& server = Server();
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(server.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    if (IsConnected()) {
        bar->SetGainsText(mode.GainSet == 1 ? "Gain 1" : "Gain 0");
    } else {
        // Offline no gain set is active: the caption names the one the
        // project's configuration selects, the configuration whose loops it
        // shows, rather than leaving "Gains :" without a value.
        std::string gains;
        qvx_drive::TransferManager* manager = GetTransferManager();
        qvx_drive::DriveModel* model = GetDriveValuesModel();
        if (manager && model) {
            // The configuration has to be transferred before it is read from the model. Any loop
            // configuration other than Configuration1 counts as index 0. With no manager, model or
            // configuration the text stays empty.
            manager->EnsureTransfer(kDriveConfigurationClass);
            const int configuration = mode.LoopConfiguration == Configuration1 ? 1 : 0;
            if (const auto* chosen = model->GetControl().GetDriveConfiguration().GetConfiguration(configuration))
                gains = chosen->GetGainSet() == 1 ? "Gain 1" : "Gain 0";
        }
        bar->SetGainsText(gains);
    }

    DRIVE_CONTROL_LOOP_MODES state{};
    Check(server.GetDriveModeState(&state));
    // True chooses the plain read, which spares the caption update the verified read's wait of up
    // to 500 ms.
    const bool phaseDetect = IsPhaseDetectActive(true);
    // Two different things go in under similar names: the member function's result is the command
    // source code, while mode is the structure the server filled above.
    bar->SetCommandSource(GetActiveDriveMode(), static_cast<DWORD>(state), mode, phaseDetect);
    bar->SetLoops(static_cast<DWORD>(state));

    // One availability test settles the layout for both reads, so velocity and position never come
    // from different layouts.
    const bool newLayout = IsAvailable(kVelocityFeedback);
    const int velocity = GetInt(newLayout ? kVelocityFeedback : kVelocityFeedbackOld);
    const int position = GetInt(newLayout ? kPositionFeedback : kPositionFeedbackOld);
    const int option = GetOptionCode();
    bar->SetVelocityFeedback(velocity, option);
    bar->SetPositionFeedback(position, option);
    bar->ShowDriveSummary();
}

void CKavelin300App::ShowHelpContext(UINT selectTopic, UINT pageTopic, BOOL show)
{
    CMainFrame* frame = GetMainFrame();
    if (CDynamicHelpViewBar* bar = frame ? frame->GetHelpBar() : nullptr)
        bar->ShowHelpContext(selectTopic, pageTopic, show);
}

void CKavelin300App::UpdateConnectionStatus()
{
    FrameServices().SetConnectionState();
}

bool CKavelin300App::IsDriveEnabled()
{
    return FrameServices().IsDriveEnabled();
}

void CKavelin300App::ShowAboutDrive()
{
    // Either condition is enough: an open project allows the dialog offline, and a connection
    // allows it without a project. With a project active the server is not asked.
    if (m_projectActive || IsConnected()) {
        RunDriveInformationDialog();
        return;
    }
    GetMessageBoxService().Show(m_pMainWnd, kNoActiveProject, kNoActiveProjectCaption, MB_OK | MB_ICONERROR);
}

void CKavelin300App::OnFilePrintSetup()
{
    GetPrintSetupService().ShowPrintSetup(m_pMainWnd);
}

void CKavelin300App::ReportFromDrive(const std::string& source, const std::string& text)
{
    const std::string message = "Report from " + source + ":\n " + text;
    // The model may report from a worker thread: the box waits for the
    // user-interface thread.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        HWND window = GetMainFrameWindow();
        {
            // The text travels in the shared list and the posted message is just a wake-up. The
            // lock ends with this block, before anything is posted. One wake-up shows every report
            // waiting, so a later one may find the list empty.
            std::lock_guard guard(m_reportLock);
            m_pendingReports.push_back(message);
        }
        if (window) {
            ::PostMessage(window, kReportFromDriveMessage);
        } else {
            // No main window yet (or any more): the application's own queue.
            QMetaObject::invokeMethod(
                application,
                [] {
                    // The application is looked up when the queued call runs, because it may be
                    // gone by then; the reports are then not shown.
                    if (CKavelin300App* app = GetApp())
                        app->ShowPendingReports();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

void CKavelin300App::ShowPendingReports()
{
    std::vector<std::string> reports;
    {
        // The list is swapped out under the lock and shown after it is released. Holding the lock
        // while a box is open would stall every worker that wants to report until the user
        // answers.
        std::lock_guard guard(m_reportLock);
        reports.swap(m_pendingReports);
    }
    for (const std::string& report : reports)
        AfxMessageBox(report, MB_OK | MB_ICONWARNING);
}

// ---------------------------------------------------------------- access level

bool CKavelin300App::HasExclusiveAccess()
{
    if (!IsConnected())
        return true;
    // Level 0 is the exclusive one. Offline the answer is true whatever the member holds, matching
    // GetAccessLevel, which gives 0. The member itself is kept, so its level counts again once
    // connected.
    return m_accessLevel == 0;
}

int CKavelin300App::GetAccessLevel()
{
    return IsConnected() ? m_accessLevel : 0;
}

void CKavelin300App::SetAccessLevel(int level)
{
    // The level is remembered before any test. Each early return below therefore leaves the
    // program at the new level and the drive unwritten: no server, an unconfirmed or too low
    // status, the CAN bus, or a level outside the table.
    m_accessLevel = level;
    if (!m_pPellix)
        return;
    // A status that is not confirmed counts as below operational.
    if (!ReadVerified(kOperationalStatus, kStatusWaitMs))
        return;
    if (GetInt(kOperationalStatus) < 4)
        return;
    IPellix& server = Server();
    PELLIX_COMMUNICATION_INTERFACES current = PELLIX_COMMUNICATION_INTERFACES(0);
    PELLIX_INTERFACE_ERRORS error = PELLIX_INTERFACE_ERRORS(0);
    Check(server.GetDriveCommunicationInterface(&current, &error));
    if (current == CAN_KVASER)
        return;
    if (level < 0 || level >= static_cast<int>(std::size(qvx::guard::kAccessLevelValues)))
        return;
    const qvx::guard::AccessLevelValues& values = qvx::guard::kAccessLevelValues[level];
    PARAMETER_ERRORS setError = PARAMETER_ERRORS(0);
    LONG result = 0;
    // The write call takes a code but no value, so each value is first set in the server and then
    // sent. The control value goes out before the level, and the pause after both holds the caller
    // for 50 ms.
    Check(server.SetParameterValueInt(kAccessControl, static_cast<LONG>(values.control), &setError));
    Check(server.WriteParameterToDrive(kAccessControl, &result));
    Check(server.SetParameterValueInt(kAccessLevelWord, static_cast<LONG>(values.level), &setError));
    Check(server.WriteParameterToDrive(kAccessLevelWord, &result));
    Pause(kAccessWritePauseMs);
}

void CKavelin300App::ReconnectDrive()
{
    // Runs first, while the old documents are still open. With the status wait of up to 1000 ms,
    // the 50 ms pause inside it and the 500 ms here, the calling thread can be held about 1.5
    // seconds before the documents close.
    SetAccessLevel(1);
    Pause(kReconnectPauseMs);
    for (CDocTemplate* docTemplate : GetDocTemplates()) {
        // The documents of this one template stay open; all others are closed before the port is
        // opened again.
        if (DocNameOfTemplate(*docTemplate) != "QVX_Dr")
            docTemplate->CloseAllDocuments(FALSE);
    }
    IPellix& server = Server();
    PELLIX_INTERFACE_ERRORS opened = PELLIX_INTERFACE_ERRORS(0);
    Check(server.InitComPort(&opened));
    Check(server.AttemptToConnect());
    // The work after connecting is left to the frame's timer procedure, one second later. Without
    // a main window no timer is started and that work does not follow.
    if (m_pMainWnd)
        ::SetTimer(m_pMainWnd->GetSafeHwnd(), 0, kPostConnectDelayMs, FrameServices().GetPostConnectTimerProc());
}

bool CKavelin300App::IsDriveBelowOperational()
{
    // An unconfirmed read answers false here, while SetAccessLevel treats the same case as below
    // operational. False therefore also covers an unknown status. When confirmed, 3 gives true and
    // 4 gives false.
    if (!ReadVerified(kOperationalStatus, kStatusWaitMs))
        return false;
    return GetInt(kOperationalStatus) < 4;
}

// ---------------------------------------------------------------- disable-bridge option

void CKavelin300App::SelectDisableBridgeOption(int option)
{
    // The choice is remembered before the server is told, so the member holds the new option even
    // when the call raises an error.
    m_disableBridgeOption = option;
    Check(Server().SetDisableBridgeOption(option));
}

// ---------------------------------------------------------------- drive queries

int CKavelin300App::GetActiveDriveMode()
{
    IPellix& server = Server();
    ActiveDriveMode mode{};
    LONG result = 0;
    Check(server.GetActiveDriveMode(&mode, UseCurrentValues, &result));
    // A command source control of 1 to 3 overrides the configuration and is turned into the
    // numbering of CommandSource. Otherwise the active loop configuration is queried and its own
    // source returned.
    switch (static_cast<int>(mode.CommandSourceControl)) {
    case 1:
        return 1;  // the waveform generator
    case 2:
        return 28;  // the internal commanded input
    case 3:
        return 19;  // PVT
    default:
        break;
    }
    DriveModeConfiguration configuration{};
    Check(server.GetDriveModeConfiguration(mode.LoopConfiguration, &configuration, UseCurrentValues, &result));
    return static_cast<int>(configuration.CommandSource);
}

void CKavelin300App::GetDriveModeState(DRIVE_CONTROL_LOOP_MODES& state)
{
    Check(Server().GetDriveModeState(&state));
}

bool CKavelin300App::IsPhaseDetectActive(bool plainRead)
{
    if (plainRead) {
        LONG result = 0;
        Check(Server().ReadParameterFromDrive(kStatusWord, &result));
    } else {
        // The result is not tested: if the read is not confirmed, the test below uses the value
        // the server holds.
        ReadVerified(kStatusWord, kPhaseDetectWaitMs);
    }
    return (GetInt(kStatusWord) & 0x800) != 0;
}

int CKavelin300App::GetOptionCode()
{
    // An absent option code reads as 0, so HasOptionCode2Or3 answers false on such a drive instead
    // of failing.
    return IsAvailable(kOptionCode) ? GetInt(kOptionCode) : 0;
}

bool CKavelin300App::HasOptionCode2Or3()
{
    const int code = GetOptionCode();
    return code == 2 || code == 3;
}

bool CKavelin300App::IsHardwareType1()
{
    return IsAvailable(kHardwareType) && GetInt(kHardwareType) == 1;
}

namespace {

std::string ModelString(IPellix& server)
{
    BSTR text = nullptr;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(server.GetParameterString(kModelString, &text, &error));
    CComBSTR owned;
    // Attach takes over the string the server allocated, so it is freed when this function ends,
    // also on an exception.
    owned.Attach(text);
    std::string model = owned.ToUtf8();
    // Embedded null characters would stay in the std::string and break up the searches made on it,
    // so they are removed wherever they stand.
    model.erase(std::remove(model.begin(), model.end(), '\0'), model.end());
    return model;
}

bool IsLetterOrBlank(char c)
{
    return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool CKavelin300App::IsHardwareType2()
{
    if (IsAvailable(kHardwareType))
        return GetInt(kHardwareType) == 2;
    // Without the type parameter the model string decides. Searching backwards from position 0
    // tests the prefix alone, so "SW1" matches and "1SW" does not.
    return ModelString(Server()).rfind("SW", 0) == 0;
}

bool CKavelin300App::IsHardwareTypeRestricted()
{
    // The type is read, and no type is restricted.
    if (IsAvailable(kHardwareType))
        GetInt(kHardwareType);
    return false;
}

// Tries three sources in order: the option code, the power board, the model string. An available
// option code is final: a value other than 1, 4 or 5 gives 0 and the other two are not consulted.
int CKavelin300App::GetResolverResolution()
{
    if (IsAvailable(kOptionCode)) {
        switch (GetInt(kOptionCode)) {
        case 1:
            return kResolver14x12;
        case 4:
            return kResolver12x10;
        case 5:
            return kResolver16x14;
        default:
            return 0;
        }
    }
    const int board = GetInt(kPowerBoardId);
    if (board == 304 || board == 305)
        return kResolver14x12;

    // Skips the leading letters and blanks, then everything up to the next letter or blank, and
    // looks for a capital L in the two characters there. For "AB 300XL-10" the rest is "XL-10" and
    // "XL" holds the L. For "AB 300X" the rest is a single character, so the answer is 0.
    const std::string model = ModelString(Server());
    size_t at = 0;
    while (at < model.size() && IsLetterOrBlank(model[at]))
        ++at;
    while (at < model.size() && !IsLetterOrBlank(model[at]))
        ++at;
    const std::string rest = model.substr(at);
    if (rest.size() < 2)
        return 0;
    const std::string taken = rest.substr(0, 2);
    if (taken.find('L') == std::string::npos)
        return 0;
    // The ending is searched in the whole model string, "-10" before "-16". "AB 300XL-10" gives
    // 12x10, and a model with neither gives 14x12.
    if (model.find("-10") != std::string::npos)
        return kResolver12x10;
    if (model.find("-16") != std::string::npos)
        return kResolver16x14;
    return kResolver14x12;
}

void CKavelin300App::SetOrvaneEnabled(bool enabled)
{
    IPellix& server = Server();
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    LONG result = 0;
    Check(server.SetParameterValueInt(kOrvaneEnable, enabled ? 1 : 0, &error));
    // The value is set under kOrvaneEnable but sent under kOrvaneClass. The project is marked as
    // modified after both calls have succeeded; an error leaves the mark untouched.
    Check(server.WriteParameterToDrive(kOrvaneClass, &result));
    m_projectModified = 1;
}

bool CKavelin300App::IsOrvaneEnabled()
{
    return IsAvailable(kOrvaneEnable) && GetInt(kOrvaneEnable) != 0;
}

void CKavelin300App::GetCurrentScaling(double& scaling)
{
    DOUBLE value = 0.0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(Server().GetParameterValueDouble(kCurrentScaling, &value, &error));
    // The caller's variable is assigned after the read has succeeded, so an error leaves it as it
    // was. A stored 40 becomes 20000.
    scaling = kCurrentScalingFactor * value;
}

// Fills the dependent commutation fields in place from the motor type, feedback device, hall
// spacing and index angle state, together with what the drive offers. Fields a branch does not
// name keep their value, so the outcome also depends on what the settings held before.
void CKavelin300App::InitMotorCommutationFields(CommutationSettings& settings)
{
    const int feature = GetInt(kCommutationFeature);
    // The hall-sensor feedback needs the drive's hall block.
    auto hallFeedback = [&](int withBlock, int without) {
        // The first code needs both conditions: no valid index angles and an available hall block.
        // hallFeedback(5, 3) gives 5 then and 3 otherwise.
        return settings.indexAnglesValid == 0 && IsAvailable(kHallSensorBlock) ? withBlock : without;
    };
    auto indexAngles = [&](double angle) {
        settings.indexAngleClockwise = angle;
        settings.indexAngleCounterClockwise = angle;
    };
    // A spacing other than these three texts leaves the hall table as it is.
    auto presetOfSpacing = [&]() {
        if (settings.hallSpacing == "60")
            settings.SetHallTable60();
        else if (settings.hallSpacing == "120")
            settings.SetDefaultHallTable();
        else if (settings.hallSpacing == "Other")
            settings.SetOtherHallTable();
    };
    const bool brushlessOrInduction = settings.motorType == "Brushless" || settings.motorType == "AC Induction";
    if (!brushlessOrInduction) {
        settings.SetOtherHallTable();
        // Keeps bits 0 and 2 of the mode and clears the rest: 7 becomes 5. The brushless cases 2
        // and 3 use 0x4 and so drop bit 0 as well.
        settings.synchronizationMode &= 0x5;
        if (settings.feedbackDevice != 4 || feature < 3) {
            settings.feedbackCode = 5;
            settings.commutationMode = 3;
            // Positive angles are cut to 0, while zero and negative ones stay: 30 becomes 0 and -1
            // remains -1.
            if (settings.indexAngleClockwise > 0)
                settings.indexAngleClockwise = 0;
            if (settings.indexAngleCounterClockwise > 0)
                settings.indexAngleCounterClockwise = 0;
        } else {
            settings.commutationMode = 2;
            indexAngles(0.0);
            settings.feedbackCode = hallFeedback(5, 3);
        }
        return;
    }
    switch (settings.feedbackDevice) {
    case 1:
        settings.SetOtherHallTable();
        settings.commutationMode = 2;
        // With valid index angles the mode is 1 plus whatever bit 2 held, so 6 becomes 5 and 2
        // becomes 1. Without them it is 8 and the earlier mode is lost.
        settings.synchronizationMode = settings.indexAnglesValid != 0 ? 1 + (settings.synchronizationMode & 0x4) : 8;
        // Asks for the hall block alone, unlike hallFeedback, so valid index angles do not change
        // the code here.
        settings.feedbackCode = IsAvailable(kHallSensorBlock) ? 6 : 4;
        break;
    case 2:
        settings.synchronizationMode &= 0x4;
        settings.commutationMode = 1;
        settings.feedbackCode = 0;
        presetOfSpacing();
        if (settings.hallSpacing == "60" || settings.hallSpacing == "120")
            indexAngles(-1.0);
        break;
    case 3:
        settings.synchronizationMode &= 0x4;
        settings.commutationMode = 2;
        presetOfSpacing();
        // The spacings with a fixed table give 19 and "Other" gives 0; any other text keeps the
        // previous code. The index angles are not touched in this case.
        if (settings.hallSpacing == "60" || settings.hallSpacing == "120")
            settings.feedbackCode = 19;
        else if (settings.hallSpacing == "Other")
            settings.feedbackCode = 0;
        break;
    case 4:
        // Sets the same fields as the other motors get with feedback device 4, but without asking
        // for a commutation feature of at least 3.
        settings.SetOtherHallTable();
        settings.synchronizationMode &= 0x5;
        settings.commutationMode = 2;
        indexAngles(0.0);
        settings.feedbackCode = hallFeedback(5, 3);
        break;
    default:
        break;
    }
}

void CKavelin300App::EnumerateComPorts(std::vector<std::string>& ports)
{
    // The caller's list is emptied first, so old entries do not survive and an empty list means no
    // port was offered.
    ports.clear();
    for (const qvx::serial::SerialPortEntry& port : qvx::serial::ListOfferedSerialPorts())
        ports.push_back(port.path);
}

// Does the same with the two folders named by the caller in place of the default ones.
void CKavelin300App::EnumerateComPorts(std::vector<std::string>& ports, const std::string& devDir,
                                       const std::string& sysClassTty)
{
    ports.clear();
    for (const qvx::serial::SerialPortEntry& port : qvx::serial::ListOfferedSerialPorts(devDir, sysClassTty))
        ports.push_back(port.path);
}
