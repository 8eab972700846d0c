/*
 * Presents the transmit PDOs on top of the base mapping page. One table of object groups drives
 * the tree: CreateTreeCategories makes a node for each group at the same index in m_categories,
 * and FillTreeCategories then hangs the objects under those nodes, so it has to run second. List
 * rows carry their identity in the item data, which is zero for a PDO and a pointer to the mapped
 * object for a row beneath it. The container made in CreateContainer is what WriteMapping sends to
 * the drive.
 */
#include "app/connection/CANOpenTxPDOMappingPage.h"

#include <algorithm>
#include <string>

#include "app/connection/CANOpenTxPDOObjectDataContainer.h"
#include "app/connection/PdoObjectGroups.h"
#include "platform/com/ComError.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

namespace {

// The transmit groups with the PVT status among the drive's states, and the
// network I/O as "Extended I/O".
const std::vector<PdoObjectGroup>& Categories()
{
    // Built on the first call and kept; the changes below are made to a local list.
    static const std::vector<PdoObjectGroup> categories = [] {
        std::vector<PdoObjectGroup> groups = TransmitObjectGroups();
        for (PdoObjectGroup& group : groups) {
            if (std::string(group.name) != "Drive Status")
                continue;
            const auto display = std::find(group.ids.begin(), group.ids.end(), ModesOfOperationDisplayMappingID);
            // Goes directly behind the mode display entry, or at the end when the group lacks one,
            // because the end iterator must not be advanced.
            group.ids.insert(display == group.ids.end() ? display : display + 1, PVTStatusValuesMappingID);
        }
        // Renamed by position, so the list may not be empty; FillTreeCategories relies on the same
        // group being last.
        groups.back().name = "Extended I/O";
        return groups;
    }();
    return categories;
}

}  // namespace

IMPLEMENT_DYNCREATE(CCANOpenTxPDOMappingPage)

BEGIN_MESSAGE_MAP(CCANOpenTxPDOMappingPage, CCANOpenPDOMappingPage)
END_MESSAGE_MAP()

void CCANOpenTxPDOMappingPage::CreateTreeCategories()
{
    // m_categories has eight slots, so the table may hold at most eight groups.
    for (std::size_t i = 0; i < Categories().size(); ++i) {
        m_categories[i] = m_tree.InsertItem(Categories()[i].name);
        m_tree.SetItemData(m_categories[i], kCategoryData);
    }
}

void CCANOpenTxPDOMappingPage::CreateListColumns()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.SetImageList(m_rowImages.get(), LVSIL_SMALL);
    m_list.InsertColumn(0, "PDO Mapping", LVCFMT_LEFT, 190);
    m_list.InsertColumn(1, "RTR", LVCFMT_CENTER, 38);
    m_list.InsertColumn(2, "COB-ID/Index", LVCFMT_CENTER, 86);
    m_list.InsertColumn(3, "Trans Type", LVCFMT_CENTER, 81);
    m_list.InsertColumn(4, "Period", LVCFMT_CENTER, 48);
}

void CCANOpenTxPDOMappingPage::CreateContainer()
{
    m_container = std::make_unique<CCANOpenTxPDOObjectDataContainer>(Pellix(), GetDriveClock());
}

void CCANOpenTxPDOMappingPage::FillTreeCategories()
{
    for (std::size_t i = 0; i < Categories().size(); ++i) {
        const bool any = InsertTreeObjects(m_categories[i], Categories()[i].ids);
        if (!any && i == Categories().size() - 1) {  // "Extended I/O" without objects
            m_tree.DeleteItem(m_categories[i]);
            // ExpandTree skips null entries, so the handle of the deleted node is not used again.
            m_categories[i] = nullptr;
        }
    }
}

void CCANOpenTxPDOMappingPage::ExpandTree()
{
    for (HTREEITEM category : m_categories) {
        if (category)
            m_tree.Expand(category, TVE_EXPAND);
    }
    // Expanding can scroll the tree, so the first category is brought back into view at the end.
    if (m_categories[0])
        m_tree.EnsureVisible(m_categories[0]);
}

void CCANOpenTxPDOMappingPage::AddPdoRow(int& row, CPDO* pdo)
{
    const int item = m_list.InsertItem(row, pdo->name, pdo->enabled ? 1 : 0);
    m_list.SetItemText(item, 1, pdo->rtrAllowed ? "Y" : "N");
    m_list.SetItemText(item, 2, pdo->cobIdText);
    m_list.SetItemText(item, 3, pdo->transmissionTypeText);
    // A period is shown just for the synchronous cyclic type; other types leave the cell blank.
    m_list.SetItemText(item, 4, pdo->transmissionType == SyncCyclic ? pdo->periodText : std::string());
    // Zero marks a PDO row, since object rows store a pointer here.
    m_list.SetItemData(item, 0);
    ++row;
}

void CCANOpenTxPDOMappingPage::AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry)
{
    const int item = m_list.InsertItem(row, "   " + entry->object->name, -1);
    m_list.SetItemText(item, 2, entry->object->indexText + ":" + entry->object->subIndexText);
    // The row borrows the entry and does not own it, so it must not outlive it.
    m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(entry));
    ++row;
    ++objectCounter;
}

bool CCANOpenTxPDOMappingPage::WriteMapping()
{
    // Without a container there is nothing to write, which counts as success.
    if (!m_container)
        return true;
    return m_container->WritePdoConfiguration(Transmit, true);
}

void CCANOpenTxPDOMappingPage::Refresh()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("TPDO Mapping");
    if (CDocument* document = GetDocument())
        document->SetTitle("TPDO Mapping");
    SetHelpContext(787, 726);
    // Refresh can run again on the same page, so the types are added just to an empty combo box.
    if (m_typeCombo.GetCount() == 0) {
        for (const char* text : {"Sync Acyclic", "Sync Cyclic", "Sync RTR", "Async"})
            m_typeCombo.AddString(text);
    }
    CCANOpenPDOMappingPage::Refresh();
}
