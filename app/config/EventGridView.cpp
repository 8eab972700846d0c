/*
 * Carries edits between grid cells and the event action editors and writes them to the drive
 * together. Each event row has an editor owned by m_editors, while the grid's item data holds a
 * plain pointer to it, so the two are always cleared together. When a cell edit ends,
 * OnGridEndEdit calls the derived view's EndCellEdit, which uses the Take methods here; they
 * change the editor and redraw the cell, or call Refuse. Loading, applying and reverting act on
 * the whole transfer class, not on single rows.
 */
#include "app/config/EventGridView.h"

#include <QTableWidget>
#include <QToolTip>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/EventResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CEventGridView, CQVXSetupView)
ON_NOTIFY(GVN_BEGINLABELEDIT, IDC_EVENT_GRID, &CEventGridView::OnGridBeginEdit)
ON_NOTIFY(GVN_ENDLABELEDIT, IDC_EVENT_GRID, &CEventGridView::OnGridEndEdit)
ON_NOTIFY(NM_CLICK, IDC_EVENT_GRID, &CEventGridView::OnGridClick)
END_MESSAGE_MAP()

namespace {

constexpr UINT kHelpGroup = 730;

}  // namespace

// The comma expression makes EnsureEventResources run before the base class constructor receives
// the template number.
CEventGridView::CEventGridView(UINT templateId, UINT helpTopic, const char* frameTitle)
    : CQVXSetupView((EnsureEventResources(), templateId), 0),
      m_helpTopic(helpTopic),
      m_frameTitle(frameTitle)
{
}

CEventGridView::~CEventGridView() = default;

IDriveAdapter* CEventGridView::GetAdapter() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetDriveAdapter() : nullptr;
}

qvx_drive::TransferManager* CEventGridView::GetManager() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

bool CEventGridView::HasExclusiveAccess() const
{
    IEditingServices* services = GetEditingServices();
    // Without editing services access counts as exclusive, so only the fields' own state decides
    // what can be edited.
    return services == nullptr || services->HasExclusiveAccess();
}

void CEventGridView::InitView()
{
    SetHelpContext(m_helpTopic, kHelpGroup);
}

void CEventGridView::OnInitialUpdate()
{
    m_grid.SubclassDlgItem(IDC_EVENT_GRID, this);
    m_grid.SetDefaultCellBkColor(kReadOnlyBack);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(m_frameTitle);
    try {
        // Loads the drive's event actions; the edits start from them.
        EventActionEditor loader(GetAdapter(), GetManager(), 0);
        // Open reads the whole transfer class, so the loader's event number does not matter and
        // the editor can be dropped afterwards. A COM error is shown and the view still opens.
        loader.Open();
    } catch (const _com_error& error) {
        AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
    }
    CQVXSetupView::OnInitialUpdate();
}

void CEventGridView::Refresh()
{
    CQVXSetupView::Refresh();
    // The grid has no window until OnInitialUpdate has attached it, so an earlier refresh leaves
    // it alone.
    if (m_grid.GetSafeHwnd() != nullptr)
        FillGrid();
}

EventActionEditor* CEventGridView::GetRowEditor(int row) const
{
    // Rows without an editor hold 0 here and give null. The editor column's item data must
    // therefore hold nothing but these pointers.
    return reinterpret_cast<EventActionEditor*>(m_grid.GetItemData(row, EditorColumn()));
}

EventActionEditor* CEventGridView::NewRowEditor(int row, int event)
{
    auto editor = std::make_unique<EventActionEditor>(GetAdapter(), GetManager(), event);
    editor->SetWindow(this);
    EventActionEditor* raw = editor.get();
    // The vector owns the editor through a unique_ptr, so the raw pointer stays valid when the
    // vector grows: the owners move, the editor does not.
    m_editors.push_back(std::move(editor));
    m_grid.SetItemData(row, EditorColumn(), reinterpret_cast<LPARAM>(raw));
    return raw;
}

void CEventGridView::DeleteRowEditor(int row)
{
    EventActionEditor* editor = GetRowEditor(row);
    if (editor == nullptr)
        return;
    // The cell's pointer is cleared before the editor is freed, so the row never points to a
    // deleted object.
    m_grid.SetItemData(row, EditorColumn(), 0);
    std::erase_if(m_editors,
                  [editor](const std::unique_ptr<EventActionEditor>& owned) { return owned.get() == editor; });
}

