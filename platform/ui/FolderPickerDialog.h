#pragma once
// The folder chooser of the program's code, through the file dialog service.

#include <string>

#include "platform/ui/FileDialogService.h"

class CFolderPickerDialog {
public:
    explicit CFolderPickerDialog(const char* lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal();
    std::string GetPathName() const { return m_path; }
    std::string GetFolderPath() const { return m_path; }
    std::string m_title;

private:
    std::string m_initial;
    CWnd* m_pParentWnd;
    std::string m_path;
};
