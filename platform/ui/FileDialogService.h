#pragma once
// File and folder choosers go through this service so that no test blocks:
// the program uses QtFileDialogService, tests a ScriptedFileDialog. Paths are
// file-system paths (UTF-8 on this system), not Windows-1252 texts.

#include <memory>
#include <string>

#include "platform/ui/UiDefs.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

struct FileDialogRequest {
    bool open = true;        // an open dialog; false: a save dialog
    std::string title;       // empty: "Open" or "Save As"
    std::string defaultExt;  // appended when the user types no extension
    std::string fileName;    // initial file name
    std::string initialDir;
    std::string filter;  // "Projects (*.kdf)|*.kdf|All Files (*.*)|*.*||"
    DWORD flags = 0;
};

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    // True and the chosen path, or false when the user cancelled.
    virtual bool ChooseFile(CWnd* owner, const FileDialogRequest& request, std::string& path) = 0;
    virtual bool ChooseFolder(CWnd* owner, const std::string& title, const std::string& initialDir,
                              std::string& path) = 0;
};

IFileDialogService& GetFileDialogService();
std::shared_ptr<IFileDialogService> SetFileDialogService(std::shared_ptr<IFileDialogService> service);
