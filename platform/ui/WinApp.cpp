/*
 * Runs the application's event loop and idle passes, and joins the document templates, profile and
 * recent-file list to one application object. A filter on the Qt application counts events; when
 * the loop is about to wait and the count has grown, it calls OnIdle, which updates the bars.
 * Profile calls all go through a CAppProfile built from the registry key and application name, and
 * the recent-file list and frame layout are stored through those same calls. The last application
 * object constructed is the one AfxGetApp returns.
 */
#include "platform/ui/WinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/ui/AppName.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

namespace {

CWinApp* g_app = nullptr;

// Runs the application's idle pass when the event loop is about to wait and
// some event came since the last pass, at most every kIdleGapMs: a wait that
// comes sooner is served by a timer, so the last change before a quiet spell
// is always shown, and a quiet program does no passes at all.
class IdleDriver : public QObject {
public:
    static constexpr int kIdleGapMs = 50;

    explicit IdleDriver(CWinApp& app) : m_app(app)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Run(); });
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnAboutToBlock(); });
        }
    }

    bool eventFilter(QObject* watched, QEvent*) override
    {
        // The timer's own events are not activity, so a delayed pass gives no cause for a further
        // one.
        if (watched != &m_timer)
            ++m_events;
        return false;
    }

private:
    void OnAboutToBlock()
    {
        // Equal counts mean nothing has happened since the last pass, so a quiet program just
        // waits.
        if (m_events == m_eventsAtPass)
            return;
        if (!m_last.isValid() || m_last.elapsed() >= kIdleGapMs) {
            Run();
        } else if (!m_timer.isActive()) {
            // With a pass at 0 ms and a wait at 20 ms, the timer gets the remaining 30 ms. Further
            // waits in that time find it active and leave it alone.
            m_timer.start(static_cast<int>(kIdleGapMs - m_last.elapsed()));
        }
    }
    void Run()
    {
        m_last.start();
        // Taken before OnIdle runs, so an event that arrives during the pass counts as new and
        // earns another.
        m_eventsAtPass = m_events;
        SafeCall("idle", [&] { m_app.OnIdle(0); });
    }

    CWinApp& m_app;
    QElapsedTimer m_last;
    QTimer m_timer;
    // Starts one ahead of m_eventsAtPass, so the first wait gets a pass.
    unsigned long long m_events = 1;
    unsigned long long m_eventsAtPass = 0;
};

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// A null name leaves the application name as it was. The idle driver needs a Qt application; if
// none exists yet, Run makes the driver later.
CWinApp::CWinApp(const char* lpszAppName)
{
    if (lpszAppName)
        AfxSetAppName(lpszAppName);
    g_app = this;
    if (QCoreApplication::instance())
        m_idle = std::make_unique<IdleDriver>(*this);
}

// Clears the global pointer only if it is still this object, so a later one keeps its place.
CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

// Without a main window the loop is not entered, but ExitInstance still runs. Its nonzero result
// wins: loop 3 and ExitInstance 0 give 3, loop 3 and ExitInstance 5 give 5.
int CWinApp::Run()
{
    if (!m_idle && QCoreApplication::instance())
        m_idle = std::make_unique<IdleDriver>(*this);
    const int code = m_pMainWnd ? QApplication::exec() : 0;
    const int exitCode = ExitInstance();
    return exitCode != 0 ? exitCode : code;
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

BOOL CWinApp::OnIdle(LONG)
{
    // An update rule can lead back here, for instance through a nested event loop; the inner call
    // does nothing.
    if (m_inIdle)
        return FALSE;
    m_inIdle = true;
    CToolBar::IdleUpdateAll();
    CStatusBar::IdleUpdateAll();
    m_inIdle = false;
    return FALSE;
}

int CWinApp::DoMessageBox(const std::string& text, UINT nType, UINT)
{
    return GetMessageBoxService().Show(nullptr, text, AfxGetAppName(), nType);
}

// The template must come from new and be added once, since a unique_ptr will delete it. Null is
// ignored.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

// The pointers are borrowed, in the order of adding; the application keeps ownership.
std::vector<CDocTemplate*> CWinApp::GetDocTemplates() const
{
    std::vector<CDocTemplate*> out;
    for (const auto& t : m_templates)
        out.push_back(t.get());
    return out;
}

CDocTemplate* CWinApp::FindDocTemplate(UINT nIDResource) const
{
    for (const auto& t : m_templates) {
        if (t->GetResourceID() == nIDResource)
            return t.get();
    }
    return nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

// Stops at the first template that refuses; the later ones are not asked.
BOOL CWinApp::SaveAllModified()
{
    for (const auto& t : m_templates) {
        if (!t->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

// Built afresh on each call, so a new registry key or name applies from the next access.
CAppProfile CWinApp::GetProfile() const
{
    return CAppProfile(m_registryKey, AfxGetAppName().empty() ? std::string("Application") : AfxGetAppName());
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int nDefault) const
{
    return GetProfile().GetProfileInt(section, entry, nDefault);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int nValue)
{
    return GetProfile().WriteProfileInt(section, entry, nValue);
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* lpszDefault) const
{
    return GetProfile().GetProfileString(section, entry, lpszDefault);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    return GetProfile().WriteProfileString(section, entry, value);
}

BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const
{
    return GetProfile().GetProfileBinary(section, entry, data);
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT nBytes)
{
    return GetProfile().WriteProfileBinary(section, entry, data, nBytes);
}

// Replaces any earlier list. Until this is called, adding and saving recent files do nothing.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(0xE110, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList(
        [this](const std::string& s, const std::string& e) { return GetProfileString(s.c_str(), e.c_str()); });
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(path);
    SaveStdProfileSettings();
}

void CWinApp::SaveStdProfileSettings()
{
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->WriteList([this](const std::string& s, const std::string& e, const std::string& v) {
        // An empty value is passed as null, which deletes the entry instead of storing an empty
        // string.
        WriteProfileString(s.c_str(), e.c_str(), v.empty() ? nullptr : v.c_str());
    });
}

BOOL CWinApp::SaveState(CMDIFrameWndEx* pFrame, const char* section)
{
    if (!pFrame)
        return FALSE;
    const std::vector<BYTE> state = pFrame->SaveFrameState();
    return WriteProfileBinary(section, "FrameState", state.data(), static_cast<UINT>(state.size()));
}

BOOL CWinApp::LoadState(CMDIFrameWndEx* pFrame, const char* section)
{
    std::vector<BYTE> state;
    if (!pFrame || !GetProfileBinary(section, "FrameState", state))
        return FALSE;
    return pFrame->LoadFrameState(state);
}
