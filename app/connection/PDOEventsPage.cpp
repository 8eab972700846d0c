/*
 * Lets the user assign transmit PDOs to six events, shown as two rows in each of three lists, and
 * edit the value, object and direction of the selected event. The current list and selected row
 * form the shared state: together they decide which field of the CAsynchronousTransmission an edit
 * writes to. Drops, selections and edits change that object directly, then refill the lists and
 * mark the page as changed. Two flags, m_filling and m_showingValue, keep the page's own updates
 * of its controls from being taken for user input.
 */
#include "app/connection/PDOEventsPage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// One more than the largest 32-bit value, so a number cut to it still compares as too large
// against a 32-bit limit.
constexpr uint64_t kAbove32Bits = uint64_t{1} << 32;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A cycle time may hold digits, blanks and points: a letter or any other
// punctuation makes it invalid.
bool IsCycleTimeText(const std::string& text)
{
    // The cast matters: the character tests are undefined for negative char values. "-5" fails on
    // the sign and "1e3" on the letter, so neither a sign nor an exponent reaches the number
    // reader. Empty text passes and later reads as 0.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || (std::ispunct(u) && c != '.'))
            return false;
    }
    return true;
}

// A hexadecimal value may hold hexadecimal digits, blanks and points.
bool IsHexText(const std::string& text)
{
    // The "x" of "0x1F" is a letter but no hexadecimal digit, so prefixed values are refused.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((std::isalpha(u) && !std::isxdigit(u)) || (std::ispunct(u) && c != '.'))
            return false;
    }
    return true;
}

// The decimal number a cycle-time text begins with, cut to a whole number;
// numbers beyond 32 bits read as 2^32.
uint64_t ReadCycleTime(const std::string& text)
{
    // Reading stops at the first character that does not fit: "12.7" gives 12 and "5 6" gives 5.
    // Empty text or anything below 1 gives 0.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!(value >= 1.0))
        return 0;
    // Tested before the conversion, because converting a double that does not fit the integer type
    // is undefined.
    if (value >= static_cast<double>(kAbove32Bits))
        return kAbove32Bits;
    return static_cast<uint64_t>(value);
}

// The hexadecimal number a text begins with (after blanks); numbers beyond
// 32 bits read as 2^32.
uint64_t ReadHex(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    uint64_t value = 0;
    // Stops at the first character that is no hexadecimal digit, so "1F.8" reads as 1F: 1 * 16 +
    // 15 = 31.
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Checked after each digit, so the value is below 2^32 before the next multiplication and
        // 64 bits cannot overflow however long the text is.
        if (value >= kAbove32Bits)
            return kAbove32Bits;
    }
    return value;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPDOEventsPage, CTreeListDragAndDropPropPage)
ON_NOTIFY(TVN_BEGINDRAG, CPDOEventsPage::kTreeId, &CPDOEventsPage::OnBeginDragNotify)
ON_NOTIFY(LVN_ITEMCHANGED, CPDOEventsPage::kTimerListId, &CPDOEventsPage::OnTimerListSelection)
ON_NOTIFY(NM_CLICK, CPDOEventsPage::kTimerListId, &CPDOEventsPage::OnTimerListSelection)
ON_NOTIFY(LVN_ITEMCHANGED, CPDOEventsPage::kBitMonitorListId, &CPDOEventsPage::OnBitMonitorListSelection)
ON_NOTIFY(NM_CLICK, CPDOEventsPage::kBitMonitorListId, &CPDOEventsPage::OnBitMonitorListSelection)
ON_NOTIFY(LVN_ITEMCHANGED, CPDOEventsPage::kValueListId, &CPDOEventsPage::OnValueListSelection)
ON_NOTIFY(NM_CLICK, CPDOEventsPage::kValueListId, &CPDOEventsPage::OnValueListSelection)
ON_BN_CLICKED(CPDOEventsPage::kRemoveId, &CPDOEventsPage::OnRemoveClicked)
ON_BN_CLICKED(CPDOEventsPage::kClearAllId, &CPDOEventsPage::OnClearAllClicked)
ON_CBN_SELCHANGE(CPDOEventsPage::kDirectionId, &CPDOEventsPage::OnDirectionSelected)
ON_CBN_SELCHANGE(CPDOEventsPage::kObjectId, &CPDOEventsPage::OnObjectSelected)
ON_EN_CHANGE(CPDOEventsPage::kValueId, &CPDOEventsPage::OnValueTextChanged)
END_MESSAGE_MAP()

CPDOEventsPage::CPDOEventsPage(UINT templateId) : CTreeListDragAndDropPropPage(templateId) {}

CPDOEventsPage::~CPDOEventsPage() = default;

void CPDOEventsPage::ReportComError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_ICONERROR | MB_OK);
}

