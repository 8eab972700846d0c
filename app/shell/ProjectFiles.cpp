// Project open and save: the members of CKavelin300App that choose files,
// check versions, ask the user and call the server's project methods, and
// the decisions of ProjectFiles.h.

#include "app/shell/ProjectFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "app/connection/COMDriveAdapter.h"
#include "app/events/ErrorNotificationSink.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/controls/WaitDialog.h"
#include "app/resources/ControlResources.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ProcessFlags.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/files/UserFolders.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/WaitCursor.h"

namespace kv_shell::projects {

namespace {

// Compares backwards from both ends over the length of tail. The size test has to come first:
// without it the walk would run past the start of a shorter text.
bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
        // tolower is defined only for values an unsigned char can hold (and EOF); a UTF-8 byte
        // above 127 would be negative where char is signed, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

// "/data/press.kdf" gives "/data". Both "press.kdf" and "/press.kdf" give an empty text, so a
// caller that must tell the root folder from no folder has to look at the path again, as
// TestWritability does.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The tests see only the last component, so "/x.dcf/a.kdf" stays a project. "/p/Axis.DCF.kdf"
// loses its last 4 characters, the ".kdf", and becomes the export "/p/Axis.DCF"; the case the user
// typed is kept.
SaveTarget ClassifySaveTarget(const std::string& chosen)
{
    const std::string name = FileNameOf(chosen);
    if (EndsWithNoCase(name, ".dcf.kdf"))
        return {chosen.substr(0, chosen.size() - 4), true};
    if (EndsWithNoCase(name, ".dcf"))
        return {chosen, true};
    return {chosen, false};
}

// Only the last extension goes: "/p/press.v2.kdf" gives "press.v2_7_3.kdf". The folder is dropped,
// and callers that need it put it back themselves.
std::string ConvertedProjectName(const std::string& path)
{
    std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name + "_7_3.kdf";
}

Writability TestWritability(const std::string& path)
{
    // Without O_CREAT and O_TRUNC the probe leaves the disk as it was. O_NONBLOCK keeps a pipe or
    // device from holding up the open, and O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return Writability::Writable;
    }
    // Copied at once, because a later library call may change errno.
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS)
        return Writability::AccessDenied;
    // Other errors, such as the path being a folder, give no verdict on permissions.
    // SaveProjectFile stops only on AccessDenied, so Unknown lets the server try.
    if (error != ENOENT)
        return Writability::Unknown;
    // A new file: its folder must take it.
    std::string folder = FolderOf(path);
    // An empty folder has two meanings: "/new.kdf" has its slash at position 0 and is judged by
    // "/", while "new.kdf" has none and is judged by the current folder.
    if (folder.empty())
        folder = path.rfind('/') == 0 ? "/" : ".";
    // Adding a file to a folder needs both write and search permission on it. A folder that does
    // not exist fails with ENOENT and so ends as Unknown.
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return Writability::Writable;
    return errno == EACCES || errno == EROFS ? Writability::AccessDenied : Writability::Unknown;
}

std::string SaveDialogFolder(const std::string& dataFolder)
{
    // Passing an error code keeps the filesystem calls from throwing. Its value is not read;
    // whether the path is a folder afterwards is what decides.
    std::error_code error;
    const auto isFolder = [&error](const std::string& path) {
        return !path.empty() && std::filesystem::is_directory(path, error);
    };
    if (!dataFolder.empty()) {
        const std::string projects = dataFolder + "/My Projects";
        // Made as the user's own folders are (the umask decides the mode).
        if (isFolder(projects) || (std::filesystem::create_directories(projects, error), isFolder(projects)))
            return projects;
    }
    for (const std::string& folder : {dataFolder, qvx::files::DocumentsFolder(), qvx::files::HomeFolder()})
        if (isFolder(folder))
            return folder;
    // None of the candidates is a folder, so the returned path need not exist; the dialog still
    // gets a start folder that is not empty.
    return dataFolder + "/My Projects";
}

std::string OpenProjectFilter(const std::string& abbreviation)
{
    // Label and pattern alternate, separated by "|", and "||" ends the list. A new file type has
    // to be added as such a pair.
    return abbreviation + " Drive Files (*.kdf)|*.kdf|All Files (*.*)|*.*||";
}

std::string SaveProjectFilter(const std::string& companyName, bool hardwareType1)
{
    if (hardwareType1)
        return companyName + " Projects (*.kdf)|*.kdf|Device Configuration File(*.dcf)|*.dcf|All Files (*.*)|*.*||";
    return companyName + " Projects (*.kdf)|*.kdf|All Files (*.*)|*.*||";
}

