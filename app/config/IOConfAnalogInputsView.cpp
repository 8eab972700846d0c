/*
 * Shows the analog inputs that have a function in a grid, one row per function, with editable
 * scale, offset and deadband and live readings. Refresh rebuilds it: it drops the old rows, finds
 * the functions of each input, makes an editor per function and, when connected, starts a timer
 * that runs ReadLiveValues. The view owns the editors in m_editors while the grid rows hold plain
 * pointers to them, so ClearRows must release both together. A finished cell edit passes through
 * OnEndEdit into the row's editor, whose values OnApply later writes out. m_accepted carries the
 * outcome of the last edit to IsDataValid.
 */
#include "app/config/IOConfAnalogInputsView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/editors/AISigCnvEditor.h"
#include "app/editors/CreateAnalogInputEditor.h"
#include "app/editors/QVXResourceInputs.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/resources/AnalogInputResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace {

// Two readings per second; ReadLiveValues counts these ticks to decide when to resize the columns.
constexpr int kPollMilliseconds = 500;
constexpr COLORREF kWhite = 0xFFFFFF;
// Grey is the default cell colour and marks cells that cannot be edited; ShowRow paints the
// editable ones white.
constexpr COLORREF kGrey = 0xF0F0F0;
constexpr int kUnitsColumn = 3;
constexpr int kFunctionColumn = 1;
// The editor field behind each column; -1 for none.
constexpr std::array<int, CIOConfAnalogInputsView::kColumnCount> kColumnField = {-1,
                                                                                 -1,
                                                                                 AISigCnvEditor::kScale,
                                                                                 -1,
                                                                                 AISigCnvEditor::kOffset,
                                                                                 AISigCnvEditor::kDeadband,
                                                                                 AISigCnvEditor::kInput,
                                                                                 AISigCnvEditor::kScaled};
// ShowRow fills just these fields. The input and scaled values are left to ReadLiveValues.
constexpr int kEditableFields[] = {AISigCnvEditor::kScale, AISigCnvEditor::kOffset, AISigCnvEditor::kDeadband};

// Inverse of kColumnField: kScale gives 2 and kOffset gives 4. A field without a column gives -1,
// which is not a usable grid column.
int ColumnOf(int field)
{
    for (int column = 0; column < CIOConfAnalogInputsView::kColumnCount; ++column) {
        if (kColumnField[static_cast<std::size_t>(column)] == field)
            return column;
    }
    return -1;
}

// The deadband is cut to a whole number towards zero, so 12.9 shows as 12 and -0.9 as 0. The other
// fields go through the number formatter, with kind 5 for offset and input and kind 6 for the
// rest.
std::string Format(int field, double value)
{
    std::string text;
    if (field == AISigCnvEditor::kDeadband) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(std::trunc(value)));
        return buffer;
    }
    const bool decimals = field == AISigCnvEditor::kOffset || field == AISigCnvEditor::kInput;
    NumberFormatter::Instance().FormatByKind(decimals ? 5 : 6, value, text);
    return text;
}

// Without editing services nobody can deny access, so the answer is yes.
bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

}  // namespace

IMPLEMENT_DYNCREATE(CIOConfAnalogInputsView)

BEGIN_MESSAGE_MAP(CIOConfAnalogInputsView, CQVXFormView)
ON_NOTIFY(GVN_BEGINLABELEDIT, IDC_AI_GRID, &CIOConfAnalogInputsView::OnBeginEdit)
ON_NOTIFY(GVN_ENDLABELEDIT, IDC_AI_GRID, &CIOConfAnalogInputsView::OnEndEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// Evaluated before the base constructor runs, so the dialog template's resources are in place when
// its ID is used.
UINT EnsureTemplate()
{
    EnsureAnalogInputResources();
    return IDD_ANALOG_INPUTS_VIEW;
}
}  // namespace

CIOConfAnalogInputsView::CIOConfAnalogInputsView() : CQVXFormView(EnsureTemplate(), 0) {}

CIOConfAnalogInputsView::~CIOConfAnalogInputsView() = default;

void CIOConfAnalogInputsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Analog Inputs");
    CQVXFormView::OnInitialUpdate();
}

void CIOConfAnalogInputsView::InitView()
{
    // The grid control is subclassed once. The flag stays false after a failed attempt, so a later
    // call tries again.
    if (!m_gridBound)
        m_gridBound = m_grid.SubclassDlgItem(IDC_AI_GRID, this) != FALSE;
    // Row 0 is the heading and column 0 the input's name; rows with an editor start at 1.
    m_grid.SetRowCount(1);
    m_grid.SetColumnCount(kColumnCount);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetBkColor(kWhite);
    m_grid.SetDefaultCellBkColor(kGrey);
    m_grid.SetItemText(0, kFunctionColumn, "Function");
    m_grid.SetItemText(0, kUnitsColumn, "Units");
    // The field headers as a command editor names them.
    IEditingServices* services = GetEditingServices();
    // This editor serves only to supply heading texts and is released when the method returns. It
    // is not added to m_editors.
    std::unique_ptr<AISigCnvEditor> headers = CreateAnalogInputEditor(
        services ? services->GetDriveAdapter() : nullptr, services ? services->GetTransferManager() : nullptr, 0,
        AISigCnvEditor::kPositionCommand, 0);
    for (int field : {AISigCnvEditor::kScale, AISigCnvEditor::kOffset, AISigCnvEditor::kDeadband,
                      AISigCnvEditor::kInput, AISigCnvEditor::kScaled}) {
        std::string label;
        std::string units;
        headers->GetFieldLabel(field, label);
        headers->GetFieldUnits(field, units);
        // These three fields carry their units in the heading, as label [units]. The scale's units
        // are shown per row in the Units column instead, where ShowRow takes them from the row's
        // own editor.
        const bool withUnits =
            field == AISigCnvEditor::kOffset || field == AISigCnvEditor::kDeadband || field == AISigCnvEditor::kInput;
        m_grid.SetItemText(0, ColumnOf(field), withUnits ? label + " [" + units + "]" : label);
    }
    SetHelpContext(kHelpTopic, kHelpId);
}

// Null for the heading row, for a row outside the grid and for a row whose pointer ClearRows has
// zeroed. The pointer is stored as item data of the function cell and does not own the editor.
AISigCnvEditor* CIOConfAnalogInputsView::RowEditor(int row) const
{
    return row >= 1 && row < m_grid.GetRowCount()
               ? reinterpret_cast<AISigCnvEditor*>(m_grid.GetItemData(row, kFunctionColumn))
               : nullptr;
}

// The window is set before Open. The result may be null, in which case Refresh adds no row for
// that function.
std::unique_ptr<AISigCnvEditor> CIOConfAnalogInputsView::MakeEditor(int input, int kind, int list)
{
    IEditingServices* services = GetEditingServices();
    std::unique_ptr<AISigCnvEditor> editor =
        CreateAnalogInputEditor(services ? services->GetDriveAdapter() : nullptr,
                                services ? services->GetTransferManager() : nullptr, input, kind, list);
    if (editor) {
        editor->SetWindow(this);
        editor->Open();
    }
    return editor;
}

// Takes the view back to the heading row alone. It is called before each rebuild and on
// destruction, and is harmless to repeat because a stopped timer leaves m_pollId at zero.
void CIOConfAnalogInputsView::ClearRows()
{
    // The timer goes first, since its callback uses the row editors that are about to be released.
    if (m_pollId != 0) {
        StopPolling(m_pollId);
        m_pollId = 0;
    }
    // The raw pointers are zeroed and the rows deleted before m_editors is cleared, so no row
    // refers to a destroyed editor.
    for (int row = 1; row < m_grid.GetRowCount(); ++row)
        m_grid.SetItemData(row, kFunctionColumn, 0);
    m_grid.DeleteNonFixedRows();
    m_editors.clear();
}