// Null until a container is set; the handlers that change events test for it.
CAsynchronousTransmission* CPDOEventsPage::Events()
{
    return m_container ? m_container->GetAsynchronousTransmission() : nullptr;
}

void CPDOEventsPage::InitializeContainer()
{
    if (m_container)
        m_container->Initialize();
}

// The order of rows fixes the event: row 0 is the first kind of its list and row 1 the second, so
// the filling of the lists must keep this order. Other rows, including -1 for no selection, and a
// null list give -1.
int CPDOEventsPage::KindOf(const CListCtrl* list, int row) const
{
    if (row != 0 && row != 1)
        return -1;
    if (list == &m_timerList)
        return row == 0 ? CAsynchronousTransmission::Timer1 : CAsynchronousTransmission::Timer2;
    if (list == &m_bitMonitorList)
        return row == 0 ? CAsynchronousTransmission::BitMonitor1 : CAsynchronousTransmission::BitMonitor2;
    if (list == &m_valueList)
        return row == 0 ? CAsynchronousTransmission::ValueChanged : CAsynchronousTransmission::ValueReached;
    return -1;
}

// Reads the digits after the last blank, so "TPDO 12" gives 12. A name without a blank, or without
// a digit after it, gives 0.
int CPDOEventsPage::TpdoNumber(const std::string& name)
{
    const std::size_t blank = name.rfind(' ');
    if (blank == std::string::npos)
        return 0;
    int number = 0;
    for (std::size_t i = blank + 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        number = number * 10 + (name[i] - '0');
        // The bound also keeps the int from overflowing on a long run of digits.
        if (number > 9999)  // no TPDO has such a number
            return 0;
    }
    return number;
}

void CPDOEventsPage::OnListSelection(CListCtrl* list, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // Filling a list or setting its selection sends the same notifications as a click. Without
    // this test they would overwrite the remembered list and row in the middle of a refill.
    if (m_filling)
        return;
    // This is -1 when the row has just lost its selection; the editing handlers then do nothing.
    m_selectedRow = list->GetNextItem(-1, LVNI_SELECTED);
    m_currentList = list;
    UpdateEventControls();
}

void CPDOEventsPage::OnTimerListSelection(NMHDR*, LRESULT* pResult)
{
    OnListSelection(&m_timerList, pResult);
}

void CPDOEventsPage::OnBitMonitorListSelection(NMHDR*, LRESULT* pResult)
{
    OnListSelection(&m_bitMonitorList, pResult);
}

void CPDOEventsPage::OnValueListSelection(NMHDR*, LRESULT* pResult)
{
    OnListSelection(&m_valueList, pResult);
}