void CEventGridView::DeleteAllEditors()
{
    if (m_grid.GetSafeHwnd() != nullptr) {
        for (int row = 0; row < m_grid.GetRowCount(); ++row)
            m_grid.SetItemData(row, EditorColumn(), 0);
    }
    m_editors.clear();
}

std::string CEventGridView::HeaderText(int field)
{
    // The captions and units do not depend on the event.
    EventActionEditor editor(GetAdapter(), GetManager(), 0);
    std::string label;
    std::string units;
    editor.GetFieldLabel(field, label);
    editor.GetFieldUnits(field, units);
    // A time field gives its caption followed by " [ms]"; a field with empty units gives the
    // caption alone.
    return units.empty() ? label : label + " [" + units + "]";
}

void CEventGridView::StyleValueCell(int row, int column, EventActionEditor& editor, int field)
{
    // A cell can be edited only with exclusive access and when the drive has the parameter. State
    // and colour are set in both cases, so a cell that becomes editable again loses its read-only
    // look.
    const bool editable = HasExclusiveAccess() && editor.IsFieldEnabled(field);
    m_grid.SetItemState(row, column, editable ? 0 : GVIS_READONLY);
    m_grid.SetItemBkColour(row, column, editable ? kEditableBack : kReadOnlyBack);
}

void CEventGridView::StyleEmptyCell(int row, int column)
{
    m_grid.SetItemText(row, column, "");
    m_grid.SetItemState(row, column, GVIS_READONLY);
    m_grid.SetItemBkColour(row, column, kReadOnlyBack);
}

void CEventGridView::ShowActionCell(int row, int column, EventActionEditor& editor)
{
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(EventActionEditor::kActionField, entries);
    std::vector<std::string> options;
    for (const QVXDataEditor::EnumEntry& entry : entries)
        options.push_back(entry.text);
    m_grid.SetCellCombo(row, column, options, CBS_DROPDOWNLIST);
    int action = 0;
    std::string text;
    if (editor.GetEnum(EventActionEditor::kActionField, action)) {
        // The list offers only what the event allows, but the current action's text is sought
        // among all actions, so one that can no longer be chosen still shows its name.
        for (const QVXDataEditor::EnumEntry& entry : EventActionEntries()) {
            if (entry.value == action)
                text = entry.text;
        }
    }
    m_grid.SetItemText(row, column, text);
    StyleValueCell(row, column, editor, EventActionEditor::kActionField);
}

void CEventGridView::ShowNumberCell(int row, int column, EventActionEditor& editor, int field)
{
    int value = 0;
    m_grid.SetItemText(row, column, editor.GetInt(field, value) ? std::to_string(value) : std::string());
    StyleValueCell(row, column, editor, field);
}

bool CEventGridView::TakeActionCell(int row, int column, EventActionEditor& editor)
{
    const std::string chosen = m_grid.GetItemText(row, column);
    bool taken = false;
    // The text is matched against all actions, and the editor decides whether the event accepts
    // the one found.
    for (const QVXDataEditor::EnumEntry& entry : EventActionEntries()) {
        if (entry.text == chosen) {
            taken = editor.ChangeEnum(EventActionEditor::kActionField, entry.value);
            break;
        }
    }
    // Redrawn whether taken or not, so after a refusal the cell shows the action the editor still
    // holds.
    ShowActionCell(row, column, editor);
    return taken;
}

bool CEventGridView::TakeNumberCell(int row, int column, EventActionEditor& editor, int field)
{
    std::int32_t value = 0;
    // A text that is no 32-bit integer never reaches the editor, which therefore has no error to
    // hand over; the range message is asked for directly.
    if (!ParseInt32(m_grid.GetItemText(row, column), value)) {
        Refuse(editor.RangeMessage(field));
        return false;
    }
    if (!editor.ChangeInt(field, value)) {
        Refuse(editor);
        return false;
    }
    ShowNumberCell(row, column, editor, field);
    return true;
}

void CEventGridView::Refuse(EventActionEditor& editor)
{
    std::string text;
    editor.TakeError(text);
    Refuse(text);
}

