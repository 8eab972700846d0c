#pragma once
// The open/save file dialog of the program's code, through the file dialog service.

#include <string>

#include "platform/ui/FileDialogService.h"

class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    // IDOK with a chosen path, IDCANCEL otherwise.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;   // name with extension
    std::string GetFileExt() const;    // extension without the dot
    std::string GetFileTitle() const;  // name without extension
    std::string GetFolderPath() const;

    FileDialogRequest m_request;  // title and initial folder may be set before DoModal

private:
    CWnd* m_pParentWnd;
    std::string m_path;
};