// The remembered list and row are left untouched while the lists are refilled, and the selection
// is then put back if that row still exists. The event controls are not updated here, so callers
// that need it do so themselves.
void CPDOEventsPage::RefreshListsKeepingSelection()
{
    m_filling = true;
    RefreshEventLists();
    if (m_currentList && m_selectedRow >= 0 && m_selectedRow < m_currentList->GetItemCount())
        m_currentList->SetItemState(m_selectedRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_filling = false;
}

void CPDOEventsPage::SelectEventRow(CListCtrl* list, int row)
{
    m_filling = true;
    // Only one event can be edited at a time, so the other two lists lose their selection.
    for (CListCtrl* other : {&m_timerList, &m_bitMonitorList, &m_valueList}) {
        if (other != list) {
            for (int i = 0; i < other->GetItemCount(); ++i)
                other->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    if (row >= 0 && row < list->GetItemCount())
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_filling = false;
    m_currentList = list;
    // Read back from the control rather than taken from `row`, so a row outside the list is not
    // remembered as selected.
    m_selectedRow = list->GetNextItem(-1, LVNI_SELECTED);
    UpdateEventControls();
}

void CPDOEventsPage::OnDrop(CListCtrl* target)
{
    if (target == nullptr)
        return;
    // Done before the checks that may end the drop, so the highlight also disappears when nothing
    // is assigned.
    if (m_dropListIndex >= 0)
        target->SetItemState(m_dropListIndex, 0, LVIS_DROPHILITED);
    // A drop that hits no row counts for the last one. In an empty list that gives -1, which
    // KindOf turns down below.
    const int row = m_dropListIndex >= 0 ? m_dropListIndex : target->GetItemCount() - 1;
    if (m_dragItem == nullptr)
        return;
    const DWORD_PTR data = m_tree.GetItemData(m_dragItem);
    CAsynchronousTransmission* events = Events();
    // Tree items with 0 or -1 as data stand for no PDO; other data is used as a pointer to one.
    if (data == 0 || data == static_cast<DWORD_PTR>(-1) || events == nullptr)
        return;
    const auto* pdo = reinterpret_cast<const CPDO*>(data);
    const int number = TpdoNumber(pdo->name);
    const int kind = KindOf(target, row);
    if (kind < 0)
        return;
    // A refused drop leaves the selected event as it was: the value field
    // keeps addressing the event whose value it shows.
    if (events->IsAssigned(kind, number)) {
        char text[128];
        std::snprintf(text, sizeof text, "%s is already assigned to this event.", pdo->name.c_str());
        MessageBox(text, "Invalid PDO Assignment", MB_OK | MB_ICONWARNING);
        return;
    }
    events->Assign(kind, number);
    // Set before the refill so that it restores the row dropped on; SelectEventRow then clears the
    // other lists and updates the controls.
    m_currentList = target;
    m_selectedRow = row;
    RefreshListsKeepingSelection();
    SelectEventRow(target, row);
    SetApplyState(true, 0);
}

void CPDOEventsPage::RemoveAssignedPdo()
{
    CWnd* remove = GetDlgItem(kRemoveId);
    CAsynchronousTransmission* events = Events();
    // The button's enabled state is checked too, so a call that does not come from the button
    // follows the same rule.
    if (remove == nullptr || !remove->IsWindowEnabled() || m_selectedRow < 0 || events == nullptr)
        return;
    auto* assigned = GetDlgItemAs<CComboBox>(kAssignedId);
    const int item = assigned ? assigned->GetCurSel() : CB_ERR;
    if (item < 0)
        return;
    // atoi takes the number at the start of the item's text, so the entries of this box must begin
    // with the PDO number.
    events->Unassign(KindOf(m_currentList, m_selectedRow), std::atoi(assigned->GetLBText(item).c_str()));
    RefreshListsKeepingSelection();
    UpdateEventControls();
    SetApplyState(true, 0);
}

void CPDOEventsPage::ClearAllEvents()
{
    CAsynchronousTransmission* events = Events();
    if (events == nullptr)
        return;
    // Zeroes every argument of all six events, so assignments, observed objects and values go
    // together.
    events->SetTimer1(0, 0);
    events->SetTimer2(0, 0);
    events->SetValueChanged(0, 0, 0, 0);
    events->SetValueReached(0, 0, 0, 0, 0);
    events->SetBitMonitor1(0, 0, 0, 0);
    events->SetBitMonitor2(0, 0, 0, 0);
    RefreshListsKeepingSelection();
    UpdateEventControls();
    SetApplyState(true, 0);
}

void CPDOEventsPage::OnDirectionChanged()
{
    CAsynchronousTransmission* events = Events();
    auto* direction = GetDlgItemAs<CComboBox>(kDirectionId);
    // Only the value-reached event, row 1 of the value list, has a direction.
    if (events == nullptr || direction == nullptr || m_currentList != &m_valueList || m_selectedRow != 1)
        return;
    const int item = direction->GetCurSel();
    if (item < 0)
        return;
    // The item's index itself is stored, so the order of the box's entries defines the stored
    // values.
    events->valueReachedDirection = static_cast<uint32_t>(item);
    RefreshListsKeepingSelection();
    SelectEventRow(&m_valueList, 1);
    SetApplyState(true, 0);
}

void CPDOEventsPage::OnObservedObjectChanged()
{
    CAsynchronousTransmission* events = Events();
    auto* objects = GetDlgItemAs<CComboBox>(kObjectId);
    if (events == nullptr || objects == nullptr || m_selectedRow < 0)
        return;
    const int item = objects->GetCurSel();
    if (item < 0)
        return;
    const auto id = static_cast<uint32_t>(objects->GetItemData(item));
    // Another object makes the old mask, delta or target meaningless.
    auto choose = [id](uint32_t& object, uint32_t& value) {
        if (object != id)
            value = 0;
        object = id;
    };
    if (m_currentList == &m_bitMonitorList) {
        if (m_selectedRow != 0)
            choose(events->bitMonitor2Object, events->bitMonitor2Mask);
        else
            choose(events->bitMonitor1Object, events->bitMonitor1Mask);
    } else if (m_currentList == &m_valueList) {
        if (m_selectedRow == 1)
            choose(events->valueReachedObject, events->valueReachedTarget);
        else
            choose(events->valueChangedObject, events->valueChangedDelta);
    } else {
        // Timers observe no object, so there is nothing to change or mark.
        return;
    }
    CListCtrl* list = m_currentList;
    const int row = m_selectedRow;
    RefreshListsKeepingSelection();
    SelectEventRow(list, row);
    SetApplyState(true, 0);
}

// The search depends on the current event, as bit monitors, value changed and value reached each
// have their own lookup. Gives null for timers or when no object is chosen.
CPDOMappableObject* CPDOEventsPage::SelectedObservedObject()
{
    auto* objects = GetDlgItemAs<CComboBox>(kObjectId);
    if (!m_container || objects == nullptr || objects->GetCurSel() < 0)
        return nullptr;
    const auto id = static_cast<int32_t>(objects->GetItemData(objects->GetCurSel()));
    if (m_currentList == &m_bitMonitorList)
        return m_container->FindBitObservedObject(id);
    if (m_currentList == &m_valueList)
        return m_selectedRow == 1 ? m_container->FindValueReachedObject(id) : m_container->FindValueChangedObject(id);
    return nullptr;
}

void CPDOEventsPage::ShowValueText(const std::string& text)
{
    // Setting the text sends the change notification before the call returns, so the flag needs to
    // stand only around it.
    m_showingValue = true;
    SetDlgItemText(kValueId, text);
    m_showingValue = false;
}

void CPDOEventsPage::OnValueTextChanged()
{
    // The page's own showing of a stored value is not an edit.
    if (!m_showingValue)
        OnEventValueChanged();
}

// Runs on each change of the text, not on leaving the field, and writes straight into the selected
// event. Invalid text counts as 0 and too large a number is cut to the limit; both bring a warning
// and replace the text with the value used.
void CPDOEventsPage::OnEventValueChanged()
{
    CAsynchronousTransmission* events = Events();
    // After this test the list is one of the three and the row is 0 or 1, which the plain else
    // branches below rely on; `field` is therefore set in each case.
    if (events == nullptr || m_selectedRow < 0 || KindOf(m_currentList, m_selectedRow) < 0)
        return;
    const std::string text = GetDlgItemText(kValueId);
    uint32_t* field = nullptr;
    uint32_t value = 0;
    char message[96] = "";
    const char* caption = nullptr;
    char corrected[16] = "";
    if (m_currentList == &m_timerList) {
        field = m_selectedRow == 0 ? &events->timer1CycleTime : &events->timer2CycleTime;
        const uint64_t read = IsCycleTimeText(text) ? ReadCycleTime(text) : 0;
        value = read > kLargestCycleTime ? kLargestCycleTime : static_cast<uint32_t>(read);
        if (!IsCycleTimeText(text) || read > kLargestCycleTime) {
            std::snprintf(message, sizeof message,
                          "Please enter a cycle time value in the range of 0 to 4294967295 ms.");
            caption = "Invalid Cycle Time Value";
            std::snprintf(corrected, sizeof corrected, "%u", value);
        }
    } else {
        const CPDOMappableObject* object = SelectedObservedObject();
        const bool wide = object != nullptr && object->is32Bit;
        // Without a chosen object the 16-bit limit applies. For a 16-bit object "12345" exceeds
        // FFFF, so FFFF is stored after a warning.
        const uint32_t limit = wide ? 0xFFFFFFFFu : 0xFFFFu;
        const bool bitMask = m_currentList == &m_bitMonitorList;
        if (bitMask)
            field = m_selectedRow == 0 ? &events->bitMonitor1Mask : &events->bitMonitor2Mask;
        else
            field = m_selectedRow == 0 ? &events->valueChangedDelta : &events->valueReachedTarget;
        const uint64_t read = IsHexText(text) ? ReadHex(text) : 0;
        value = read > limit ? limit : static_cast<uint32_t>(read);
        if (!IsHexText(text) || read > limit) {
            std::snprintf(message, sizeof message,
                          bitMask ? "Please enter a bit mask value in the range of 0 to %X."
                                  : "Please enter a value in the range of 0 to %X.",
                          limit);
            caption = bitMask ? "Invalid Bit Mask Value" : "Invalid Event Value";
            if (bitMask)
                std::snprintf(corrected, sizeof corrected, wide ? "%8X" : "%4X", value);
            else
                std::snprintf(corrected, sizeof corrected, wide ? "%8.8X" : "%4X", value);
        }
    }
    if (caption != nullptr) {
        MessageBox(message, caption, MB_OK | MB_ICONWARNING);
        // Goes through ShowValueText so that the correction does not start this handler again.
        ShowValueText(corrected);
        if (auto* edit = GetDlgItemAs<CEdit>(kValueId)) {
            edit->SetFocus();
            // The caret goes to the end, so typing can go on after the corrected value.
            const int end = edit->GetWindowTextLength();
            edit->SetSel(end, end);
        }
    }
    // The page is marked as changed only when the stored number differs: going from "10" to "10.5"
    // in a cycle time changes nothing. SelectEventRow is not called here, as it would update the
    // event controls while the user is typing.
    if (*field != value) {
        *field = value;
        SetApplyState(true, 0);
        RefreshListsKeepingSelection();
    }
}