// Adds the row and takes over the editor. Cells start read-only; ShowRow unlocks those the user
// may change.
void CIOConfAnalogInputsView::AddRow(std::unique_ptr<AISigCnvEditor> editor, int input, const std::string& function)
{
    char label[16];
    std::snprintf(label, sizeof label, "AI %d", input + 1);
    const int previous = m_grid.GetRowCount() - 1;
    // Only the row just above is compared, which is enough because Refresh adds the rows of one
    // input in succession. With two functions on input 0, the first row reads "AI 1" and the
    // second has a blank name.
    const bool sameInput = previous >= 1 && RowEditor(previous) != nullptr && RowEditor(previous)->GetInput() == input;
    const int row = m_grid.InsertRow(sameInput ? "" : label);
    for (int column = 1; column < kColumnCount; ++column)
        m_grid.SetItemState(row, column, m_grid.GetItemState(row, column) | GVIS_READONLY);
    // The function: the text after " -- ".
    const std::size_t dash = function.find(" -- ");
    // The separator is four characters long, hence dash + 4: "A -- B" gives "B". A text without
    // the separator is shown whole.
    m_grid.SetItemText(row, kFunctionColumn, dash == std::string::npos ? function : function.substr(dash + 4));
    // The pointer is taken before the editor is moved into m_editors; after the move, editor is
    // null. The object itself stays put when the vector grows, so the stored pointer remains good.
    m_grid.SetItemData(row, kFunctionColumn, reinterpret_cast<LPARAM>(editor.get()));
    m_editors.push_back(std::move(editor));
}

// Copies the editor's settings into the row. Fields that are disabled for this editor are passed
// over, so their cells stay blank, grey and read-only as AddRow left them.
void CIOConfAnalogInputsView::ShowRow(int row)
{
    AISigCnvEditor* editor = RowEditor(row);
    if (editor == nullptr)
        return;
    if (editor->IsFieldEnabled(AISigCnvEditor::kScale)) {
        std::string units;
        editor->GetFieldUnits(AISigCnvEditor::kScale, units);
        m_grid.SetItemText(row, kUnitsColumn, units);
    }
    const bool editable = HasExclusiveAccess();
    for (int field : kEditableFields) {
        if (!editor->IsFieldEnabled(field))
            continue;
        const int column = ColumnOf(field);
        double value = 0.0;
        m_grid.SetItemText(row, column, editor->GetDouble(field, value) ? Format(field, value) : std::string());
        const UINT state = m_grid.GetItemState(row, column);
        // Only the read-only bit changes and other state bits are kept. Without exclusive access
        // the value is still shown, but the cell is locked and grey.
        m_grid.SetItemState(row, column, editable ? state & ~GVIS_READONLY : state | GVIS_READONLY);
        m_grid.SetItemBkColour(row, column, editable ? kWhite : kGrey);
    }
}

