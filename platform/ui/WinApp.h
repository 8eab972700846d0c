#pragma once
// The application object: the end of every command route, the owner of the
// document templates, the main window, the recent-file list and the
// application profile (CAppProfile).
// When the event loop has nothing to do (at most every 50 ms), OnIdle runs the
// update rules of every toolbar and status bar.
//
// One application object exists at a time (AfxGetApp).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AppProfile.h"
#include "platform/ui/CmdUI.h"

class CDocTemplate;
class CMDIFrameWndEx;
class CRecentFileList;
class CWnd;
class QObject;

// File > Exit.
constexpr UINT ID_APP_EXIT = 0xE141;  // 57665

class CWinApp : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The event loop until the main window goes.
    virtual int Run();
    // The update rules of the bars; TRUE would ask for more idle time.
    virtual BOOL OnIdle(LONG lCount);
    // Every AfxMessageBox comes here while the application object exists. The
    // default shows the box through the message box service with the program's
    // name (AfxGetAppName) as caption; a program overrides it to caption its
    // boxes otherwise without moving its profile.
    virtual int DoMessageBox(const std::string& text, UINT nType, UINT nIDPrompt);

    void AddDocTemplate(CDocTemplate* pTemplate);  // the application owns it
    std::vector<CDocTemplate*> GetDocTemplates() const;
    CDocTemplate* FindDocTemplate(UINT nIDResource) const;
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    // The profile lives under Software\<key>\<application name>.
    void SetRegistryKey(const std::string& key) { m_registryKey = key; }
    const std::string& GetRegistryKey() const { return m_registryKey; }
    CAppProfile GetProfile() const;
    UINT GetProfileInt(const char* section, const char* entry, int nDefault) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int nValue);
    std::string GetProfileString(const char* section, const char* entry, const char* lpszDefault = nullptr) const;
    // A null value deletes the entry, a null entry the section.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT nBytes);

    // The recent-file list of nMaxMRU entries, read from the profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    virtual void AddToRecentFileList(const std::string& path);
    void SaveStdProfileSettings();

    // ID_APP_EXIT: the main window is closed as if its close box were used, so
    // everything its close handling asks or does (unsaved changes, the drive
    // connection) happens on the way out; the window may refuse to close.
    void OnAppExit();

    // The frame's docking and bar layout in the profile (section, "FrameState").
    BOOL SaveState(CMDIFrameWndEx* pFrame, const char* section = "Workspace");
    BOOL LoadState(CMDIFrameWndEx* pFrame, const char* section = "Workspace");

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::string m_registryKey;
    bool m_inIdle = false;
    std::unique_ptr<QObject> m_idle;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
