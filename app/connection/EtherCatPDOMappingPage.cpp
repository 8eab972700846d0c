/*
 * Presents one PDO as a list of 16-bit words beside a tree of mappable objects, with a menu of
 * presets and a bar for the words used. A derived class supplies the tree's groups, the direction
 * and the title. Each object row carries a pointer to its mapping entry, and OnRowSelected goes
 * from there to the PDO to decide which buttons apply. The size column is more than display: its
 * text tells the selection code where an object of several rows begins.
 */
#include "app/connection/EtherCatPDOMappingPage.h"

#include <cstdio>

#include "app/resources/EtherCatPdoMappingResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

BEGIN_MESSAGE_MAP(CEtherCatPDOMappingPage, CPDOMappingPage)
END_MESSAGE_MAP()

CEtherCatPDOMappingPage::CEtherCatPDOMappingPage() : CPDOMappingPage(kTemplateId)
{
    kv_resources::RegisterEtherCatPdoMappingResources();
}

void CEtherCatPDOMappingPage::DoDataExchange(CDataExchange* pDX)
{
    CPDOMappingPage::DoDataExchange(pDX);
    // Ties the member to the control; Refresh and UpdateCapacityBar work through it.
    DDX_Control(pDX, kCapacityId, m_capacityBar);
}

BOOL CEtherCatPDOMappingPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The distance from the first command is the mode: 32868 loads mode 3, "Profile Current". Ids
    // outside the range go to the base page.
    const UINT id = LOWORD(wParam);
    if (id < kFirstPresetCommand || id > kLastPresetCommand)
        return CPDOMappingPage::OnCommand(wParam, lParam);
    try {
        LoadPreset(static_cast<int>(id - kFirstPresetCommand));
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    // The command counts as handled even when loading failed, as the error has been reported.
    return TRUE;
}

void CEtherCatPDOMappingPage::ShowTitle()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(Title());
    if (CDocument* document = GetDocument())
        document->SetTitle(Title());
}

void CEtherCatPDOMappingPage::Refresh()
{
    SetHelpContext(kHelpArticle, kHelpGroup);
    m_capacityBar.SetRange32(m_capacityMin, m_capacityMax);
    m_capacityBar.SetStep(1);
    ShowButtonImages();
    // Loading a preset changes the mapping, so the button needs exclusive access.
    if (CWnd* loadPreset = GetDlgItem(kLoadPresetId))
        loadPreset->EnableWindow(HasExclusiveAccess() ? TRUE : FALSE);
    if (CWnd* exportButton = GetDlgItem(kExportId))
        exportButton->ShowWindow(SW_HIDE);
    CPDOMappingPage::Refresh();
    ShowTitle();
    // Set again so that this page's article is in force at the end, whatever the base refresh did.
    SetHelpContext(kHelpArticle, kHelpGroup);
}

void CEtherCatPDOMappingPage::CreateTreeCategories()
{
    // Handles are stored in the order of Groups(), because FillTreeCategories pairs the two by
    // index.
    m_groups.clear();
    for (const PdoObjectGroup& group : Groups()) {
        HTREEITEM item = m_tree.InsertItem(group.name, TVI_ROOT, TVI_LAST);
        m_tree.SetItemData(item, kCategoryData);
        m_groups.push_back(item);
    }
}

void CEtherCatPDOMappingPage::FillTreeCategories()
{
    const std::vector<PdoObjectGroup>& groups = Groups();
    for (std::size_t i = 0; i < groups.size() && i < m_groups.size(); ++i) {
        // Only the last group is removed when empty; others stay as bare headings. Its handle
        // becomes null instead of being erased, which ExpandTree allows for, and
        // CreateTreeCategories must run again before a refill.
        const bool any = InsertTreeObjects(m_groups[i], groups[i].ids);
        if (!any && i + 1 == groups.size()) {  // "Extend I/O" without objects
            m_tree.DeleteItem(m_groups[i]);
            m_groups[i] = nullptr;
        }
    }
}

void CEtherCatPDOMappingPage::ExpandTree()
{
    for (HTREEITEM group : m_groups) {
        if (group)
            m_tree.Expand(group, TVE_EXPAND);
    }
    // Expanding can scroll the tree, so the first group is brought back into view.
    if (!m_groups.empty() && m_groups.front())
        m_tree.EnsureVisible(m_groups.front());
}

void CEtherCatPDOMappingPage::CreateListColumns()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    m_list.SetImageList(m_rowImages.get(), LVSIL_SMALL);
    // The columns must be inserted in this order for kColumnIndex (1) and kColumnSize (2) to
    // address them.
    m_list.InsertColumn(0, "PDO Mapping", LVCFMT_LEFT, 297);
    m_list.InsertColumn(kColumnIndex, "Index", LVCFMT_CENTER, 86);
    m_list.InsertColumn(kColumnSize, "Size", LVCFMT_CENTER, 60);
}

void CEtherCatPDOMappingPage::CreatePresetMenu()
{
    m_presetMenu = std::make_unique<CMenu>();
    m_presetMenu->CreatePopupMenu();
    // The position in this list is the mode number, so the order is fixed, and the seven entries
    // must match the command range 32865 to 32871.
    static const char* const kModes[] = {
        "Drive Defaults",
        "Profile Position",
        "Profile Velocity",
        "Profile Current",
        "Synchronous Cyclic Position",
        "Synchronous Cyclic Velocity",
        "Synchronous Cyclic Current",
    };
    for (UINT mode = 0; mode < std::size(kModes); ++mode) {
        m_presetMenu->AppendMenu(MF_STRING, kFirstPresetCommand + mode, kModes[mode]);
        if (mode == 0 || mode == 3)  // after "Drive Defaults" and "Profile Current"
            m_presetMenu->AppendMenu(MF_SEPARATOR);
    }
}