void CIOConfAnalogInputsView::Refresh()
{
    // Stops the old timer and releases the old editors before anything new is built, so at most
    // one timer runs for the view.
    ClearRows();
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    qvx_drive::TransferManager* manager = services ? services->GetTransferManager() : nullptr;
    IDriveAdapter* adapter = services ? services->GetDriveAdapter() : nullptr;
    qvx_drive::DriveModel* edited = adapter ? qvx_drive::GetDriveModel(adapter, 1) : nullptr;
    if (pellix && manager != nullptr && edited != nullptr) {
        CQVXResourceInputs inputs(CQVXResourceInputs::kAnalogInputs, pellix, manager, edited);
        for (int input = 0; input < inputs.GetCount(); ++input) {
            std::string text;
            // An input found here gets a single voltage row, and the search through the two
            // configurations is skipped.
            if (inputs.FindInputFunction(input, text)) {
                if (auto editor = MakeEditor(input, AISigCnvEditor::kVoltage, 0)) {
                    AddRow(std::move(editor), input, text);
                    ShowRow(m_grid.GetRowCount() - 1);
                }
                continue;
            }
            // An input can be the command source in both configurations and then gets two rows,
            // with list 0 and list 1. If the first lookup finds velocity feedback, there is one
            // row with list 2 and the second lookup is skipped.
            for (int selector : {0, 1}) {
                // Reset on each pass, so a lookup that finds nothing is not mistaken for the
                // previous result.
                int row = CQVXResourceInputs::kNoFunction;
                inputs.GetInputFunctionText(input, selector, row, text);
                if (row != CQVXResourceInputs::kNoFunction) {
                    int kind = AISigCnvEditor::kCurrentCommand;
                    int list = 2;
                    switch (row) {
                    case CQVXResourceInputs::kCommandRow: {
                        const qvx_drive::CommandConfiguration* configuration =
                            edited->GetControl().GetDriveConfiguration().GetConfiguration(selector);
                        list = selector;
                        // The position loop is tested first, then the velocity loop. Anything
                        // else, including a missing configuration, is treated as a current
                        // command.
                        kind = configuration && configuration->UsesPositionLoop() ? AISigCnvEditor::kPositionCommand
                               : configuration && configuration->GetLoopKind() == qvx_drive::kLoopVelocity
                                   ? AISigCnvEditor::kVelocityCommand
                                   : AISigCnvEditor::kCurrentCommand;
                        break;
                    }
                    case CQVXResourceInputs::kVelocityFeedbackRow:
                        kind = AISigCnvEditor::kVelocityFeedback;
                        break;
                    case CQVXResourceInputs::kPositionFeedbackRow:
                        kind = AISigCnvEditor::kPositionFeedback;
                        break;
                    case CQVXResourceInputs::kMotorTemperatureRow:
                        kind = AISigCnvEditor::kMotorTemperature;
                        break;
                    default:
                        kind = AISigCnvEditor::kCurrentLimit;
                        break;
                    }
                    if (auto editor = MakeEditor(input, kind, list)) {
                        AddRow(std::move(editor), input, text);
                        ShowRow(m_grid.GetRowCount() - 1);
                    }
                }
                // The second configuration is asked only when the first
                // lookup found its command or nothing.
                if (row != CQVXResourceInputs::kCommandRow && row != CQVXResourceInputs::kNoFunction)
                    break;
            }
        }
    }
    // Fits the columns to the new contents first, so that SizeColumns starts from these widths and
    // not from those of the previous rows.
    m_grid.AutoSizeColumns();
    SizeColumns();
    LONG status = 0;
    // Live values are polled only when the status call succeeds and reports 1. The callback
    // captures this, so the timer must be stopped before the view goes away; OnDestroy does that
    // through ClearRows.
    if (pellix && SUCCEEDED(pellix->GetConnectionStatus(&status)) && status == 1)
        m_pollId = StartPolling(kPollMilliseconds, [this] { ReadLiveValues(); });
    CQVXFormView::Refresh();
}

// Refits the columns without letting one shrink, so they do not jump as live values change length.
// A column at 60 that would now fit in 45 goes back to 60, and one that needs 70 grows. Scale,
// offset and deadband get at least 50. Columns 0 and 1 simply take the automatic width.
void CIOConfAnalogInputsView::SizeColumns()
{
    // Leaves the layout alone while the user is typing in a cell.
    if (m_grid.IsEditing())
        return;
    std::array<int, kColumnCount> widths{};
    for (int column = 2; column < kColumnCount; ++column) {
        widths[static_cast<std::size_t>(column)] = m_grid.GetColumnWidth(column);
        const int field = kColumnField[static_cast<std::size_t>(column)];
        if (field == AISigCnvEditor::kScale || field == AISigCnvEditor::kOffset || field == AISigCnvEditor::kDeadband)
            widths[static_cast<std::size_t>(column)] = std::max(widths[static_cast<std::size_t>(column)], 50);
    }
    m_grid.AutoSizeColumns();
    for (int column = 2; column < kColumnCount; ++column) {
        if (m_grid.GetColumnWidth(column) < widths[static_cast<std::size_t>(column)])
            m_grid.SetColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
}

// Timer callback that reloads each row's editor and shows the input and scaled values with their
// units. If a value cannot be read, its cell keeps the previous text.
void CIOConfAnalogInputsView::ReadLiveValues()
{
    // Static, so the count runs on across rebuilds and is shared by all instances of the view.
    static int ticks = 0;
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        AISigCnvEditor* editor = RowEditor(row);
        if (editor == nullptr)
            continue;
        editor->Reload();
        for (int field : {AISigCnvEditor::kInput, AISigCnvEditor::kScaled}) {
            if (!editor->IsFieldEnabled(field))
                continue;
            double value = 0.0;
            std::string units;
            editor->GetFieldUnits(field, units);
            if (editor->GetDouble(field, value))
                m_grid.SetItemText(row, ColumnOf(field), Format(field, value) + " " + units);
        }
    }
    // Every tenth tick, about five seconds apart with one view polling at 500 ms, since fitting
    // the columns on each reading is not needed.
    if (++ticks % 10 == 0)
        SizeColumns();
    m_grid.Invalidate();
}

