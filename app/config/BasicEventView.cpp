/*
 * Fills a grid with one row for each basic drive event that the I/O function catalog marks
 * available, and passes cell edits to that row's own EventActionEditor. FillGrid creates the
 * editors and shows their values; EndCellEdit later finds the editor by row number, so rows and
 * editors have to be rebuilt together. The latch check box has no storage of its own: it reflects
 * the editor's recoveries field.
 */
#include "app/config/BasicEventView.h"

#include "app/events/IoFunctionCatalog.h"
#include "app/resources/EventResources.h"

IMPLEMENT_DYNCREATE(CBasicEventView)

CBasicEventView::CBasicEventView() : CEventGridView(kv_resources::IDD_BASIC_EVENT_VIEW, 759, "Basic Events") {}

void CBasicEventView::FillGrid()
{
    // An open cell edit is ended first, while its row and editor still exist.
    m_grid.EndEditing();
    DeleteAllEditors();
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(3);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetItemText(0, kEventColumn, "Event");
    m_grid.SetItemText(0, kActionColumn, HeaderText(EventActionEditor::kActionField));
    m_grid.SetItemText(0, kLatchColumn, "Latch");

    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        for (int i = 0; i < group.count; ++i) {
            const qvx_events::IoFunctionInfo& record = group.records[i];
            // An event the drive does not have (cleared in the catalog) is
            // not offered.
            if (record.kind != qvx_events::kDriveEvent || !record.basicEvent || !record.available)
                continue;
            const int row = m_grid.InsertRow(record.name);
            EventActionEditor* editor = NewRowEditor(row, record.number);
            ShowActionCell(row, kActionColumn, *editor);
            int recoveries = 0;
            editor->GetInt(EventActionEditor::kRecoveriesField, recoveries);
            m_grid.SetCellCheck(row, kLatchColumn, recoveries == 0);
            StyleValueCell(row, kLatchColumn, *editor, EventActionEditor::kRecoveriesField);
        }
    }
    m_grid.AutoSizeColumns();
    m_grid.Invalidate();
}

bool CBasicEventView::EndCellEdit(int row, int column)
{
    EventActionEditor* editor = GetRowEditor(row);
    if (editor == nullptr)
        return false;
    if (column == kActionColumn)
        return TakeActionCell(row, column, *editor);
    if (column != kLatchColumn)
        return false;
    const bool latched = m_grid.GetCellCheck(row, column) != FALSE;
    // The box writes only 0 or 65535. An event with 3 recoveries shows unchecked; ticking the box
    // writes 0 and clearing it again writes 65535, so the 3 does not come back.
    const bool taken = editor->ChangeInt(EventActionEditor::kRecoveriesField, latched ? 0 : kUnlatched);
    if (!taken)
        Refuse(*editor);
    // Read back after either outcome, so that a refused change leaves the box showing what the
    // editor holds.
    int recoveries = 0;
    editor->GetInt(EventActionEditor::kRecoveriesField, recoveries);
    m_grid.SetCellCheck(row, column, recoveries == 0);
    return taken;
}
