/*
 * Lays out the configurable events of the I/O function catalog as grid rows under groups that open
 * and close. FillGrid counts the configurable events of each group and then lets InsertGroupRows
 * build the rows; ToggleGroup removes the rows of one group and rebuilds them through the same
 * method. Each event row has its own editor, which must go before its row does. The counts and the
 * open flags are shared by all instances of the view, and InsertGroupRows trusts the count stored
 * by the last fill.
 */
#include "app/config/EventConfigView.h"

#include <array>

#include "app/events/IoFunctionCatalog.h"
#include "app/resources/EventResources.h"
#include "platform/ui/NumberText.h"

IMPLEMENT_DYNCREATE(CEventConfigView)

namespace {

// Per catalog group: its number of configurable events at the last fill and
// whether it is open. Program-wide; all groups start closed.
std::array<int, qvx_events::kIoFunctionGroupCount> g_configurable{};
std::array<bool, qvx_events::kIoFunctionGroupCount> g_expanded{};

// The item data of a group's first row: the group index, marked so that
// group 0 differs from a row without a group.
constexpr LPARAM kGroupMarker = 0x10000;

// An event the drive does not have (cleared in the catalog) is not offered.
bool IsConfigurable(const qvx_events::IoFunctionInfo& record)
{
    return record.kind == qvx_events::kDriveEvent && record.advancedEvent != 0 && record.available != 0;
}

bool ValidGroup(int group)
{
    return group >= 0 && group < qvx_events::kIoFunctionGroupCount;
}

}  // namespace

CEventConfigView::CEventConfigView() : CEventGridView(kv_resources::IDD_EVENT_CONFIG_VIEW, 760, "Advanced Events") {}

bool CEventConfigView::IsGroupExpanded(int group)
{
    return ValidGroup(group) && g_expanded[static_cast<std::size_t>(group)];
}

void CEventConfigView::SetGroupExpanded(int group, bool expanded)
{
    if (ValidGroup(group))
        g_expanded[static_cast<std::size_t>(group)] = expanded;
}

int CEventConfigView::GetConfigurableCount(int group)
{
    // A group number out of range answers 0, and so does each group before the first fill.
    return ValidGroup(group) ? g_configurable[static_cast<std::size_t>(group)] : 0;
}

void CEventConfigView::OnInitialUpdate()
{
    // The marks are made before the base class starts up, so they are complete when FillGrid hands
    // them to the grid. Magenta is the mask colour and is drawn transparent; the order in the
    // strip has to match the Mark enum, collapsed first.
    m_marks.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    m_marks.Add(kv_resources::EventGroupMarkStrip(), RGB(255, 0, 255));
    CEventGridView::OnInitialUpdate();
}

int CEventConfigView::GetRowGroup(int row) const
{
    // The header row and rows outside the grid count as having no group.
    if (row < 1 || row >= m_grid.GetRowCount())
        return -1;
    // Group 3 is stored as 0x10003 and comes back as 3. Group 0 is stored as 0x10000, which the
    // marker bit tells apart from the 0 of an unmarked row.
    const LPARAM data = m_grid.GetItemData(row, kGroupColumn);
    return (data & kGroupMarker) != 0 ? static_cast<int>(data & ~kGroupMarker) : -1;
}

void CEventConfigView::FillGrid()
{
    // The order matters: an open cell edit ends while its editor still exists, and the editors go
    // while the rows that point to them are still there to be cleared.
    m_grid.EndEditing();
    DeleteAllEditors();
    m_grid.DeleteAllItems();
    m_grid.SetImageList(&m_marks);
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        int count = 0;
        for (int i = 0; i < group.count; ++i)
            count += IsConfigurable(group.records[i]) ? 1 : 0;
        g_configurable[static_cast<std::size_t>(g)] = count;
    }

    m_grid.SetColumnCount(kColumnCount);
    // Only the header row exists at first; the groups insert their own rows from row 1 on.
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(2);
    m_grid.SetItemText(0, kGroupColumn, "Group");
    m_grid.SetItemText(0, kEventColumn, "Event");
    m_grid.SetItemText(0, kDelayColumn, HeaderText(EventActionEditor::kDelayField));
    m_grid.SetItemText(0, kActionColumn, HeaderText(EventActionEditor::kActionField));
    m_grid.SetItemText(0, kRecoveryColumn, HeaderText(EventActionEditor::kRecoveryField));
    m_grid.SetItemText(0, kNoRepeatColumn, HeaderText(EventActionEditor::kNoRepeatField));
    m_grid.SetItemText(0, kRecoveriesColumn, HeaderText(EventActionEditor::kRecoveriesField));

    int row = 1;
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        // A group without configurable events gets no row, and the next group takes its place.
        if (g_configurable[static_cast<std::size_t>(g)] > 0)
            row = InsertGroupRows(g, row);
    }
    m_grid.AutoSizeColumns();
    m_grid.Invalidate();
}