// An open cell edit is ended first, so that its text is judged by OnEndEdit before m_accepted is
// read.
bool CIOConfAnalogInputsView::IsDataValid()
{
    if (m_grid.IsEditing())
        m_grid.EndEditing();
    return m_accepted;
}

void CIOConfAnalogInputsView::OnApply()
{
    if (!IsModified())
        return;
    bool applied = true;
    // A failure does not stop the loop: the remaining rows are still applied, and each failing one
    // reports its own error.
    for (const auto& editor : m_editors) {
        if (editor && !editor->Apply()) {
            field_glue::ShowApplyError(*editor);
            applied = false;
        }
    }
    // A row that was not written keeps the view pending; the framework's
    // apply tells the user.
    if (applied)
        SetApplyState(false, 0);
}

// Returning TRUE consumes the key. Enter with no cell open, like every other message, goes on to
// the base class.
BOOL CIOConfAnalogInputsView::PreTranslateMessage(MSG* pMsg)
{
    // Enter ends a cell edit; it neither applies nor closes the view.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_grid.IsEditing()) {
        m_grid.EndEditing();
        return TRUE;
    }
    return CQVXFormView::PreTranslateMessage(pMsg);
}

void CIOConfAnalogInputsView::OnBeginEdit(NMHDR*, LRESULT* result)
{
    // Opening a cell already marks the view as changed, before any new value exists, so OnApply
    // will not return early.
    SetApplyState(true, 0);
    *result = 0;
}

void CIOConfAnalogInputsView::OnEndEdit(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // Assumed good until a check below fails, so the early return for a row without an editor or a
    // column that cannot be edited also counts as accepted.
    m_accepted = true;
    const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(header);
    const int row = nm->iRow;
    const int column = nm->iColumn;
    const int field = column >= 0 && column < kColumnCount ? kColumnField[static_cast<std::size_t>(column)] : -1;
    AISigCnvEditor* editor = RowEditor(row);
    if (editor == nullptr ||
        (field != AISigCnvEditor::kScale && field != AISigCnvEditor::kOffset && field != AISigCnvEditor::kDeadband))
        return;
    // The whole text must be a finite decimal number.
    double value = 0.0;
    const std::string text = m_grid.GetItemText(row, column);
    std::string error;
    // ChangeDouble is tried only for text that parsed to a finite number. It can still refuse the
    // value, and then the editor supplies the reason through TakeError.
    if (!ParseDecimal(TrimBlanks(std::string_view(text)), value) || !std::isfinite(value)) {
        error = "Please enter a number.";
    } else if (editor->ChangeDouble(field, value)) {
        // The whole row is shown again from the editor, which replaces the typed text with the
        // formatted value: a deadband typed as 12.0 and stored as such reads 12.
        ShowRow(row);
        return;
    } else {
        editor->TakeError(error);
    }
    // Blocks IsDataValid, then opens the same cell again with the reason in a balloon, so the user
    // can correct the entry in place.
    m_accepted = false;
    m_grid.EditCell(row, column);
    m_grid.ShowBalloonTip("Input Error", error, TTI_WARNING);
}

void CIOConfAnalogInputsView::OnDestroy()
{
    // Done before the base handler, while the grid window still exists, because ClearRows works on
    // both the timer and the grid.
    ClearRows();
    CQVXFormView::OnDestroy();
}
