/*
 * Asks the file dialog service for a folder; a cancelled run leaves the path of an earlier one in
 * place.
 */
#include "platform/ui/FolderPickerDialog.h"

CFolderPickerDialog::CFolderPickerDialog(const char* lpszFolder, DWORD, CWnd* pParentWnd)
    : m_initial(lpszFolder ? lpszFolder : ""),
      m_pParentWnd(pParentWnd)
{
}

INT_PTR CFolderPickerDialog::DoModal()
{
    std::string path;
    if (!GetFileDialogService().ChooseFolder(m_pParentWnd, m_title, m_initial, path))
        return IDCANCEL;
    m_path = path;
    return IDOK;
}