std::string ConvertedProjectFilter()
{
    return "Kavelin Projects (*.kdf)|*.kdf|All Files (*.*)|*.*||";
}

}  // namespace kv_shell::projects

using namespace kv_shell::projects;

namespace {

constexpr const char* kDisconnectFirst = "You must disconnect from the drive to open a project file.";
constexpr const char* kSaveFirst = "Do you want to save the current project before continuing?";
constexpr const char* kOpeningFile = "Opening project file...";
constexpr const char* kOpeningHint = "Open an existing project file or connect to a drive.";
constexpr const char* kFileMissing =
    ".\nCannot find this file.\nPlease verify that the correct path and file name are given.";
constexpr const char* kInvalidProjectFile = "Invalid Project File";
constexpr const char* kUserUnitsNoticeCaption = "User Units";
constexpr const char* kConvertQuestion =
    "This project version must be changed to the latest version to work with this version of Kavelin.\n Press OK "
    "to continue and you will be given the option to save the new file.";
constexpr const char* kWaveformOn = "Unable to save project to file with the waveform generator connected to a loop.";
constexpr const char* kDefaultProjectRefused = "You can not save to the default project.";
constexpr const char* kReadOnly = "Can not save project to file. File is read only.";
constexpr const char* kSaveAsDriveVersion =
    "Select Yes to save this project file as the drive's version.\nSelect No to save this project file as the "
    "current project file version.";
constexpr const char* kSavingProject = "Saving Project";
constexpr LONG kUserModeParameter = 0x1A0003;
// The ids under which RegisterProjectStrings adds the two texts; the conversion and the wait
// dialog look them up by the same numbers.
constexpr UINT kUnitsNotConvertedString = 3;
constexpr UINT kWritingProjectString = 272;
// Command id of the first recent-file entry; OpenRecentProject subtracts it to get the position in
// the list.
constexpr UINT kFirstRecentProject = 57616;

// Has to run before either text is looked up, so both the conversion and the save call it first.
// The control resources are added only while the wait dialog is still unknown.
void RegisterProjectStrings()
{
    static const StringEntry strings[] = {
        {kUnitsNotConvertedString, "User units could not be converted. User units have been assigned default values"},
        {kWritingProjectString, "Please wait.  Writing the project to a file."},
    };
    CResourceTable::Instance().AddStrings(strings);
    if (!CResourceTable::Instance().FindDialog(kv_resources::IDD_WAIT))
        kv_resources::RegisterControlResources();
}

// Turns a failing HRESULT into a _com_error, so that opening and saving each handle their server
// failures in a catch instead of after every call.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// A failing server call ends the flow with one box.
void ReportServerFault(const qvx::com::_com_error& e)
{
    AfxMessageBox("The drive-access server failed: " + e.Description(), MB_OK | MB_ICONERROR);
}

// The save dialog's usual flags (the read-only box is hidden, so a
// read-only choice never comes back).
constexpr DWORD kSaveDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

}  // namespace

int CKavelin300App::ShowOpenProjectDialog()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = OpenProjectFilter(GetAbbreviation());
    request.initialDir = m_projectFolder;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    std::string path;
    const bool chosen = GetFileDialogService().ChooseFile(m_pMainWnd, request, path);
    // The file dialog may have covered the main window; it is repainted now because the open that
    // follows keeps this thread busy.
    if (m_pMainWnd) {
        m_pMainWnd->Invalidate(TRUE);
        m_pMainWnd->UpdateWindow();
    }
    if (!chosen)
        return 0;
    // Only a project that opened counts as chosen: the flows that write the
    // chosen project to a drive must not write whatever the server held after
    // a refused or failed open.
    return OpenProjectFile(path, true) && m_projectActive ? 1 : 0;
}

// While the flag is set, OpenProjectFile skips its refusal to open during a connection. The guard
// clears it on every way out, a cancelled dialog or an exception included, so a later ordinary
// open is checked again.
int CKavelin300App::ShowOpenProjectDialogToDownload()
{
    m_openToDownload = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_openToDownload};
    return ShowOpenProjectDialog();
}