void CEventGridView::Refuse(const std::string& text)
{
    // IsDataValid reads this flag after it has ended an open edit, since ending the edit gives it
    // no answer of its own.
    m_lastEditRefused = true;
    m_lastRefusal = text;
    m_grid.ShowBalloonTip("Input Error", text, TTI_ERROR);
    // Shown at the refused cell rather than at the grid's foot.
    QTableWidget* table = m_grid.Table();
    // The ending row and column are -1 outside OnGridEndEdit. The table then has no item for them,
    // and only the balloon above appears.
    QTableWidgetItem* item = table != nullptr ? table->item(m_endingRow, m_endingColumn) : nullptr;
    if (item != nullptr && table->isVisible()) {
        const QRect cell = table->visualItemRect(item);
        // The tooltip is rich text, so the message is escaped; a "<" in it would otherwise be read
        // as markup.
        const QString shown = QStringLiteral("<b>Input Error</b><br>%1").arg(Cp1252ToQString(text).toHtmlEscaped());
        QToolTip::showText(table->viewport()->mapToGlobal(cell.bottomLeft()), shown, table->viewport());
    }
}

BOOL CEventGridView::PreTranslateMessage(MSG* pMsg)
{
    // While a cell is being edited, Return and Escape belong to the cell. FALSE lets the message
    // go on to its window instead of the base class handling it for the whole page.
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) &&
        m_grid.GetSafeHwnd() != nullptr && m_grid.IsEditing())
        return FALSE;
    return CQVXSetupView::PreTranslateMessage(pMsg);
}

void CEventGridView::ClickCell(int, int) {}

void CEventGridView::OnGridBeginEdit(NMHDR*, LRESULT* result)
{
    // The page becomes pending as soon as an edit begins, even if the value is later refused or
    // left unchanged.
    SetApplyState(true, 0);
    *result = 0;
}

void CEventGridView::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* grid = reinterpret_cast<NM_GRIDVIEW*>(header);
    m_lastEditRefused = false;
    // Kept for Refuse, which places its tooltip at this cell.
    m_endingRow = grid->iRow;
    m_endingColumn = grid->iColumn;
    // Stays false when EndCellEdit throws, so the notification then answers -1 and the edit is
    // rejected.
    bool taken = false;
    try {
        taken = EndCellEdit(grid->iRow, grid->iColumn);
    } catch (const _com_error& error) {
        AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
    }
    m_endingRow = m_endingColumn = -1;
    *result = taken ? 0 : -1;
}

void CEventGridView::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* grid = reinterpret_cast<NM_GRIDVIEW*>(header);
    ClickCell(grid->iRow, grid->iColumn);
    *result = 0;
}

void CEventGridView::OnApply()
{
    if (!IsModified())
        return;
    // A failed write (a thrown server error included) is told by the
    // framework's apply, and the page stays pending.
    EventActionEditor writer(GetAdapter(), GetManager(), 0);
    // One editor is enough: Apply writes the whole transfer class, which includes the changes made
    // through the row editors.
    if (!writer.Apply()) {
        field_glue::ShowApplyError(writer);
        return;
    }
    SetApplyState(false, 0);
}

bool CEventGridView::IsDataValid()
{
    // Cleared first so that an earlier refusal does not block the page. Ending the edit runs
    // OnGridEndEdit, and a Refuse on that path sets the flag again before it is tested.
    m_lastEditRefused = false;
    if (m_grid.GetSafeHwnd() != nullptr && m_grid.IsEditing())
        m_grid.EndEditing();
    if (m_lastEditRefused)
        return false;
    qvx_drive::TransferManager* manager = GetManager();
    if (manager == nullptr || manager->ApproveChange(EventActionEditor::kTransferClass))
        return true;
    // When the change is not approved, the rows and their editors are rebuilt from the model and
    // the page counts as not valid.
    FillGrid();
    return false;
}

void CEventGridView::OnCloseView()
{
    DeleteAllEditors();
    if (qvx_drive::TransferManager* manager = GetManager()) {
        try {
            // Edits that were not applied are dropped on closing. A COM error is shown here
            // instead of leaving the close handler.
            manager->RevertTransfer(EventActionEditor::kTransferClass);
        } catch (const _com_error& error) {
            AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
        }
    }
}

void CEventGridView::OnRevert()
{
    // The old editors go before the revert, and FillGrid then makes new ones that show the
    // reverted values.
    DeleteAllEditors();
    if (qvx_drive::TransferManager* manager = GetManager())
        manager->RevertTransfer(EventActionEditor::kTransferClass);
    if (m_grid.GetSafeHwnd() != nullptr)
        FillGrid();
}
