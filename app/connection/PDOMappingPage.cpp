/*
 * Runs the mapping page on top of a container of PDOs, with the steps that differ between pages
 * left to virtual methods. OnInitialUpdate builds the columns and the container and then fills the
 * tree and the list. The list is only a view: dropping, removing, moving and loading a preset
 * change the container first, then rebuild the rows through FillAssignmentList and mark the page
 * modified. Rows lead back to the PDOs' entries by pointer, so a change to the PDOs must be
 * followed by a rebuild. OnApply hands the result to WriteMapping.
 */
#include "app/connection/PDOMappingPage.h"

#include <algorithm>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/resources/PdoMappingResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"

BEGIN_MESSAGE_MAP(CPDOMappingPage, CTreeListDragAndDropPropPage)
ON_NOTIFY(TVN_BEGINDRAG, CPDOMappingPage::kTreeId, &CPDOMappingPage::OnBeginDragNotify)
ON_NOTIFY(LVN_ITEMCHANGED, CPDOMappingPage::kListId, &CPDOMappingPage::OnListItemChanged)
ON_BN_CLICKED(CPDOMappingPage::kRemoveId, &CPDOMappingPage::OnRemoveClicked)
ON_BN_CLICKED(CPDOMappingPage::kMoveDownId, &CPDOMappingPage::OnMoveDownClicked)
ON_BN_CLICKED(CPDOMappingPage::kMoveUpId, &CPDOMappingPage::OnMoveUpClicked)
ON_BN_CLICKED(CPDOMappingPage::kLoadPresetId, &CPDOMappingPage::OnLoadPresetClicked)
END_MESSAGE_MAP()

CPDOMappingPage::CPDOMappingPage(UINT templateId) : CTreeListDragAndDropPropPage(templateId) {}

CPDOMappingPage::~CPDOMappingPage() = default;

void CPDOMappingPage::DoDataExchange(CDataExchange* pDX)
{
    CTreeListDragAndDropPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, kTreeId, m_tree);
    DDX_Control(pDX, kListId, m_list);
    DDX_Control(pDX, kMoveUpId, m_moveUpButton);
    DDX_Control(pDX, kMoveDownId, m_moveDownButton);
    DDX_Control(pDX, kRemoveId, m_removeButton);
}

// A COM error carries its text in Description, so the cast picks that out; other exceptions show
// what().
void CPDOMappingPage::ReportComError(const std::exception& error)
{
    const auto* com = dynamic_cast<const _com_error*>(&error);
    const std::string text = com ? com->Description() : std::string(error.what());
    AfxMessageBox(text, MB_ICONERROR | MB_OK);
}

CComPtr<IPellix> CPDOMappingPage::Pellix()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    return pellix;
}

void CPDOMappingPage::ShowButtonImages()
{
    using namespace kv_resources;
    // The enabled state is read at the moment of the call, so call this again after enabling or
    // disabling a button.
    m_moveUpButton.SetBitmaps(m_moveUpButton.IsWindowEnabled() != FALSE, IDB_MOVE_UP, IDB_MOVE_UP_DISABLED);
    m_moveDownButton.SetBitmaps(m_moveDownButton.IsWindowEnabled() != FALSE, IDB_MOVE_DOWN, IDB_MOVE_DOWN_DISABLED);
    m_removeButton.SetBitmaps(m_removeButton.IsWindowEnabled() != FALSE, IDB_REMOVE, IDB_REMOVE_DISABLED);
    for (COwnerDrawButton* button : {&m_moveUpButton, &m_moveDownButton, &m_removeButton})
        button->SetHoverCursor(IDC_HAND_CURSOR);
}