void CEtherCatPDOMappingPage::AddPdoRow(int& row, CPDO* pdo)
{
    const int item = m_list.InsertItem(row, pdo->name, pdo->enabled ? 1 : 0);
    // Holds 0 where object rows hold their entry pointer. The image index is 1 for an enabled PDO,
    // otherwise 0.
    m_list.SetItemData(item, 0);
    ++row;
}

// Adds one row per word of the object but counts the object once. After two 16-bit objects, a
// 32-bit one fills "Word 2" and "Word 3"; only the first of these shows index and size, the second
// shows "-".
void CEtherCatPDOMappingPage::AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry)
{
    // The word number within the PDO: the words of the objects before it.
    uint32_t word = 0;
    if (CPDO* pdo = m_container ? m_container->GetPdo(entry->pdoIndex) : nullptr) {
        for (uint32_t k = 0; k < entry->position; ++k) {
            if (CPDO::pdo_mapped_object* before = pdo->EntryAt(k); before && before->object)
                word += before->object->SizeInWords();
        }
    }
    const CPDOMappableObject& object = *entry->object;
    const auto data = reinterpret_cast<DWORD_PTR>(entry);
    char text[128];
    for (uint32_t k = 0; k < object.SizeInWords(); ++k) {
        std::snprintf(text, sizeof text, "   Word %u - %s", word + k, object.name.c_str());
        const int item = m_list.InsertItem(row, text, -1);
        m_list.SetItemText(item, kColumnIndex, k == 0 ? object.indexText + ":" + object.subIndexText : "-");
        m_list.SetItemText(item, kColumnSize, k == 0 ? object.sizeText : "-");
        // All rows of an object share the same raw pointer, so selecting any of them selects the
        // object. The rows are usable only as long as the entry exists.
        m_list.SetItemData(item, data);
        ++row;
    }
    ++objectCounter;
}

std::string CEtherCatPDOMappingPage::SizeOfRow(int row)
{
    // The checks on the rows above ask for the selected row minus 1 or 2, which can fall before
    // the list; an empty text matches no size.
    if (row < 0 || row >= m_list.GetItemCount())
        return {};
    return m_list.GetItemText(row, kColumnSize);
}

// Row 0 is the PDO itself, so objects occupy rows 1 to n. An object can move up unless its first
// row is 1, and down unless its last row is n.
void CEtherCatPDOMappingPage::OnRowSelected()
{
    const int sel = m_selectedRow;
    CPDO::pdo_mapped_object* entry = EntryOfRow(sel);
    CPDO* pdo = entry && m_container ? m_container->GetPdo(entry->pdoIndex) : nullptr;
    if (entry && entry->object && pdo && pdo->configurable) {
        m_removeButton.EnableWindow(TRUE);
        const int n = m_list.GetItemCount() - 1;  // the rows of objects
        bool up = false;
        bool down = false;
        const CPDOMappableObject& object = *entry->object;
        if (object.is64Bit) {
            // The object's first to fourth row.
            const int first = IsSelectedRow64Bit() ? 0 : IsRowAbove64Bit() ? 1 : IsRowTwoAbove64Bit() ? 2 : 3;
            // Here sel - first is the object's first row and sel + 3 - first its last. For an
            // object in rows 1 to 4 with row 2 selected, first is 1: up is refused, and down is
            // allowed if n is above 4.
            up = sel != 1 + first;
            down = sel + 3 - first < n;
        } else if (object.is32Bit) {
            // The size stands in the first of the two rows; if the selected row lacks it, the
            // second row is selected and the object began one row earlier.
            if (IsSelectedRow32Bit()) {
                up = sel != 1;
                down = sel + 1 < n;
            } else {
                up = sel != 2;
                down = sel < n;
            }
        } else {
            up = sel != 1;
            down = (sel == 1 && n > 1) || (sel != 1 && sel != n);
        }
        m_moveUpButton.EnableWindow(up ? TRUE : FALSE);
        m_moveDownButton.EnableWindow(down ? TRUE : FALSE);
        // Without exclusive access control falls through to the lines that disable all three
        // buttons again.
        if (HasExclusiveAccess()) {
            UpdateCapacityBar();
            return;
        }
    }
    m_removeButton.EnableWindow(FALSE);
    m_moveUpButton.EnableWindow(FALSE);
    m_moveDownButton.EnableWindow(FALSE);
    UpdateCapacityBar();
}

void CEtherCatPDOMappingPage::UpdateCapacityBar()
{
    // Only PDO 0 is measured, as the page maps a single one; without it the bar shows 0.
    CPDO* pdo = m_container ? m_container->GetPdo(0) : nullptr;
    m_capacityBar.SetPos(pdo ? static_cast<int>(pdo->usedSize) : 0);
}

bool CEtherCatPDOMappingPage::WriteMapping()
{
    // With no container there is nothing to write, which counts as success.
    if (!m_container)
        return true;
    return m_container->WritePdoConfiguration(Direction(), false);
}