// The group's name shares a row with its first event. With three configurable events starting at
// row 5, an open group fills rows 5 to 7 and answers 8; a closed one fills row 5 only and answers
// 6.
int CEventConfigView::InsertGroupRows(int g, int row)
{
    const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
    const int count = g_configurable[static_cast<std::size_t>(g)];
    const bool expanded = g_expanded[static_cast<std::size_t>(g)];
    const int first = m_grid.InsertRow(group.name, row);
    m_grid.SetItemData(first, kGroupColumn, kGroupMarker | g);
    // A group with a single event has no mark and shows its event whatever its open flag says.
    if (count > 1)
        m_grid.SetItemImage(first, kGroupColumn, expanded ? kExpandedMark : kCollapsedMark);
    if (count > 1 && !expanded) {
        // A closed group's row gets no editor, so its cells are blanked and read-only, and
        // EndCellEdit answers false for them.
        for (int column = kEventColumn; column < kColumnCount; ++column)
            StyleEmptyCell(first, column);
        return first + 1;
    }
    int next = first;
    for (int i = 0; i < group.count; ++i) {
        const qvx_events::IoFunctionInfo& record = group.records[i];
        if (!IsConfigurable(record))
            continue;
        // The first event reuses the row that carries the group name. After it, next is always
        // beyond first, so each further event inserts a row of its own.
        const int at = next == first ? first : m_grid.InsertRow("", next);
        m_grid.SetItemText(at, kEventColumn, record.name);
        EventActionEditor* editor = NewRowEditor(at, record.number);
        ShowNumberCell(at, kDelayColumn, *editor, EventActionEditor::kDelayField);
        ShowActionCell(at, kActionColumn, *editor);
        ShowNumberCell(at, kRecoveryColumn, *editor, EventActionEditor::kRecoveryField);
        ShowNumberCell(at, kNoRepeatColumn, *editor, EventActionEditor::kNoRepeatField);
        ShowRecoveriesCell(at, kRecoveriesColumn, *editor);
        next = at + 1;
    }
    return next;
}

void CEventConfigView::ShowRecoveriesCell(int row, int column, EventActionEditor& editor)
{
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(EventActionEditor::kRecoveriesField, entries);
    int value = 0;
    editor.GetInt(EventActionEditor::kRecoveriesField, value);
    std::vector<std::string> options;
    std::string text;
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        options.push_back(entry.text);
        if (entry.value == value)
            text = entry.text;
    }
    // A stored number that matches no choice is shown as digits and added to the list, so the cell
    // shows the real value instead of staying blank.
    if (text.empty()) {
        text = std::to_string(value);
        options.push_back(text);
    }
    // CBS_DROPDOWN lets the user type a number as well as pick a choice, which is why
    // TakeRecoveriesCell has to parse the text.
    m_grid.SetCellCombo(row, column, options, CBS_DROPDOWN);
    m_grid.SetItemText(row, column, text);
    StyleValueCell(row, column, editor, EventActionEditor::kRecoveriesField);
}

bool CEventConfigView::TakeRecoveriesCell(int row, int column, EventActionEditor& editor)
{
    const std::string typed = m_grid.GetItemText(row, column);
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(EventActionEditor::kRecoveriesField, entries);
    std::int32_t value = 0;
    bool known = false;
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        if (entry.text == typed) {
            value = entry.value;
            known = true;
        }
    }
    // Choice texts are compared first because they need not be numbers. Only a text that matches
    // none of them is parsed, and one that is no number is refused before the editor is asked.
    if (!known && !ParseInt32(typed, value)) {
        Refuse(editor.RangeMessage(EventActionEditor::kRecoveriesField));
        return false;
    }
    if (!editor.ChangeInt(EventActionEditor::kRecoveriesField, value)) {
        Refuse(editor);
        return false;
    }
    // Shows the cell again from the editor, so typed digits that equal a choice's value turn into
    // that choice's text.
    ShowRecoveriesCell(row, column, editor);
    return true;
}

bool CEventConfigView::EndCellEdit(int row, int column)
{
    EventActionEditor* editor = GetRowEditor(row);
    if (editor == nullptr)
        return false;
    switch (column) {
    case kActionColumn:
        return TakeActionCell(row, column, *editor);
    case kDelayColumn:
        return TakeNumberCell(row, column, *editor, EventActionEditor::kDelayField);
    case kRecoveryColumn:
        return TakeNumberCell(row, column, *editor, EventActionEditor::kRecoveryField);
    case kNoRepeatColumn:
        return TakeNumberCell(row, column, *editor, EventActionEditor::kNoRepeatField);
    case kRecoveriesColumn:
        return TakeRecoveriesCell(row, column, *editor);
    default:
        return false;
    }
}

void CEventConfigView::ClickCell(int row, int column)
{
    if (column == kGroupColumn && GetRowGroup(row) >= 0)
        ToggleGroup(row);
}

void CEventConfigView::ToggleGroup(int row)
{
    const int g = GetRowGroup(row);
    if (g < 0)
        return;
    m_grid.EndEditing();
    // The group's rows run to the next group's first row or the end.
    int end = row + 1;
    // The end must be found before anything is deleted. For a group at row 4 with the next group
    // at row 7 the loop stops at 7, and rows 6, 5 and 4 go.
    while (end < m_grid.GetRowCount() && GetRowGroup(end) < 0)
        ++end;
    // Going from the bottom up keeps the numbers of the rows still to be deleted unchanged. The
    // editor goes first because it is found through the row's item data.
    for (int r = end - 1; r >= row; --r) {
        DeleteRowEditor(r);
        m_grid.DeleteRow(r);
    }
    // Flipped before the rows are rebuilt, as InsertGroupRows reads the flag to choose between one
    // row and all of them.
    g_expanded[static_cast<std::size_t>(g)] = !g_expanded[static_cast<std::size_t>(g)];
    InsertGroupRows(g, row);
    m_grid.Invalidate();
}