void CPDOMappingPage::OnInitialUpdate()
{
    CTreeListDragAndDropPropPage::OnInitialUpdate();
    try {
        // The order matters: columns come before rows, and the container is loaded before the tree
        // and the list read it. A COM error is shown and skips the steps after the failing one.
        CreateRowImages();
        CreateTreeCategories();
        CreateListColumns();
        CreateContainer();
        InitializeContainer();
        FillObjectTree();
        FillAssignmentList();
        CreatePresetMenu();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    // Filling the page is not an edit, so it starts unmodified, even after a failed load.
    SetModified(false);
}

void CPDOMappingPage::CreateRowImages()
{
    if (m_rowImages)
        return;
    m_rowImages = std::make_unique<CImageList>();
    m_rowImages->Create(14, 14, ILC_COLOR24, 2, 0);
    // The order of the two calls fixes the image indexes: 0 is the disabled image, 1 the enabled
    // one.
    m_rowImages->Add(CResourceTable::Instance().FindImage(kDisabledImage));
    m_rowImages->Add(CResourceTable::Instance().FindImage(kEnabledImage));
}

void CPDOMappingPage::InitializeContainer()
{
    if (m_container)
        m_container->Initialize();
}

void CPDOMappingPage::FillObjectTree()
{
    FillTreeCategories();
    ExpandTree();
}

CPDO::pdo_mapped_object* CPDOMappingPage::EntryOfRow(int row)
{
    // Covers the -1 of no selection as well as a row number left over from a longer list.
    if (row < 0 || row >= m_list.GetItemCount())
        return nullptr;
    // AddPdoRow and AddObjectRow must keep to this use of the item data: 0 for a PDO row, the
    // entry's pointer for an object row.
    return reinterpret_cast<CPDO::pdo_mapped_object*>(m_list.GetItemData(row));
}

// Rebuilds all rows from the container and returns the first visible row from before the rebuild,
// so that the caller can restore the scroll position. Returns 0 without a container.
int CPDOMappingPage::FillAssignmentList()
{
    if (!m_container)
        return 0;
    const int topRow = m_list.GetTopIndex();
    // Deleting and inserting rows raises LVN_ITEMCHANGED. The flag makes OnListItemChanged ignore
    // it, so m_selectedRow still holds the old number when this method returns.
    m_filling = true;
    m_list.DeleteAllItems();
    int row = 0;
    int objectCounter = 0;
    std::vector<CPDO::pdo_mapped_object*> entries;
    // GetPdo returns null past the last PDO, which ends the loop. The row counter is not advanced
    // here: AddPdoRow and AddObjectRow get it by reference and must move it on by the rows they
    // insert.
    for (uint32_t i = 0; CPDO* pdo = m_container->GetPdo(i); ++i) {
        AddPdoRow(row, pdo);
        pdo->GetObjects(entries);
        for (CPDO::pdo_mapped_object* entry : entries) {
            // Empty mapping places stay in the PDO but get no row.
            if (entry->object && entry->object->mappingId != EmptyMappingID)
                AddObjectRow(row, objectCounter, entry);
        }
    }
    m_filling = false;
    return topRow;
}

void CPDOMappingPage::OnListItemChanged(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_filling)
        return;
    OnAssignmentSelectionChanged();
}

