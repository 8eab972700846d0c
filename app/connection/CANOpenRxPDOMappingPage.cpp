/*
 * Fills the receive side of the CANopen mapping page: the object tree, the PDO list and the write
 * to the drive. The tree handles pass through m_categories, so CreateTreeCategories must run
 * before FillTreeCategories, and that before ExpandTree. The list shows a row for a PDO or for one
 * of its mapped objects, told apart by their item data. WriteMapping prepares the drive first if
 * the defaults were chosen, then leaves the rest to the container made in CreateContainer.
 */
#include "app/connection/CANOpenRxPDOMappingPage.h"

#include "app/connection/CANOpenRxPDOObjectDataContainer.h"
#include "app/connection/PdoObjectGroups.h"
#include "app/framework/editing/EditingServices.h"
#include "platform/com/ComError.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

namespace {

constexpr LONG kPdoCobIdEntry = 0x490014;
constexpr LONG kPdoConfigurationEntry = 0x4A001D;

const std::vector<PdoObjectGroup>& Categories()
{
    return ReceiveObjectGroups();
}

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace

IMPLEMENT_DYNCREATE(CCANOpenRxPDOMappingPage)

BEGIN_MESSAGE_MAP(CCANOpenRxPDOMappingPage, CCANOpenPDOMappingPage)
END_MESSAGE_MAP()

void CCANOpenRxPDOMappingPage::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    // The base handler is not called, so no drag starts from here.
    if (pResult)
        *pResult = 0;
}

void CCANOpenRxPDOMappingPage::CreateTreeCategories()
{
    // m_categories has six slots and the index is not checked against them, so ReceiveObjectGroups
    // must give at most six groups.
    for (std::size_t i = 0; i < Categories().size(); ++i) {
        m_categories[i] = m_tree.InsertItem(Categories()[i].name);
        m_tree.SetItemData(m_categories[i], kCategoryData);
    }
}

void CCANOpenRxPDOMappingPage::CreateListColumns()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.SetImageList(m_rowImages.get(), LVSIL_SMALL);
    m_list.InsertColumn(0, "PDO Mapping", LVCFMT_LEFT, 228);
    m_list.InsertColumn(1, "COB-ID/Index", LVCFMT_CENTER, 86);
    m_list.InsertColumn(2, "Trans Type", LVCFMT_CENTER, 129);
}

void CCANOpenRxPDOMappingPage::CreateContainer()
{
    m_container = std::make_unique<CCANOpenRxPDOObjectDataContainer>(Pellix(), GetDriveClock());
}

void CCANOpenRxPDOMappingPage::FillTreeCategories()
{
    for (std::size_t i = 0; i < Categories().size(); ++i) {
        const bool any = InsertTreeObjects(m_categories[i], Categories()[i].ids);
        // Other categories stay as bare headings when they get no objects. The null handle left
        // here is what makes ExpandTree skip the deleted item.
        if (!any && i == Categories().size() - 1) {  // "Extend I/O" without objects
            m_tree.DeleteItem(m_categories[i]);
            m_categories[i] = nullptr;
        }
    }
    m_tree.EnableWindow(FALSE);
}

void CCANOpenRxPDOMappingPage::ExpandTree()
{
    for (HTREEITEM category : m_categories) {
        if (category)
            m_tree.Expand(category, TVE_EXPAND);
    }
    if (m_categories[0])
        m_tree.EnsureVisible(m_categories[0]);
}

void CCANOpenRxPDOMappingPage::AddPdoRow(int& row, CPDO* pdo)
{
    // Changes the text in the PDO itself, not just in the list row.
    if (pdo->transmissionType == SyncAcyclic)
        pdo->transmissionTypeText = "Sync";
    const int item = m_list.InsertItem(row, pdo->name, pdo->enabled ? 1 : 0);
    m_list.SetItemText(item, 1, pdo->cobIdText);
    m_list.SetItemText(item, 2, pdo->transmissionTypeText);
    // Zero marks a PDO row; object rows carry the pointer to their mapped entry instead.
    m_list.SetItemData(item, 0);
    ++row;
}

void CCANOpenRxPDOMappingPage::AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry)
{
    const int item = m_list.InsertItem(row, "   " + entry->object->name, -1);
    m_list.SetItemText(item, 1, entry->object->indexText + ":" + entry->object->subIndexText);
    // The row keeps a bare pointer, so it must be removed before the entry is destroyed.
    m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(entry));
    ++row;
    ++objectCounter;
}

bool CCANOpenRxPDOMappingPage::WriteMapping()
{
    // Without a container there is nothing to write, which counts as success.
    if (!m_container)
        return true;
    if (m_driveDefaultsChosen) {
        CComPtr<IPellix> pellix = Pellix();
        if (!pellix)
            qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
        PARAMETER_ERRORS error{};
        LONG cobId = 0;
        Check(pellix->GetParameterValueInt(kPdoCobIdEntry, &cobId, &error));
        // Clears bit 31, which in a CANopen PDO COB-ID marks the PDO as not valid: 0x80000200
        // becomes 0x200. The other bits keep the value just read.
        cobId = static_cast<LONG>(static_cast<uint32_t>(cobId) & 0x7FFFFFFFu);
        Check(pellix->SetParameterValueInt(kPdoCobIdEntry, cobId, &error));
        Check(pellix->SetParameterValueInt(kPdoConfigurationEntry, 254, &error));
        LONG result = 0;
        // Both values are set before either is written. A failed call throws out of Check, so the
        // later steps and the container's write do not run.
        Check(pellix->WriteParameterToDrive(kPdoCobIdEntry, &result));
        Check(pellix->WriteParameterToDrive(kPdoConfigurationEntry, &result));
    }
    return m_container->WritePdoConfiguration(Receive, true);
}

void CCANOpenRxPDOMappingPage::Refresh()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("RPDO Mapping");
    if (CDocument* document = GetDocument())
        document->SetTitle("RPDO Mapping");
    SetHelpContext(786, 726);
    // Refresh can run again, so the items are added just once. Their order must match TypeOfItem
    // and ItemOfType: 0 is SyncAcyclic, 1 is Async.
    if (m_typeCombo.GetCount() == 0) {
        m_typeCombo.AddString("Sync");
        m_typeCombo.AddString("Async");
    }
    for (int id : {kRtrAllowedId, kPeriodLabelId, kPeriodId, kPeriodUnitsId}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
    CCANOpenPDOMappingPage::Refresh();
}
