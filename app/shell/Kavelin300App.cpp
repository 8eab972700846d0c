/*
 * Runs the application from start to end and owns the drive server, its error sink, the drive
 * objects and the service objects that the views use. InitInstance builds these in numbered steps,
 * each resting on earlier ones: the COM library before the server, the server before the sink and
 * the unit translation, the folders before the server is told of them. ExitInstance takes them
 * down while what they need still exists. The rest answers questions about the settings key, the
 * private label, the icons and the server pointer, which is null when the server could not be
 * created.
 */
#include "app/shell/Kavelin300App.h"

#include "platform/files/OwnFile.h"
#include "platform/files/UserFolders.h"

#include <unistd.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ChannelEditorRegistration.h"
#include "app/events/ErrorNotificationSink.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/JogCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/commander/PVTCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/resources/ErrorSinkStrings.h"
#include "app/resources/ShellResources.h"
#include "app/shell/AppAutoCommServices.h"
#include "app/shell/AppEditingServices.h"
#include "app/shell/AppMotionPanelServices.h"
#include "app/shell/AppMotionViewServices.h"
#include "app/shell/AppMotorServices.h"

#include "app/shell/AboutDlg.h"
#include "app/shell/AppCommandSourceServices.h"
#include "app/shell/AppWaveformPageServices.h"
#include "app/shell/CommandLineInfo.h"
#include "app/shell/DocTemplateTable.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MotorDataPageDoc.h"
#include "app/shell/OpeningScreen.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/ProjectFiles.h"
#include "app/shell/SplashWindow.h"
#include "app/shell/ViewClassTable.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionInterfaces.h"
#include "platform/registry/RegKey.h"
#include "platform/serial/SerialPortList.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWndEx.h"
#include "platform/ui/Markup.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TimerService.h"

