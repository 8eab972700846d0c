/*
 * Gives the fault log panes their common behaviour: building the toolbar and list, sizing them,
 * asking for an export file and handling focus, help and header clicks. A derived pane has to call
 * CreateToolBarAndList and then Layout when it is created, and supplies ClickColumn and Reread,
 * which the click and focus handlers here call. The sort column is kept in m_sortColumn, while the
 * direction flags belong to the caller and are passed in.
 */
#include "app/config/FaultLogPane.h"

#include <filesystem>

#include "app/framework/editing/EditingServices.h"
#include "app/resources/EventResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

constexpr UINT kHelpCommand = 57670;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr char kExportFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

void ShowHelp(int show)
{
    if (IEditingServices* services = GetEditingServices())
        services->ShowHelpContext(CFaultLogPane::kHelpTopic, CFaultLogPane::kHelpTopic, show);
}

}  // namespace

std::string FaultLogExportPath(const std::string& chosen)
{
    return std::filesystem::path(chosen).has_extension() ? chosen : chosen + ".txt";
}

// Creation, the refresh and export commands and the updating of their buttons are not mapped here,
// so a derived pane's own map has to route them.
BEGIN_MESSAGE_MAP(CFaultLogPane, CDockablePane)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(kHelpCommand, &CFaultLogPane::OnHelp)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_FAULT_LOG_LIST, &CFaultLogPane::OnColumnClick)
ON_NOTIFY(NM_SETFOCUS, IDC_FAULT_LOG_LIST, &CFaultLogPane::OnListFocus)
END_MESSAGE_MAP()

void CFaultLogPane::ReportComError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

CComPtr<IPellix> CFaultLogPane::Server()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (!pellix)
        throw _com_error(E_POINTER);
    return pellix;
}

// path is set only when a file was chosen; a cancelled dialog leaves it unchanged.
bool CFaultLogPane::ChooseExportFile(std::string& path)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "txt";
    request.filter = kExportFilter;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    std::string chosen;
    if (!GetFileDialogService().ChooseFile(this, request, chosen))
        return false;
    path = FaultLogExportPath(chosen);
    return true;
}

bool CFaultLogPane::CreateToolBarAndList(UINT barId, const UINT* buttons, const char* first, const char* second)
{
    EnsureEventResources();
    if (!m_toolBar.CreateInPane(this, barId, IDB_FAULT_LOG_BAR, IDB_FAULT_LOG_BAR_HOT, 0, buttons, 3))
        return false;
    m_toolBar.SetOwner(this);
    if (!m_list.Create(kListStyle, CRect(0, 0, 100, 100), this, IDC_FAULT_LOG_LIST))
        return false;
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, first, LVCFMT_LEFT, 140);
    m_list.InsertColumn(1, second, LVCFMT_LEFT, 100);
    FitColumns();
    return true;
}

void CFaultLogPane::FitColumns()
{
    for (int column = 0; column < 2; ++column)
        m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}

void CFaultLogPane::Layout()
{
    if (m_toolBar.GetSafeHwnd() == nullptr || m_list.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const int height = m_toolBar.CalcFixedLayout(FALSE, TRUE).cy;
    m_toolBar.MoveWindow(0, 0, client.Width(), height);
    // Clamped at 0, since a pane shorter than its toolbar would give a negative height, such as 20
    // minus 26.
    m_list.MoveWindow(0, height, client.Width(), std::max(0, static_cast<int>(client.Height()) - height));
}

// The array is taken by reference, so the caller's own flags change. From {false, false}, column 1
// gives {false, true}; column 2 changes nothing, and the false returned tells the caller that no
// new sort is needed.
bool CFaultLogPane::ToggleSortColumn(int column, bool (&descending)[2])
{
    if (!ValidColumn(column))
        return false;
    descending[column] = !descending[column];
    m_sortColumn = column;
    return true;
}

void CFaultLogPane::OnSize(UINT, int, int)
{
    Layout();
}

// Focus handed to the list comes back as NM_SETFOCUS and so ends in Reread.
void CFaultLogPane::OnSetFocus(CWnd*)
{
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.SetFocus();
    ShowHelp(0);
}

void CFaultLogPane::OnHelp()
{
    ShowHelp(1);
}

void CFaultLogPane::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CFaultLogPane::OnColumnClick(NMHDR* header, LRESULT* result)
{
    ClickColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
    *result = 0;
}

void CFaultLogPane::OnListFocus(NMHDR*, LRESULT* result)
{
    Reread();
    *result = 0;
}