// FALSE comes only from the connection test, before any document is closed or drive object
// released. After that the result is TRUE even when the project did not open; callers that need to
// know look at m_projectActive, as ShowOpenProjectDialog does.
BOOL CKavelin300App::OpenProjectFile(const std::string& requested, bool closeDocuments)
{
    std::string path = requested;
    try {
        if (!m_openToDownload && IsConnected()) {
            AfxMessageBox(kDisconnectFirst, MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    } catch (const qvx::com::_com_error& e) {
        ReportServerFault(e);
        return FALSE;
    }
    if (m_projectActive && m_projectModified && AfxMessageBox(kSaveFirst, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveProjectFile(false);

    SetCaptionBarText(kOpeningFile);
    CWaitCursor wait;
    std::error_code error;
    // A missing file does not end the flow. It goes on with failed set, skips the server's open,
    // and reaches the block at the end that leaves the program without a project.
    bool failed = !std::filesystem::exists(path, error);
    if (failed) {
        GetMessageBoxService().Show(m_pMainWnd, path + kFileMissing, kInvalidProjectFile, MB_OK | MB_ICONWARNING);
        // The message box may have brought back the normal cursor.
        wait.Restore();
    }
    if (closeDocuments)
        CloseAllDocuments(FALSE);
    // The users of drive data stop first, so that none still works with the drive objects when
    // these are released. NotifyAll at the end reaches them again, after success and failure
    // alike.
    SuspendDriveDataUsers(DriveDataUserList::Instance());
    ReleaseDriveObjects();

    bool opened = false;
    CMainFrame* frame = GetMainFrame();
    try {
        if (!m_pPellix)
            failed = true;
        if (!failed) {
            // Starts at 0, the value taken as a refusal, so a call that succeeds without setting
            // it does not count as an open project.
            LONG status = 0;
            CComBSTR name{std::string_view(path)};
            Check(m_pPellix->OpenProject(name, &status));
            failed = status == 0;
        }
        // Only a project that opened is offered for conversion (after a failed
        // open the server still holds the previous project).
        if (!failed)
            opened = ConvertProjectVersion(path);
        // From here path may differ from the requested one: ConvertProjectVersion replaces it with
        // the converted file's name, and the title, the folder and the recent list must follow
        // that name.
        if (opened) {
            SetMainTitle(FileNameOf(path));
            UpdateCaptionBar();
            m_projectActive = 1;
            if (frame)
                frame->SetProjectReady(true);
            LONG mode = 0;
            PARAMETER_ERRORS parameterError = PARAMETER_OK;
            Check(m_pPellix->GetParameterValueInt(kUserModeParameter, &mode, &parameterError));
            // A project that brings the value 3 for this parameter is set to 2; other values stay
            // as they are.
            if (mode == 3)
                Check(m_pPellix->SetParameterValueInt(kUserModeParameter, 2, &parameterError));
            // After a conversion that was not saved, path names a file that does not exist yet,
            // which must not get into the recent list.
            if (std::filesystem::exists(path, error))
                AddToRecentFileList(path);
            if (path.find('/') != std::string::npos) {
                SetProjectFolder(FolderOf(path));
                m_projectFileName = FileNameOf(path);
            } else {
                // A bare name is a file of the current folder.
                SetProjectFolder(std::filesystem::current_path(error).string());
                m_projectFileName = path;
            }
            m_userUnitsTranslation.Initialize();
            std::string refused;
            if (m_userUnitsTranslation.TakeNotice(refused))
                GetMessageBoxService().Show(m_pMainWnd, refused, kUserUnitsNoticeCaption, MB_OK | MB_ICONWARNING);
        }
    } catch (const qvx::com::_com_error& e) {
        ReportServerFault(e);
        // The fault may come after the project was already marked active, for instance from the
        // parameter calls. Clearing opened makes the next block take back the title, the active
        // flag and the frame's state.
        opened = false;
    }
    if (!opened) {
        SetMainTitle({});
        SetCaptionBarText(kOpeningHint);
        m_projectActive = 0;
        if (frame)
            frame->SetProjectReady(false);
    }
    m_projectModified = 0;
    if (frame)
        frame->ResetToolbarAndTree();
    // Runs whether or not the open worked, since the users were suspended in both cases; without a
    // server they are given null.
    DriveDataUserList::Instance()->NotifyAll(m_pPellix ? GetDriveAdapter() : nullptr);
    return TRUE;
}

// Returns false only when the user declines the conversion; the caller then treats the project as
// not opened. A server failure leaves as an exception. On true, path holds the name the project
// goes by from now on, whether or not a file was written.
bool CKavelin300App::ConvertProjectVersion(std::string& path)
{
    CHAR earlier = 0;
    Check(m_pPellix->IsProjectVersionEarlierThan(ProjectVersion_7_1, &earlier));
    // In engineering mode an early project is opened as it is, without the question.
    if (IsEngineeringMode() || !earlier)
        return true;
    if (AfxMessageBox(kConvertQuestion, MB_OKCANCEL) != IDOK)
        return false;
    CHAR converted = 0;
    Check(m_pPellix->ConvertProjectVersionTo(ProjectVersionLatest, &converted));
    RegisterProjectStrings();
    // The result 2 means that the conversion went through but the user units fell back to their
    // defaults, so the user is told and the flow continues.
    if (converted == 2)
        AfxMessageBox(AfxLoadString(kUnitsNotConvertedString), MB_OK);

    const std::string folder = FolderOf(path);
    // For "/p/old.kdf" the dialog opens in "/p" and offers "old_7_3.kdf".
    const std::string proposed = ConvertedProjectName(path);
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "kdf";
    request.filter = ConvertedProjectFilter();
    request.initialDir = folder;
    request.fileName = proposed;
    request.flags = kSaveDialogFlags;
    std::string chosen;
    const bool accepted = GetFileDialogService().ChooseFile(m_pMainWnd, request, chosen);
    if (accepted) {
        SetMainTitle(FileNameOf(chosen));
        // A file error reaches the program through the error sink, so besides the HRESULT the
        // count before and after the save is compared. Equal counts mean that the file was written
        // and path may take its name.
        const unsigned long before = FileErrorCount();
        CComBSTR name{std::string_view(chosen)};
        Check(m_pPellix->SaveProject(name, 1));
        if (FileErrorCount() == before) {
            path = chosen;
            return true;
        }
    }
    // Nothing was written: the project takes the proposed name beside the old
    // file, so a later Save never overwrites the old version.
    SetMainTitle(proposed);
    path = folder.empty() ? proposed : folder + "/" + proposed;
    return true;
}

// Returns true only after the server saved the target with no new file error. The project's name,
// folder and modified flag are changed after that point, so a cancelled or failed save can simply
// be tried again.
bool CKavelin300App::SaveProjectFile(bool saveAs)
{
    if (!m_pPellix)
        return false;
    try {
        const std::string filter = SaveProjectFilter(GetCompanyName(), IsHardwareType1());
        // Tested before the dialog, so that the user is not asked for a name that could not be
        // used.
        if (IsWaveformGeneratorOn()) {
            AfxMessageBox(kWaveformOn, MB_OK | MB_ICONWARNING);
            return false;
        }
        std::string target;
        bool fileTarget = false;  // the target becomes the project's file
        // Searches for the default name anywhere in the file name, so a name that merely contains
        // it, such as a copy with a prefix, is refused as well.
        const bool defaultName = m_projectFileName.find(kDefaultProjectName) != std::string::npos;
        // A plain Save writes straight to the known file. Save As, a project without a file name
        // (see BeginDriveProject) and the default project go through the dialog.
        if (!saveAs && !m_projectFileName.empty() && !defaultName) {
            target = m_projectFolder.empty() ? m_projectFileName : m_projectFolder + "/" + m_projectFileName;
        } else {
            if (defaultName)
                AfxMessageBox(kDefaultProjectRefused, MB_OK | MB_ICONERROR);
            const std::string initialFolder = SaveDialogFolder(m_dataFolder);
            std::string chosen;
            // Repeats until the name is acceptable; cancelling is the other way out and leaves the
            // project untouched.
            for (;;) {
                FileDialogRequest request;
                request.open = false;
                request.defaultExt = "kdf";
                request.filter = filter;
                request.initialDir = initialFolder;
                request.flags = kSaveDialogFlags;
                if (!GetFileDialogService().ChooseFile(m_pMainWnd, request, chosen))
                    return false;
                if (FileNameOf(chosen).find(kDefaultProjectName) == std::string::npos)
                    break;
                AfxMessageBox(kDefaultProjectRefused, MB_OK | MB_ICONERROR);
            }
            // An export is written like a project, but fileTarget stays false, so the open project
            // keeps its own name and folder.
            const SaveTarget classified = ClassifySaveTarget(chosen);
            target = classified.path;
            fileTarget = !classified.configurationExport;
        }
        // Tested before the wait dialog appears and the server is called. Only a definite denial
        // stops the save; a doubtful target is left to the server.
        if (TestWritability(target) == Writability::AccessDenied) {
            AfxMessageBox(kReadOnly, MB_OK);
            return false;
        }

        bool saved = false;
        {
            CWaitCursor cursor;
            RegisterProjectStrings();
            CWaitDialog waitDialog(m_pMainWnd);
            waitDialog.SetMessageId(kWritingProjectString);
            waitDialog.ShowModeless(m_pMainWnd);
            // Declared after the dialog, so it is destroyed before it and closes the window while
            // the dialog object still exists. It also runs when a Check below throws, which would
            // otherwise leave the wait window to the dialog's own destructor.
            struct Hide {
                CWaitDialog& dialog;
                ~Hide()
                {
                    if (dialog.GetSafeHwnd())
                        dialog.DestroyWindow();
                }
            } hide{waitDialog};
            // Only the answer 0 brings up the question. Starting at -1 keeps a call that sets
            // nothing from asking, and update then stays 0.
            LONG comparison = -1;
            Check(m_pPellix->CompareTheProjectVersionAndTheDriveVersion(&comparison));
            LONG update = 0;
            if (comparison == 0 && GetMessageBoxService().Show(m_pMainWnd, kSaveAsDriveVersion, kSavingProject,
                                                               MB_YESNO | MB_ICONERROR) == IDYES)
                update = 1;
            IsMotionProgramStored();
            StoreStorageArea();
            // Taken right before the save, so that file errors counted earlier are not blamed on
            // it.
            const unsigned long before = FileErrorCount();
            CComBSTR name{std::string_view(target)};
            Check(m_pPellix->SaveProject(name, update));
            saved = FileErrorCount() == before;
        }
        // A failed save leaves the project as it was (the sink shows why).
        if (!saved)
            return false;
        // Reached with fileTarget set only for a project name chosen in the dialog; a plain Save
        // already has its name, folder and title.
        if (fileTarget) {
            AddToRecentFileList(target);
            // A bare file name has no folder part, so the project folder stays as it was instead
            // of becoming empty.
            if (target.find('/') != std::string::npos)
                SetProjectFolder(FolderOf(target));
            m_projectFileName = FileNameOf(target);
            SetMainTitle(m_projectFileName);
        }
        UpdateCaptionBar();
        m_projectModified = 0;
        return true;
    } catch (const qvx::com::_com_error& e) {
        ReportServerFault(e);
        return false;
    }
}

// Marks a project that has no file yet. The empty name sends the next Save to the dialog, and the
// modified flag makes OpenProjectFile offer to save first. The folder is cleared directly, not
// through SetProjectFolder, so the stored last path survives.
void CKavelin300App::BeginDriveProject()
{
    SetMainTitle({});
    m_projectFolder.clear();
    m_projectFileName.clear();
    m_projectActive = 1;
    m_projectModified = 1;
}

void CKavelin300App::OpenRecentProject(UINT id)
{
    CRecentFileList* list = GetRecentFileList();
    if (!list)
        return;
    // The ids follow one another: 57618 less 57616 gives index 2.
    const int index = static_cast<int>(id - kFirstRecentProject);
    const std::string path = (*list)[index];
    if (!OpenProjectFile(path, true))
        list->Remove(index);
}

// Called for the submenu itself and for entries within a menu. The submenu is enabled only when
// the first entry is filled, and the size is tested before that entry is read; otherwise the list
// rewrites the menu's entries.
void CKavelin300App::OnUpdateRecentProjects(CCmdUI* pCmdUI)
{
    CRecentFileList* list = GetRecentFileList();
    if (pCmdUI->m_pSubMenu) {
        pCmdUI->Enable(list && list->GetSize() > 0 && !(*list)[0].empty());
        return;
    }
    if (list && pCmdUI->m_pMenu)
        list->UpdateMenu(*pCmdUI->m_pMenu);
}

// The member is set first, so this session uses the new folder even when the setting cannot be
// written; that failure is reported and does not stop the open or save that led here.
void CKavelin300App::SetProjectFolder(const std::string& folder)
{
    m_projectFolder = folder;
    CRegKey key;
    LONG result = key.Create(HKEY_LOCAL_MACHINE, BuildSettingsKey().c_str());
    // Written only when the key was opened or created; either failure ends in the same report
    // below.
    if (result == ERROR_SUCCESS)
        result = key.SetStringValue("LastProjectPath", folder);
    if (result != ERROR_SUCCESS)
        ReportHandlerFault("LastProjectPath", "the project folder could not be written to the settings");
}

// Without a sink this is 0 before and after a save, so success then rests on the server's HRESULT
// alone.
unsigned long CKavelin300App::FileErrorCount() const
{
    return m_pErrorSink ? m_pErrorSink->FileErrorCount() : 0;
}

// The result is not needed here, because SaveProjectFile shows its own messages; the same holds
// for Save As.
void CMainFrame::OnFileSave()
{
    if (CKavelin300App* app = GetApp())
        app->SaveProjectFile(false);
}

void CMainFrame::OnFileSaveAs()
{
    if (CKavelin300App* app = GetApp())
        app->SaveProjectFile(true);
}
