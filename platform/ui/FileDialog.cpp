/*
 * Turns the constructor's arguments into a request, hands it to the current file dialog service
 * and splits the chosen path into its parts.
 */
#include "platform/ui/FileDialog.h"

#include <filesystem>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
{
    m_request.open = bOpenFileDialog != FALSE;
    m_request.defaultExt = lpszDefExt ? lpszDefExt : "";
    m_request.fileName = lpszFileName ? lpszFileName : "";
    m_request.flags = dwFlags;
    m_request.filter = lpszFilter ? lpszFilter : "";
}

INT_PTR CFileDialog::DoModal()
{
    std::string path;
    if (!GetFileDialogService().ChooseFile(m_pParentWnd, m_request, path))
        return IDCANCEL;
    // Only a successful choice reaches m_path, so a cancelled second run keeps the path of the
    // first.
    m_path = path;
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    return std::filesystem::path(m_path).filename().string();
}

std::string CFileDialog::GetFileExt() const
{
    const std::string ext = std::filesystem::path(m_path).extension().string();
    // extension() keeps the dot: "a.kdf" gives ".kdf", and substr(1) makes it "kdf"; an empty
    // extension is returned as it is.
    return ext.empty() ? ext : ext.substr(1);
}

std::string CFileDialog::GetFileTitle() const
{
    return std::filesystem::path(m_path).stem().string();
}

std::string CFileDialog::GetFolderPath() const
{
    return std::filesystem::path(m_path).parent_path().string();
}