void CPDOMappingPage::OnAssignmentSelectionChanged()
{
    // The search from -1 finds the first selected row and gives -1 when there is none, which is
    // also this page's value for no selection.
    m_selectedRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    try {
        OnRowSelected();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
}

void CPDOMappingPage::SelectAssignmentRow(int row, int topRow)
{
    // Selecting a row lets the list scroll to it: the scroll position is set
    // afterwards, so the rows stay where the user had them.
    if (row >= 0 && row < m_list.GetItemCount()) {
        m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    if (topRow >= 0 && m_list.GetTopIndex() != topRow && m_list.GetItemCount() > 0) {
        // Scroll by whole rows: the height of one row times the rows to go.
        CRect first;
        if (m_list.GetItemRect(0, &first)) {
            // Going from top row 2 to top row 5 with rows 16 pixels high scrolls by 3 * 16 = 48; a
            // negative count scrolls back up.
            const int rows = topRow - m_list.GetTopIndex();
            m_list.Scroll(CSize(0, rows * first.Height()));
        }
    }
    if (topRow >= 0 && topRow < m_list.GetItemCount())
        m_list.EnsureVisible(topRow, FALSE);
}

bool CPDOMappingPage::InsertTreeObjects(HTREEITEM parent, const std::vector<int32_t>& mappingIds)
{
    bool inserted = false;
    if (!m_container)
        return false;
    for (int32_t id : mappingIds) {
        // Ids the catalogue does not know are skipped, and the result is true if at least one item
        // went in. The item keeps a plain pointer to the container's object, so the tree must be
        // refilled once the catalogue is reloaded.
        CPDOMappableObject* object = m_container->FindObject(id);
        if (!object)
            continue;
        HTREEITEM item = m_tree.InsertItem(object->name, parent, TVI_LAST);
        m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(object));
        inserted = true;
    }
    return inserted;
}

void CPDOMappingPage::SetModified(bool modified)
{
    m_modified = modified;
    // Export is enabled only while there are no unapplied changes; a hidden button is left alone.
    if (CWnd* exportButton = GetDlgItem(kExportId)) {
        if (exportButton->IsWindowVisible())
            exportButton->EnableWindow(modified ? FALSE : TRUE);
    }
    SetApplyState(modified, 0);
}

bool CPDOMappingPage::LoadPreset(int mode)
{
    if (m_container) {
        m_container->LoadPreset(mode);
        // Building a preset can replace the PDO objects, which would leave the shown PDO's pointer
        // dangling, so it is dropped before the rows are rebuilt.
        m_shownPdo = nullptr;
    }
    FillAssignmentList();
    SetModified(true);
    return true;
}

void CPDOMappingPage::EnablePdoSettings(bool) {}

void CPDOMappingPage::OnApply()
{
    if (!m_modified)
        return;
    // Stays false when WriteMapping throws. The user then sees the server's text followed by the
    // general warning, and the page remains modified so that Apply can be tried again.
    bool written = false;
    try {
        written = WriteMapping();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    if (written) {
        if (IEditingServices* services = GetEditingServices())
            services->SetProjectModified();
        SetModified(false);
    } else {
        AfxMessageBox("Could not write mapping to the drive.\n Ensure the node's communication state is stop.",
                      MB_ICONWARNING | MB_OK);
    }
}

void CPDOMappingPage::ShowPresetMenu()
{
    if (!m_presetMenu)
        return;
    CRect button;
    if (CWnd* loadPreset = GetDlgItem(kLoadPresetId))
        loadPreset->GetWindowRect(&button);
    // TPM_RETURNCMD makes the menu return the chosen command instead of sending it, and 0 when it
    // is dismissed. The command is therefore sent on below as WM_COMMAND to reach the page's
    // handlers.
    const UINT chosen =
        m_presetMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, button.left + 125, button.top, this);
    if (chosen != 0)
        SendMessage(WM_COMMAND, chosen, 0);
}

void CPDOMappingPage::OnDrop(CListCtrl* target)
{
    if (target != &m_list)
        return;
    // The highlight goes before the checks, so a refused drop does not leave the row marked.
    if (m_dropListIndex >= 0)
        m_list.SetItemState(m_dropListIndex, 0, LVIS_DROPHILITED);
    const int rowsBefore = m_list.GetItemCount();
    if (m_dragItem == nullptr || !m_container)
        return;
    const DWORD_PTR data = m_tree.GetItemData(m_dragItem);
    // Category items carry a marker instead of an object, so they must be sorted out before the
    // cast.
    if (data == kCategoryData || data == 0)
        return;
    auto* object = reinterpret_cast<CPDOMappableObject*>(data);
    const int last = m_container->GetLastPdoIndex();
    if (last < 0)
        return;
    const auto pdoIndex = static_cast<uint32_t>(last);
    char text[256];
    if (m_container->IsObjectInPdo(pdoIndex, object)) {
        std::snprintf(text, sizeof text, "The %s object is already mapped in this PDO.", object->name.c_str());
        MessageBox(text, "Invalid PDO Mapping", MB_OK | MB_ICONWARNING);
        return;
    }
    // This also fails when the PDO already has its maximum number of entries, whatever space is
    // left.
    if (!m_container->CanObjectFit(pdoIndex, object)) {
        std::snprintf(text, sizeof text, "Mapping the %s object will exceed the maximum mapping capacity for the PDO.",
                      object->name.c_str());
        MessageBox(text, "Invalid PDO Mapping", MB_OK | MB_ICONWARNING);
        return;
    }
    m_container->AddObjectToPdo(pdoIndex, object);
    FillAssignmentList();
    // The object is appended to the last PDO, so its first row follows the old ones: with 5 rows
    // before, numbered 0 to 4, it is row 5. Passing the last row as the top row scrolls to the end
    // of the list.
    SelectAssignmentRow(rowsBefore, m_list.GetItemCount() - 1);
    SetModified(true);
}

void CPDOMappingPage::RemoveSelectedObject()
{
    // The Delete key also ends up here without going through the button, so the button's state is
    // checked again.
    if (!m_removeButton.GetSafeHwnd() || !m_removeButton.IsWindowEnabled())
        return;
    CPDO::pdo_mapped_object* entry = EntryOfRow(m_selectedRow);
    if (!entry || !m_container)
        return;
    CPDO* pdo = m_container->GetPdo(entry->pdoIndex);
    if (!pdo)
        return;
    const int row = m_selectedRow;
    pdo->RemoveObject(entry->position);  // frees the entry
    const int topRow = FillAssignmentList();
    SetModified(true);
    if (m_list.GetItemCount() == 0) {
        m_selectedRow = -1;
        // An empty list has no row to select and so sends no selection change; the derived page is
        // told directly.
        OnRowSelected();
    } else {
        // The row that moved up into the gap is selected, or the new last one: removing row 7 of 8
        // leaves 7 rows and selects min(7, 6) = 6.
        SelectAssignmentRow(std::min(row, m_list.GetItemCount() - 1), topRow);
    }
}

void CPDOMappingPage::MoveSelectedObjectDown()
{
    MoveSelectedObject(true);
}

void CPDOMappingPage::MoveSelectedObjectUp()
{
    MoveSelectedObject(false);
}

void CPDOMappingPage::MoveSelectedObject(bool down)
{
    CPDO::pdo_mapped_object* entry = EntryOfRow(m_selectedRow);
    if (!entry || !m_container)
        return;
    CPDO* pdo = m_container->GetPdo(entry->pdoIndex);
    if (!pdo)
        return;
    const int row = m_selectedRow;
    // The PDO's answer is used as the number of rows to shift the selection: row 4 moved down by 2
    // becomes row 6, and an answer of 0 keeps the row.
    const int moved =
        static_cast<int>(down ? pdo->MoveObjectDown(entry->position) : pdo->MoveObjectUp(entry->position));
    const int target = down ? row + moved : row - moved;
    FillAssignmentList();
    SelectAssignmentRow(target, target);
    SetModified(true);
}

BOOL CPDOMappingPage::PreTranslateMessage(MSG* pMsg)
{
    // Keys act only while the page has exclusive access. A handled key returns TRUE so that it is
    // not processed further.
    if (pMsg->message == WM_KEYDOWN && HasExclusiveAccess()) {
        CWnd* focus = CWnd::GetFocus();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool inList = focus == &m_list;
        const bool inTree = focus == &m_tree;
        if (pMsg->wParam == VK_DELETE && inList) {
            RemoveSelectedObject();
            return TRUE;
        }
        if (ctrl && pMsg->wParam == 'C' && inTree) {
            HTREEITEM selected = m_tree.GetSelectedItem();
            // Copying a category clears an earlier copy, so a later paste does nothing.
            m_copiedTreeItem =
                selected != nullptr && m_tree.GetItemData(selected) != kCategoryData ? selected : nullptr;
            return TRUE;
        }
        if (((ctrl && pMsg->wParam == 'V') || pMsg->wParam == VK_INSERT) && inList) {
            if (m_copiedTreeItem != nullptr) {
                // Pasting poses as a finished drag, so OnDrop applies the same duplicate and
                // capacity checks. A selected row of -1 is harmless there, since OnDrop tests the
                // index first.
                m_dragItem = m_copiedTreeItem;
                m_dropListIndex = m_selectedRow;
                OnDrop(&m_list);
            }
            return TRUE;
        }
    }
    return CTreeListDragAndDropPropPage::PreTranslateMessage(pMsg);
}