namespace {

// Set by the constructor and cleared by the destructor, so GetApp gives null outside the
// application's lifetime.
CKavelin300App* g_theApp = nullptr;

constexpr const char* kPrivateLabelFile = "UISetup.config";
constexpr const char* kPrivateLabelKey = "Software\\Quivex\\Kavelin\\Settings";
constexpr const char* kSettingsKeyBase = "SOFTWARE\\Quivex\\Kavelin\\";
constexpr const char* kOpeningHint = "Open an existing project file or connect to a drive.";
constexpr const char* kInitializationError = "Initialization Error";
// The display time of the start-up splash.
constexpr UINT kSplashTimeMs = 3000;
constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;

// The running executable.
std::string ExecutablePath()
{
    // Linux keeps a link to the running program here. An error gives an empty path, and the
    // private label is then looked for in the current directory.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

std::string CurrentDirectory()
{
    // The overload with an error code does not throw for a directory that was removed; the result
    // is then empty.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    // Text made of blanks alone has no first character to keep and gives an empty string.
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

QIcon IconFromImage(const QImage& image, int size)
{
    if (image.isNull())
        return {};
    // The size is a box that the image is fitted into: an image of 64 by 32 becomes 16 by 8 for
    // size 16.
    return QIcon(QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Connects a sink to the container's connection point of the interface iid.
HRESULT AdviseSink(IUnknown* container, IUnknown* sink, const IID& iid, DWORD* cookie)
{
    CComQIPtr<IConnectionPointContainer> points(container);
    if (!points)
        return E_NOINTERFACE;
    CComPtr<IConnectionPoint> point;
    const HRESULT hr = points->FindConnectionPoint(iid, &point);
    if (FAILED(hr))
        return hr;
    // The cookie returned here is the only handle to this connection; UnadviseSink needs it to end
    // it.
    return point->Advise(sink, cookie);
}

HRESULT UnadviseSink(IUnknown* container, const IID& iid, DWORD cookie)
{
    CComQIPtr<IConnectionPointContainer> points(container);
    if (!points)
        return E_NOINTERFACE;
    CComPtr<IConnectionPoint> point;
    const HRESULT hr = points->FindConnectionPoint(iid, &point);
    if (FAILED(hr))
        return hr;
    return point->Unadvise(cookie);
}

// Start-up's milestones, appended to the file that QVX_STARTUP_TRACE names
// (the run command's check watches them); nothing without the variable.
void TraceStartup(const std::string& line)
{
    const char* path = std::getenv("QVX_STARTUP_TRACE");
    if (!path || !*path)
        return;
    // Appended to a regular file of the user's only, in the folder one walk
    // of the path reached.
    const int fd = qvx::files::OpenOwnFile(path, qvx::files::OwnFileMode::CreateAppend);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // The result is dropped, so a trace that cannot be written does not hold up start-up.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// The system's text for a server that could not be created and, when it is
// not registered, what is missing and how to register it.
// The code's text, with the reason the registry or the server left (which
// folder was refused and why, say).
std::string ServerCreationFailure(HRESULT hr, IErrorInfo* info)
{
    std::string text = qvx::com::HResultMessage(hr);
    // The description is added only when it says more than the code's own text, which would
    // otherwise appear twice.
    if (const std::string detail = _com_error(hr, info).Description(); detail != text)
        text += ":\n" + detail;
    // The advice to register the server fits just these two codes; with any other, the server may
    // well be registered and have failed later.
    if (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG) {
        text += "\n\nThe drive-access server (" + std::string(PROGID_Pellix300.narrow) +
                ") is not registered. Register _QVX_Pellix300.so with qvxregsvr, or start the program with "
                "scripts/run. The program runs on without a drive.";
    }
    return text;
}

}  // namespace

CKavelin300App* GetApp()
{
    return g_theApp;
}

void GetPellix(CComPtr<IPellix>& pellix)
{
    if (CKavelin300App* app = GetApp()) {
        // Without an application the caller's pointer is released, so it does not go on holding an
        // earlier server.
        app->GetPellix(pellix);
    } else {
        pellix.Release();
    }
}

BEGIN_MESSAGE_MAP(CKavelin300App, CWinApp)
ON_COMMAND(57664, &CKavelin300App::OnAppAbout)
ON_COMMAND(32805, &CKavelin300App::ShowAboutDrive)
ON_COMMAND(57606, &CKavelin300App::OnFilePrintSetup)
ON_COMMAND(57601, &CKavelin300App::OnFileOpen)
ON_COMMAND_RANGE(57616, 57624, &CKavelin300App::OpenRecentProject)
ON_UPDATE_COMMAND_UI(57616, &CKavelin300App::OnUpdateRecentProjects)
END_MESSAGE_MAP()

CKavelin300App::CKavelin300App() : CWinApp("Kavelin")
{
    g_theApp = this;
    m_programFile = ExecutablePath();
    m_programFolder = kv_shell::projects::FolderOf(m_programFile);
    // These maps last as long as the application object. ExitInstance destroys them and the
    // destructor calls the same functions again, so they must bear being called twice.
    kv_drive::CreateMotionProgramSourceMap();
    kv_drive::CreateStorageAreaMaps();
    // An earlier application's exit switched move notifications off.
    kv_ii::EnableMoveNotifications();
    // Every transfer manager makes its transfers from these factories.
    qvx_drive::RegisterTransferFactories();
    m_viewRequirements[131] = ViewRequirement{"Digital Oscilloscope", 0};
}

CKavelin300App::~CKavelin300App()
{
    // An application that did not shut down still leaves nothing behind.
    if (m_startedUp)
        ExitInstance();
    kv_drive::DestroyMotionProgramSourceMap();
    kv_drive::DestroyStorageAreaMaps();
    // Clears the pointer only if it still names this object, since a later application may have
    // taken it over.
    if (g_theApp == this)
        g_theApp = nullptr;
}

// ---------------------------------------------------------------- start-up

BOOL CKavelin300App::InitInstance()
{
    // Set before the first step, so that the destructor also cleans up after a start that failed
    // halfway.
    m_startedUp = true;
    TraceStartup("pid " + std::to_string(::getpid()));

    // 1. The profile under Software\Quivex\Kavelin with nine recent projects.
    SetRegistryKey("Quivex");
    // Nine matches the ids 57616 to 57624 in the message map; a longer list would have entries
    // without a command.
    LoadStdProfileSettings(9);
    // The connect dialog's channel editors, one per interface, for the whole run.
    RegisterChannelEditors([](std::vector<std::string>& ports) { EnumerateComPorts(ports); },
                           [] { return IsEngineeringMode() != 0; });

    // 2. The private label.
    ReadPrivateLabelConfig();
    // Made known to the whole process before the splash, which a private label leaves out.
    SetPrivateLabel(m_privateLabel);

    // 3. The splash.
    if (!m_privateLabel)
        CSplashWindow::ShowSplash(nullptr, kSplashTimeMs);

    // 4. The document templates.
    AddDocTemplates();

    // 5. The COM library.
    if (FAILED(::CoInitialize(nullptr))) {
        AfxMessageBox("Could not initialize AfxOleInit.", MB_OK);
        return FALSE;
    }
    // Remembered so that CoUninitialize is called only to match a CoInitialize that succeeded.
    m_comInitialized = true;

    // 6. and 7. The server and its error sink.
    if (CreateServer())
        ConnectErrorSink();
    TraceStartup(m_pPellix ? "server created" : "server not created");

    // 8. Drive objects may be made from here on, but only around a server.
    m_serverReady = m_pPellix ? 1 : 0;
    // Each service object is owned here and reached by the views through a process-wide pointer.
    // They get a reference to this application, so ExitInstance withdraws the pointers before it
    // frees the objects.
    m_editingServices = std::make_unique<CAppEditingServices>(*this);
    SetEditingServices(m_editingServices.get());
    m_motorServices = std::make_unique<CAppMotorServices>(*this);
    SetMotorServices(m_motorServices.get());

    m_waveformPageServices = std::make_unique<CAppWaveformPageServices>(*this);
    SetWaveformPageServices(m_waveformPageServices.get());
    m_commandSourceServices = std::make_unique<CAppCommandSourceServices>(*this);
    SetCommandSourceServices(m_commandSourceServices.get());
    m_motionPanelServices = std::make_unique<CAppMotionPanelServices>(*this);
    SetMotionPanelServices(m_motionPanelServices.get());
    m_motionViewServices = std::make_unique<CAppMotionViewServices>(*this);
    SetMotionViewServices(m_motionViewServices.get());
    m_autoCommServices = std::make_unique<CAppAutoCommServices>(*this);
    SetAutoCommServices(m_autoCommServices.get());

    // 9. The unit translation needs the server; windows find it from here on.
    SetUserUnitsTranslation(&m_userUnitsTranslation);
    // The translation is published either way, but it is initialized only around a server. Without
    // one the windows still find the object.
    if (m_pPellix)
        m_userUnitsTranslation.Initialize();

    // 13. The main frame.
    CMainFrame* frame = NewMainFrame();
    if (!frame)
        return FALSE;
    // A frame that fails to load deletes itself.
    if (!frame->LoadFrame(CMainFrame::kResourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        return FALSE;
    // Stored only after loading succeeded; a frame that deleted itself would otherwise leave a
    // dangling pointer for ExitInstance.
    m_pMainWnd = frame;

    // 14. A private label names the window.
    if (m_privateLabel)
        frame->SetWindowText(m_productName);

    // 15. The command line.
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(m_arguments);
    // A request for a new document is turned into no request, so a plain start opens no empty
    // document.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    // A project that cannot be opened ends the start here; InitInstance answers FALSE and the
    // opening screen is not reached.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    // 16. The data and project folders.
    ReadFolders();

    // 17. Started by another program: nothing is shown and the program ends.
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        // The start still counts as successful. Run looks at this flag and leaves through
        // ExitInstance instead of entering the message loop.
        m_endAfterStartup = true;
        return TRUE;
    }

    // 18. The start directory and the hidden engineering mode.
    m_startDirectory = CurrentDirectory();
    const std::string commandLine = CCommandLineInfo::JoinArguments(m_arguments);
    // The switch is looked for in the joined command line with its exact case, apart from the
    // parsing above.
    m_engineeringMode = commandLine.find("/Vortiquam") != std::string::npos ? 1 : 0;
    SetEngineeringMode(static_cast<BYTE>(m_engineeringMode));

    // 19. The server's drive data folder.
    if (m_pPellix) {
        // This must follow ReadFolders, which sets the data folder. A refusal is reported and the
        // start goes on.
        CComBSTR folder{std::string_view(m_dataFolder)};
        const HRESULT hr = m_pPellix->SetDriveDatabasePath(folder);
        if (FAILED(hr))
            ReportServerFailure("SetDriveDatabasePath", hr);
    }

    // 20. A project from the command line: just the frame.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen || cmdInfo.m_nShellCommand == CCommandLineInfo::FileDDE) {
        // With a project given, the default project path, the hint and the opening screen are all
        // skipped.
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        return TRUE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    if (m_pPellix) {
        const std::string projectFolder = m_dataFolder + "/My Projects";
        CComBSTR projects{std::string_view(projectFolder)};
        const HRESULT hr = m_pPellix->SetDefaultProjectPath(projects);
        if (FAILED(hr))
            ReportServerFailure("SetDefaultProjectPath", hr);
    }
    // The hint and the hiding of the splash come before the modal opening screen, so the splash
    // does not cover it and the hint can be read beside it.
    SetCaptionBarText(kOpeningHint);
    CSplashWindow::HideSplash();

    std::string ports = "serial ports:";
    for (const qvx::serial::SerialPortEntry& port : qvx::serial::ListOfferedSerialPorts())
        ports += " " + port.path;
    TraceStartup(ports);
    TraceStartup("opening screen");
    OpeningScreen opening;
    const INT_PTR answer = opening.DoModal();
    // Repaints what the closed opening screen covered before a dialog or a connection attempt
    // follows.
    if (m_pMainWnd) {
        m_pMainWnd->Invalidate(TRUE);
        m_pMainWnd->UpdateWindow();
    }
    if (answer == IDOK) {
        if (opening.GetChoice() == OpeningScreen::OpenProject) {
            ShowOpenProjectDialog();
        } else if (opening.GetChoice() == OpeningScreen::ConnectDrive && m_pMainWnd) {
            // Posted rather than called, so the connect command runs from the message loop after
            // InitInstance has returned.
            m_pMainWnd->PostMessage(WM_COMMAND, CMainFrame::kConnectCommand, 0);
        }
    }
    return TRUE;
}

int CKavelin300App::Run()
{
    // The base class is not entered, so no message loop starts. ExitInstance clears m_startedUp,
    // and the destructor then does not repeat the clean-up.
    if (m_endAfterStartup)
        return ExitInstance();
    return CWinApp::Run();
}

CMainFrame* CKavelin300App::NewMainFrame()
{
    return new CMainFrame;
}

CMainFrame* CKavelin300App::GetMainFrame() const
{
    // Null without a main window and also for a window of another class, so callers must test the
    // result.
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

void CKavelin300App::AddDocTemplates()
{
    // The order of the ids matters: ProcessShellCommand opens a project from the command line with
    // the first template added here.
    for (const UINT viewId : kv_shell::DocTemplateViewIds()) {
        const CRuntimeClass* document =
            viewId == kv_shell::kMotorDataViewId ? RUNTIME_CLASS(CMotorDataPageDoc) : RUNTIME_CLASS(CKavelin300Doc);
        AddDocTemplate(
            new CMultiDocTemplate(viewId, document, RUNTIME_CLASS(CMDIChildFrame), kv_shell::ViewClassFor(viewId)));
    }
}

bool CKavelin300App::CreateServer()
{
    CComPtr<IPellix> pellix;
    const HRESULT hr = pellix.CoCreateInstance(PROGID_Pellix300.wide, nullptr, CLSCTX_ALL);
    if (FAILED(hr)) {
        CComPtr<IErrorInfo> info;
        // Fetched directly after the failed call, because the thread keeps one error object and a
        // later COM call could replace it.
        GetErrorInfo(0, &info);
        GetMessageBoxService().Show(nullptr, ServerCreationFailure(hr, info), kInitializationError, MB_OK);
        return false;
    }
    // Detach hands the reference over to the plain pointer. ExitInstance gives it back with its
    // one Release.
    m_pPellix = pellix.Detach();
    return true;
}

void CKavelin300App::ConnectErrorSink()
{
    CErrorNotificationSink* sink = nullptr;
    HRESULT hr = CErrorNotificationSink::Create(this, &sink);
    if (FAILED(hr)) {
        GetMessageBoxService().Show(nullptr, qvx::com::HResultMessage(hr), kInitializationError, MB_OK);
        return;
    }
    // The sink is kept even when connecting fails below. A cookie of 0 then marks it as
    // unconnected, and DisconnectErrorSink skips the Unadvise but still closes and releases it.
    m_pErrorSink = sink;
    m_adviseCookie = 0;
    hr = AdviseSink(m_pPellix, static_cast<IDispatch*>(m_pErrorSink), DIID__IPellixErrorEvents, &m_adviseCookie);
    if (FAILED(hr)) {
        m_adviseCookie = 0;
        GetMessageBoxService().Show(nullptr, qvx::com::HResultMessage(hr), kInitializationError, MB_OK);
    }
}

void CKavelin300App::DisconnectErrorSink()
{
    if (!m_pErrorSink)
        return;
    // Needs the server, so this method has to run before ExitInstance releases m_pPellix.
    if (m_pPellix && m_adviseCookie != 0)
        UnadviseSink(m_pPellix, DIID__IPellixErrorEvents, m_adviseCookie);
    m_adviseCookie = 0;
    // Closed while this reference still keeps the object alive, whatever other references the
    // server may hold.
    m_pErrorSink->Close();
    static_cast<IDispatch*>(m_pErrorSink)->Release();
    m_pErrorSink = nullptr;
}

bool CKavelin300App::ProcessShellCommand(const CCommandLineInfo& cmdInfo)
{
    switch (cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileOpen: {
        // The first template takes a file whose type no template names.
        const std::vector<CDocTemplate*> templates = GetDocTemplates();
        // The front element exists only if AddDocTemplates has run and added at least one
        // template.
        if (templates.empty())
            return false;
        if (!templates.front()->OpenDocumentFile(cmdInfo.m_strFileName.c_str()))
            return false;
        // The project stays open in the server; its view window goes.
        CloseAllDocuments(FALSE);
        return true;
    }
    default:
        return true;
    }
}

void CKavelin300App::ReadFolders()
{
    m_dataFolder.clear();
    CRegKey settings;
    const bool haveKey = settings.Open(HKEY_LOCAL_MACHINE, BuildSettingsKey().c_str(), KEY_READ) == ERROR_SUCCESS;
    std::string value;
    bool read = false;
    if (haveKey) {
        // "CommonPath" comes first and "PublicPath" is tried when the first cannot be read. A
        // "CommonPath" that is present but empty does not lead to the second; the documents folder
        // is used then.
        read = settings.QueryStringValue("CommonPath", value) == ERROR_SUCCESS;
        if (!read)
            read = settings.QueryStringValue("PublicPath", value) == ERROR_SUCCESS;
    }
    if (read && !value.empty()) {
        // The last part of the registered path is cut off: "/srv/kit/common" gives "/srv/kit". A
        // value without a slash is taken whole.
        const size_t slash = value.rfind('/');
        m_dataFolder = slash == std::string::npos ? value : value.substr(0, slash);
    }
    // Without a registered data folder: the user's documents folder, never the
    // folder the program happened to be started from.
    if (!read || value.empty())
        m_dataFolder = qvx::files::DocumentsFolder();

    std::string last;
    // A remembered project folder wins over the default under the data folder. This value is read
    // from the same key, so it is not tried when the key could not be opened.
    if (haveKey && settings.QueryStringValue("LastProjectPath", last) == ERROR_SUCCESS && !last.empty()) {
        m_projectFolder = last;
    } else {
        m_projectFolder = m_dataFolder + "/My Projects";
    }
}

void CKavelin300App::ReportServerFailure(const char* operation, HRESULT hr)
{
    AfxMessageBox(std::string(operation) + ": " + qvx::com::HResultMessage(hr), MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------- shut-down

int CKavelin300App::ExitInstance()
{
    // A second call, or one without a start, goes straight to the base class, so the steps below
    // run once for each start.
    if (!m_startedUp)
        return CWinApp::ExitInstance();
    // Cleared before the clean-up begins, so a call that arrives during it, or the destructor
    // afterwards, does not start it again.
    m_startedUp = false;
    // A splash still up goes with the program (without the repaint of the
    // main window, which would run queued events before the sink is closed).
    if (CSplashWindow* splash = CSplashWindow::Current())
        splash->DestroyWindow();

    // What the Motion Panel runs is halted while its commanders and the link
    // are still there.
    if (CMainFrame* frame = GetMainFrame())
        if (CMotionPanel* panel = frame->GetMotionPanel())
            panel->HaltAll();

    // The views close first: closing one reverts its edits through the
    // transfer manager and the drive objects released below.
    if (m_pMainWnd)
        CloseAllDocuments(TRUE);

    // The editors ask the application no more questions.
    if (GetEditingServices() == m_editingServices.get())
        SetEditingServices(nullptr);
    // Freed after the process-wide pointer has let go of it. The comparison leaves a service that
    // someone else has put in place untouched. The other services below follow the same pattern.
    m_editingServices.reset();
    if (GetMotorServices() == m_motorServices.get())
        SetMotorServices(nullptr);
    m_motorServices.reset();

    if (GetWaveformPageServices() == m_waveformPageServices.get())
        SetWaveformPageServices(nullptr);
    m_waveformPageServices.reset();
    if (GetCommandSourceServices() == m_commandSourceServices.get())
        SetCommandSourceServices(nullptr);
    m_commandSourceServices.reset();
    if (GetMotionPanelServices() == m_motionPanelServices.get())
        SetMotionPanelServices(nullptr);
    m_motionPanelServices.reset();
    if (GetMotionViewServices() == m_motionViewServices.get())
        SetMotionViewServices(nullptr);
    m_motionViewServices.reset();
    if (GetAutoCommServices() == m_autoCommServices.get())
        SetAutoCommServices(nullptr);
    m_autoCommServices.reset();

    // 1. The drive objects.
    ReleaseDriveObjects();

    // 2. The process-wide maps and lists.
    kv_drive::DestroyMotionProgramSourceMap();
    kv_drive::DestroyStorageAreaMaps();
    // ReleaseDriveObjects has already dealt with the current adapter; these calls name none and
    // end the process-wide lists.
    kv_drive::ReleaseTransferManager(nullptr);
    qvx_drive::ReleaseDriveModels(nullptr);
    qvx_drive::RemoveMotionCache(nullptr);
    kv_ii::ClearMoveSources();
    DriveDataUserList::DestroyInstance();

    // 3. The sink.
    m_serverReady = 0;
    // Done while the server pointer is still valid, since ending the connection asks the server
    // for its connection point.
    DisconnectErrorSink();

    // 4. The server: its session and threads end with the last reference.
    if (m_pPellix) {
        m_pPellix->Release();
        // Null from here on, so both forms of GetPellix answer that there is no server while the
        // windows are being destroyed.
        m_pPellix = nullptr;
    }

    // The windows go before the COM library ends.
    if (m_pMainWnd) {
        // The window may already have lost its widget, for instance when the user closed it; then
        // just the pointer is cleared.
        if (m_pMainWnd->GetWidget())
            m_pMainWnd->DestroyWindow();
        m_pMainWnd = nullptr;
    }

    // 5. The COM library ends; the process-wide flags are cleared.
    if (m_comInitialized) {
        ::CoUninitialize();
        m_comInitialized = false;
    }
    SetEngineeringMode(0);
    SetPrivateLabel(0);
    return CWinApp::ExitInstance();
}

void CKavelin300App::ReleaseDriveObjects()
{
    // 1. The commanders, each with its own clean-up.
    delete m_pHomeCommander;
    // Each pointer is nulled once its object is gone, so HasDriveObjects answers correctly and a
    // second call deletes nothing twice. Deleting a null pointer does nothing, so a partial set is
    // fine.
    m_pHomeCommander = nullptr;
    delete m_pJogCommander;
    m_pJogCommander = nullptr;
    delete m_pMotionEngineCommander;
    m_pMotionEngineCommander = nullptr;
    delete m_pPhaseDetectCommander;
    m_pPhaseDetectCommander = nullptr;
    delete m_pPVTCommander;
    m_pPVTCommander = nullptr;

    // The steps below all look things up by the adapter, so there is nothing for them to release
    // without one.
    if (!m_pDriveAdapter)
        return;
    // The calls below take the adapter as this interface and use it to find what belongs to it. It
    // must therefore outlive them and is deleted last.
    qvx_drive::IDataRequester* adapter = m_pDriveAdapter;
    // 2. The motion program: the cache leaves the storage-area image first.
    if (qvx_sam::StorageAreaImage* image = kv_drive::FindStorageAreaImage(adapter))
        image->RemoveConsumer(qvx_drive::GetMotionCache(adapter));
    kv_drive::ReleaseMotionProgramSource(adapter);
    qvx_drive::RemoveMotionCache(adapter);
    // 3. The storage areas.
    kv_drive::ReleaseStorageAreaLoader(adapter);
    kv_drive::ReleaseStorageAreaImage(adapter);
    // 4. The transfer manager, the models and the adapter.
    kv_drive::ReleaseTransferManager(adapter);
    qvx_drive::ReleaseDriveModels(adapter);
    delete m_pDriveAdapter;
    m_pDriveAdapter = nullptr;
    // Not deleted here, because the call that released the transfer manager above has already seen
    // to it.
    m_pTransferManager = nullptr;
}

bool CKavelin300App::HasDriveObjects() const
{
    // One remaining object is enough for true, so a set that was only partly made also counts.
    return m_pDriveAdapter || m_pTransferManager || m_pPVTCommander || m_pMotionEngineCommander || m_pJogCommander ||
           m_pHomeCommander || m_pPhaseDetectCommander;
}

std::string CKavelin300App::BuildSettingsKey()
{
    return BuildSettingsKey(AfxLoadString(kv_resources::IDS_VERSION));
}

std::string CKavelin300App::BuildSettingsKey(const std::string& versionText)
{
    std::string version = versionText;
    std::replace(version.begin(), version.end(), ',', '.');
    size_t dot = version.rfind('.');
    if (dot != std::string::npos)
        version.erase(dot);
    // Searched again, because the first cut moved the end of the text. A version without another
    // dot is left as it is.
    dot = version.rfind('.');
    if (dot != std::string::npos && std::atoi(version.c_str() + dot + 1) == 0)
        version.erase(dot);
    return kSettingsKeyBase + version;
}

// ---------------------------------------------------------------- private label

void CKavelin300App::ReadPrivateLabelConfig()
{
    m_privateLabel = 0;
    // The file is looked for beside the program, or in the current directory if the program's
    // folder is not known.
    const std::string path = (m_programFolder.empty() ? CurrentDirectory() : m_programFolder) + "/" + kPrivateLabelFile;
    std::ifstream file(path, std::ios::binary);
    if (file) {
        // The mere presence of the file switches the label on; only the exact text "False"
        // switches it off again further down.
        m_privateLabel = 1;
        std::ostringstream content;
        content << file.rdbuf();
        CMarkup xml;
        xml.SetDoc(content.str());
        // Steps to the root element and then inside it, so that the named searches below run among
        // its children.
        xml.FindElem();
        xml.IntoElem();
        if (xml.FindElem("PrivateLabel") && xml.FindChildElem("Use_Private_Label") && xml.GetChildData() == "False")
            m_privateLabel = 0;
        // With several such elements the last one counts, and a name missing from it becomes empty
        // even if an earlier element had it.
        while (xml.FindElem("PrivateLabel_Text")) {
            m_companyName = xml.FindChildElem("Company_Name") ? xml.GetChildData() : std::string();
            m_abbreviation = xml.FindChildElem("Abbrv_Name") ? xml.GetChildData() : std::string();
            m_productName = xml.FindChildElem("Product_Name") ? xml.GetChildData() : std::string();
        }
        m_iconPath =
            xml.FindElem("PrivateLabel_Icon") && xml.FindChildElem("Main_Icon") ? xml.GetChildData() : std::string();
        // The file settles the matter, also when it says "False"; the registry is read just when
        // there is no file.
        return;
    }
    CRegKey key;
    std::string name;
    // The company name is required here: without the key or this value the label stays off and the
    // names are not changed.
    if (key.Open(HKEY_LOCAL_MACHINE, kPrivateLabelKey, KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue("Name", name) != ERROR_SUCCESS) {
        return;
    }
    m_companyName = name;
    if (key.QueryStringValue("Abbrev", m_abbreviation) != ERROR_SUCCESS)
        m_abbreviation.clear();
    if (key.QueryStringValue("Product Name", m_productName) != ERROR_SUCCESS)
        m_productName.clear();
    key.Close();
    // Set last, once the name has been read. A missing abbreviation or product name is left empty
    // and does not prevent the label.
    m_privateLabel = 1;
}

std::string CKavelin300App::GetCompanyName() const
{
    // Under a private label a name that was not given is returned empty, not replaced by the
    // standard one. The two getters below work the same way.
    return m_privateLabel ? m_companyName : "Quivex";
}

std::string CKavelin300App::GetProductName() const
{
    return m_privateLabel ? m_productName : "Kavelin";
}

std::string CKavelin300App::GetAbbreviation() const
{
    return m_privateLabel ? m_abbreviation : "QVX";
}

QIcon CKavelin300App::GetLargeIcon() const
{
    if (m_privateLabel)
        return m_largeIcon;
    return IconFromImage(CResourceTable::Instance().FindImage(kv_resources::IDR_MAINFRAME), kSmallIconSize);
}

QIcon CKavelin300App::GetSmallIcon() const
{
    // Under a private label this is an empty icon until ApplyPrivateLabelIcon has loaded the
    // image.
    if (m_privateLabel)
        return m_smallIcon;
    return IconFromImage(CResourceTable::Instance().FindImage(kv_resources::IDR_MAINFRAME), kSmallIconSize);
}

void CKavelin300App::ApplyPrivateLabelIcon(CWnd* pMainWnd)
{
    if (!m_privateLabel || m_iconPath.empty())
        return;
    const QImage image(QString::fromStdString(m_iconPath));
    // An image that is missing or cannot be read leaves the icons and the window as they were.
    if (image.isNull())
        return;
    m_largeIcon = IconFromImage(image, kLargeIconSize);
    m_smallIcon = IconFromImage(image, kSmallIconSize);
    // The window passed in takes precedence, so a frame can be given its icon before m_pMainWnd is
    // set.
    CWnd* frame = pMainWnd ? pMainWnd : m_pMainWnd;
    if (QWidget* widget = frame ? frame->GetWidget() : nullptr) {
        // Both sizes go into one icon, so that the desktop can pick the one that fits a title bar
        // or a task list.
        QIcon both;
        for (const QIcon* icon : {&m_smallIcon, &m_largeIcon}) {
            for (const QSize& size : icon->availableSizes())
                both.addPixmap(icon->pixmap(size));
        }
        widget->window()->setWindowIcon(both);
        widget->window()->update();
    }
}

void CKavelin300App::SetMainTitle(const std::string& text)
{
    // " Axis 1 " gives "Axis 1 - " followed by the names, while blank text gives the names alone,
    // without a dash.
    std::string title = Trim(text);
    if (!title.empty())
        title += " - ";
    if (m_privateLabel) {
        // A private label's names are joined by a blank and carry no marks.
        title += m_companyName + " " + m_productName;
    } else {
        // The registered and trade mark signs of Windows-1252.
        title += GetCompanyName() + "\xAE " + GetProductName() + "\x99";
    }
    if (m_pMainWnd)
        m_pMainWnd->SetWindowText(title);
}

int CKavelin300App::DoMessageBox(const std::string& text, UINT nType, UINT)
{
    // Boxes shown this way carry the product name as title, so a private label changes them too.
    // The third argument is not used.
    return GetMessageBoxService().Show(m_pMainWnd, text, GetProductName(), nType);
}

void CKavelin300App::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd);
    about.DoModal();
}

// ---------------------------------------------------------------- services

void CKavelin300App::GetPellix(CComPtr<IPellix>& pellix) const
{
    // The smart pointer adds its own reference and drops the one it held before; it becomes null
    // if there is no server.
    pellix = m_pPellix;
}

IPellix* CKavelin300App::GetPellix()
{
    // This form returns a plain pointer with a reference added for the caller, who must release
    // it. Null is returned unchanged.
    if (m_pPellix)
        m_pPellix->AddRef();
    return m_pPellix;
}

void CKavelin300App::SetCaptionBarText(const std::string& text)
{
    // Does nothing before the frame exists or while it has no caption bar, so it can be called at
    // any stage of the start.
    CMainFrame* frame = GetMainFrame();
    if (CCaptionBar* bar = frame ? frame->GetCaptionBar() : nullptr) {
        bar->SetText(text);
        bar->RedrawWindow();
    }
}

HWND CKavelin300App::GetMainFrameWindow()
{
    // Null until InitInstance has stored the frame, and again after ExitInstance has destroyed it.
    return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
}
