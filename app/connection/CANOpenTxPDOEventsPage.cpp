/*
 * Shows and edits the events that make a CANopen drive send its TPDOs: timers, bit monitors and
 * value events, with a list for each kind. OnInitialUpdate creates the columns and the container,
 * loads it and fills the tree and lists. Data then flows one way: the event record fills the list
 * texts, and the texts of the selected row fill the controls below, so a list must be current
 * before UpdateEventControls runs. Changes stay pending until OnApply has written them through the
 * container.
 */
#include "app/connection/CANOpenTxPDOEventsPage.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "app/connection/CANOpenTxPDOObjectDataContainer.h"
#include "app/framework/editing/EditingServices.h"
#include "app/resources/PdoEventsResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Document.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/VirtualKeys.h"

namespace {

// The TPDO numbers in the order of their bits in a TPDO set.
constexpr int kTpdoNumbers[] = {1, 3, 4, 5, 21, 22, 23, 24, 25, 26};

// The text of an observed object the catalogue does not name: its index and
// sub-index as "%04x:%02x".
std::string IndexText(uint32_t objectValue)
{
    char text[16];
    // Bits 8 to 23 hold the index and bits 0 to 7 the sub-index, so 0x00606400 gives "6064:00".
    // The masks drop the top byte and keep the text at the seven characters IsIndexText expects.
    std::snprintf(text, sizeof text, "%04x:%02x", (objectValue >> 8) & 0xFFFFu, objectValue & 0xFFu);
    return text;
}

// Whether a text is the index form of IndexText.
bool IsIndexText(const std::string& text)
{
    if (text.size() != 7 || text[4] != ':')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters: isxdigit is undefined for a negative char.
        if (i != 4 && !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Gives the catalogue name, or the index text for a user-defined or unknown object, or nothing
// when no object is found and the value is 0. FillObservedObjectCombo reads these three forms back
// from the list, so a change here must be matched there.
std::string ObservedText(const CPDOMappableObject* object, uint32_t objectValue)
{
    if (object != nullptr && object->name != "User Defined")
        return object->name;
    if (object != nullptr || objectValue != 0)
        return IndexText(objectValue);
    return std::string();
}

// A mask or value: four digits for an object found that is not 32-bit.
std::string ValueText(const CPDOMappableObject* object, uint32_t value)
{
    char text[16];
    // With a 16-bit object 0x0001000F shows as "000F"; with no object found it shows in full as
    // "0001000F".
    if (object != nullptr && !object->is32Bit)
        std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    else
        std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CCANOpenTxPDOEventsPage)

BEGIN_MESSAGE_MAP(CCANOpenTxPDOEventsPage, CPDOEventsPage)
END_MESSAGE_MAP()

CCANOpenTxPDOEventsPage::CCANOpenTxPDOEventsPage() : CPDOEventsPage(kTemplateId)
{
    kv_resources::RegisterPdoEventsResources();
}

void CCANOpenTxPDOEventsPage::DoDataExchange(CDataExchange* pDX)
{
    // Ties the tree and list members to their windows. Code that uses them needs this exchange to
    // have run first.
    CPDOEventsPage::DoDataExchange(pDX);
    DDX_Control(pDX, kTreeId, m_tree);
    DDX_Control(pDX, kTimerListId, m_timerList);
    DDX_Control(pDX, kBitMonitorListId, m_bitMonitorList);
    DDX_Control(pDX, kValueListId, m_valueList);
}

void CCANOpenTxPDOEventsPage::OnInitialUpdate()
{
    CPDOEventsPage::OnInitialUpdate();
    AfterControlsCreated();
    BeforeRefresh();
    Refresh();
    AfterRefresh();
    CreateListColumns();
    CreateContainer();
    // Loading can fail with a COM error. It is reported here, and the page still opens.
    try {
        InitializeContainer();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    // What was read before a failure is shown.
    FillPdoTree();
    RefreshListsKeepingSelection();
    SetHelpContext(788, 726);
    // Comes last, so that nothing done while filling the page leaves it marked as changed.
    SetApplyState(false, 0);
}

void CCANOpenTxPDOEventsPage::Refresh()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("TPDO Events");
    if (CDocument* document = GetDocument())
        document->SetTitle("TPDO Events");
    // Clearing all events is an edit, so it needs exclusive access.
    EnableControls({kClearAllId}, HasExclusiveAccess());
    CPDOEventsPage::Refresh();
}

void CCANOpenTxPDOEventsPage::CreateListColumns()
{
    struct Column {
        const char* heading;
        int width;
    };
    auto create = [](CListCtrl& list, std::initializer_list<Column> columns) {
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        int i = 0;
        for (const Column& c : columns) {
            list.InsertColumn(i, c.heading, i == 0 ? LVCFMT_LEFT : LVCFMT_CENTER, c.width);
            ++i;
        }
    };
    // Other methods read these columns by number: 1 for the assigned PDOs, 2 for the cycle time or
    // observed object, 3 for the mask or target value, 4 for the direction. Moving a column means
    // changing those readers too.
    create(m_timerList, {{"Event", 90}, {"Assigned PDOs", 144}, {"Cycle Time (ms)", 322}});
    create(m_bitMonitorList, {{"Event", 90}, {"Assigned PDOs", 144}, {"Observed Object", 180}, {"Bit Mask", 142}});
    create(m_valueList,
           {{"Event", 90}, {"Assigned PDOs", 144}, {"Observed Object", 180}, {"Target Value", 84}, {"Direction", 58}});
}

void CCANOpenTxPDOEventsPage::CreateContainer()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    // Without editing services the container is still made, but with a null interface.
    m_container = std::make_unique<CCANOpenTxPDOObjectDataContainer>(pellix, nullptr);
}

void CCANOpenTxPDOEventsPage::FillPdoTree()
{
    if (!m_container)
        return;
    // The first null ends the list of PDOs.
    for (uint32_t i = 0; CPDO* pdo = m_container->GetPdo(i); ++i) {
        HTREEITEM item = m_tree.InsertItem(pdo->name);
        // The tree holds bare pointers, so the PDOs must outlive its items.
        m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(pdo));
    }
}

// Numbers appear in table order, so the bits of TPDOs 21, 1 and 4 give "1,4,21". An empty set
// gives an empty text. FillAssignedPdoCombo splits the text at the commas again, so the separator
// must stay the same in both.
void CCANOpenTxPDOEventsPage::FormatAssignedPdos(uint32_t tpdos, std::string& text)
{
    text.clear();
    for (const int number : kTpdoNumbers) {
        if ((tpdos & CAsynchronousTransmission::TpdoBit(number)) == 0)
            continue;
        if (!text.empty())
            text += ",";
        text += std::to_string(number);
    }
}

void CCANOpenTxPDOEventsPage::RefreshEventLists()
{
    FillTimerList();
    FillBitMonitorList();
    FillValueList();
}

// Fills the two columns that the three lists share. Callers use the returned index for the
// remaining columns.
int CCANOpenTxPDOEventsPage::InsertEventRow(CListCtrl& list, int row, const char* name, uint32_t tpdos)
{
    const int item = list.InsertItem(row, name);
    std::string assigned;
    FormatAssignedPdos(tpdos, assigned);
    list.SetItemText(item, 1, assigned);
    return item;
}

void CCANOpenTxPDOEventsPage::FillTimerList()
{
    // Emptied before the check, so that no old rows remain when there are no events.
    m_timerList.DeleteAllItems();
    const CAsynchronousTransmission* events = Events();
    if (events == nullptr)
        return;
    int item = InsertEventRow(m_timerList, 0, "Timer 1", events->timer1Tpdos);
    m_timerList.SetItemText(item, 2, std::to_string(events->timer1CycleTime));
    item = InsertEventRow(m_timerList, 1, "Timer 2", events->timer2Tpdos);
    m_timerList.SetItemText(item, 2, std::to_string(events->timer2CycleTime));
}

void CCANOpenTxPDOEventsPage::FillBitMonitorList()
{
    m_bitMonitorList.DeleteAllItems();
    const CAsynchronousTransmission* events = Events();
    if (events == nullptr)
        return;
    auto row = [this](int i, const char* name, uint32_t tpdos, uint32_t id, uint32_t objectValue, uint32_t mask) {
        // The object found decides both the name shown and the number of digits in the mask.
        const CPDOMappableObject* object = m_container->FindBitObservedObject(static_cast<int32_t>(id));
        const int item = InsertEventRow(m_bitMonitorList, i, name, tpdos);
        m_bitMonitorList.SetItemText(item, 2, ObservedText(object, objectValue));
        m_bitMonitorList.SetItemText(item, 3, ValueText(object, mask));
    };
    row(0, "Bit Monitor 1", events->bitMonitor1Tpdos, events->bitMonitor1Object, events->bitMonitor1ObjectValue,
        events->bitMonitor1Mask);
    row(1, "Bit Monitor 2", events->bitMonitor2Tpdos, events->bitMonitor2Object, events->bitMonitor2ObjectValue,
        events->bitMonitor2Mask);
}

void CCANOpenTxPDOEventsPage::FillValueList()
{
    m_valueList.DeleteAllItems();
    const CAsynchronousTransmission* events = Events();
    if (events == nullptr)
        return;
    // The row order is relied on elsewhere: FillObservedObjectCombo takes row 0 as Value Changed,
    // and ShowDirection and EnableEventSettings take row 1 as the event with a direction.
    const CPDOMappableObject* changed =
        m_container->FindValueChangedObject(static_cast<int32_t>(events->valueChangedObject));
    int item = InsertEventRow(m_valueList, 0, "Value Changed", events->valueChangedTpdos);
    m_valueList.SetItemText(item, 2, ObservedText(changed, events->valueChangedObjectValue));
    m_valueList.SetItemText(item, 3, ValueText(changed, events->valueChangedDelta));
    m_valueList.SetItemText(item, 4, "");

    const CPDOMappableObject* reached =
        m_container->FindValueReachedObject(static_cast<int32_t>(events->valueReachedObject));
    item = InsertEventRow(m_valueList, 1, "Value Reached", events->valueReachedTpdos);
    m_valueList.SetItemText(item, 2, ObservedText(reached, events->valueReachedObjectValue));
    m_valueList.SetItemText(item, 3, ValueText(reached, events->valueReachedTarget));
    m_valueList.SetItemText(item, 4, events->valueReachedDirection != 0 ? "Positive" : "Negative");
}

void CCANOpenTxPDOEventsPage::UpdateEventControls()
{
    // With no row selected the controls keep their contents and are just disabled.
    // EnableEventSettings must come last, as it looks at the selection FillAssignedPdoCombo has
    // made.
    if (m_selectedRow != -1) {
        FillAssignedPdoCombo();
        FillObservedObjectCombo();
        ShowEventValue();
        ShowDirection();
    }
    EnableEventSettings();
}

void CCANOpenTxPDOEventsPage::FillAssignedPdoCombo()
{
    CComboBox* combo = Combo(kAssignedId);
    if (combo == nullptr)
        return;
    // Emptied before the row is checked, so an invalid row leaves no numbers, and
    // EnableEventSettings then disables the remove button.
    combo->ResetContent();
    if (m_currentList == nullptr || m_selectedRow < 0 || m_selectedRow >= m_currentList->GetItemCount())
        return;
    const std::string text = m_currentList->GetItemText(m_selectedRow, 1);
    std::size_t start = 0;
    // For "1,21" the first pass finds the comma at 1, adds "1" and moves start to 2. The second
    // finds none, takes the size 4 as the end, adds "21" and moves start to 5, which ends the
    // loop. Empty pieces are skipped.
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            combo->AddString(text.substr(start, comma - start));
        start = comma + 1;
    }
    if (combo->GetCount() > 0)
        combo->SetCurSel(0);
}

void CCANOpenTxPDOEventsPage::FillObservedObjectCombo()
{
    CComboBox* combo = Combo(kObjectId);
    if (combo == nullptr)
        return;
    combo->ResetContent();
    // Timers observe no object, so their combo box stays empty.
    if (!m_container || m_currentList == nullptr || m_selectedRow < 0 ||
        m_selectedRow >= m_currentList->GetItemCount() || m_currentList == &m_timerList)
        return;
    const bool bitMonitor = m_currentList == &m_bitMonitorList;
    for (uint32_t i = 0;; ++i) {
        // Bit monitors, Value Changed and Value Reached each have their own catalogue, read up to
        // its first null.
        CPDOMappableObject* object = bitMonitor           ? m_container->GetBitObservedObject(i)
                                     : m_selectedRow == 0 ? m_container->GetValueChangedObject(i)
                                                          : m_container->GetValueReachedObject(i);
        if (object == nullptr)
            break;
        const int item = combo->AddString(object->name);
        // Going through uint32_t keeps a negative id from being sign-extended to 64 bits.
        combo->SetItemData(item, static_cast<DWORD_PTR>(static_cast<uint32_t>(object->mappingId)));
    }
    const std::string text = m_currentList->GetItemText(m_selectedRow, 2);
    // No object is set yet: the first entry is offered, or no selection if the catalogue is empty.
    if (text.empty()) {
        combo->SetCurSel(combo->GetCount() > 0 ? 0 : -1);
        return;
    }
    // An index text means a user-defined object, so that entry is selected and kept in the box.
    if (bitMonitor && IsIndexText(text)) {
        combo->SetCurSel(combo->FindStringExact(-1, "User Defined"));
        return;
    }
    // A named object: the user-defined entry is no choice then.
    const int userDefined = combo->FindStringExact(-1, "User Defined");
    if (userDefined >= 0)
        combo->DeleteString(static_cast<UINT>(userDefined));
    // A name that is not in the box gives -1, which clears the selection.
    combo->SetCurSel(combo->FindStringExact(-1, text));
}

void CCANOpenTxPDOEventsPage::ShowEventValue()
{
    std::string text;
    // The cycle time is in column 2, masks and values in column 3. An invalid row clears the shown
    // value.
    if (m_currentList != nullptr && m_selectedRow >= 0 && m_selectedRow < m_currentList->GetItemCount())
        text = m_currentList->GetItemText(m_selectedRow, m_currentList == &m_timerList ? 2 : 3);
    ShowValueText(text);
}

void CCANOpenTxPDOEventsPage::ShowDirection()
{
    CComboBox* combo = Combo(kDirectionId);
    // Value Reached, row 1 of the value list, is the one event with a direction. Its text is
    // looked up in the combo box: a match at item 0 selects that, and any other result, not found
    // included, selects item 1.
    if (combo == nullptr || m_currentList != &m_valueList || m_selectedRow != 1)
        return;
    // The combo box finds its items without regard to case.
    combo->SetCurSel(combo->FindStringExact(-1, m_valueList.GetItemText(1, 4)) == 0 ? 0 : 1);
}

void CCANOpenTxPDOEventsPage::EnableControls(std::initializer_list<int> ids, bool enable)
{
    for (const int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CCANOpenTxPDOEventsPage::ShowControls(std::initializer_list<int> ids, bool show)
{
    for (const int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CCANOpenTxPDOEventsPage::EnableEventSettings()
{
    const bool known =
        m_currentList == &m_timerList || m_currentList == &m_bitMonitorList || m_currentList == &m_valueList;
    // Editing needs a selected row in one of the three lists, a container and exclusive access.
    // Labels and visibility below follow the list even when this is false.
    const bool on = m_selectedRow != -1 && known && m_container && HasExclusiveAccess();
    if (m_currentList == &m_timerList) {
        SetDlgItemText(kValueLabelId, "Cycle Time:");
        SetDlgItemText(kValueUnitId, "ms");
        ShowControls({kObjectLabelId, kObjectId, kDirectionLabelId, kDirectionId}, false);
    } else if (m_currentList == &m_bitMonitorList) {
        SetDlgItemText(kValueLabelId, "Bit Mask:");
        SetDlgItemText(kValueUnitId, "h");
        ShowControls({kObjectLabelId, kObjectId}, true);
        ShowControls({kDirectionLabelId, kDirectionId}, false);
    } else if (m_currentList == &m_valueList) {
        SetDlgItemText(kValueLabelId, "Target Value:");
        SetDlgItemText(kValueUnitId, "h");
        ShowControls({kObjectLabelId, kObjectId}, true);
        // Value Changed, in row 0, has no direction.
        ShowControls({kDirectionLabelId, kDirectionId}, m_selectedRow == 1);
    }
    EnableControls({kSettingsGroupId, kValueLabelId, kValueId, kValueUnitId, kObjectLabelId, kObjectId,
                    kDirectionLabelId, kDirectionId},
                   on);
    CComboBox* assigned = Combo(kAssignedId);
    // Removing also needs a PDO number to remove. The selection is tested before its text is read,
    // since GetCurSel gives -1 when nothing is selected.
    const bool number =
        on && assigned != nullptr && assigned->GetCurSel() >= 0 && !assigned->GetLBText(assigned->GetCurSel()).empty();
    EnableControls({kAssignedLabelId, kAssignedId, kRemoveId}, number);
}

bool CCANOpenTxPDOEventsPage::WriteEvents()
{
    // Nothing to write counts as success, so OnApply then clears the pending state.
    if (!m_container || Events() == nullptr)
        return true;
    return m_container->WriteAsynchronousTransmission(false);
}

void CCANOpenTxPDOEventsPage::OnApply()
{
    if (!IsModified())
        return;
    // Stays false if the write throws, so a COM error is reported first and the message below
    // follows.
    bool written = false;
    try {
        written = WriteEvents();
    } catch (const _com_error& error) {
        ReportComError(error);
    }
    if (!written) {
        // A refused write leaves the changes pending, so the user can retry.
        AfxMessageBox("Could not write mapping to the drive.\n Ensure the node's communication state is stop.",
                      MB_ICONWARNING | MB_OK);
        return;
    }
    // The project is marked as modified after the drive has taken the events, not when they are
    // edited.
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
    SetApplyState(false, 0);
}

BOOL CCANOpenTxPDOEventsPage::PreTranslateMessage(MSG* pMsg)
{
    // Without exclusive access these keys get no special handling and go straight to the base
    // class.
    if (pMsg->message == WM_KEYDOWN && HasExclusiveAccess()) {
        CWnd* focus = CWnd::GetFocus();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        CWnd* valueEdit = GetDlgItem(kValueId);
        // The null test is needed: with no focus and no edit control both pointers would be null
        // and compare equal.
        if (pMsg->wParam == VK_RETURN && focus != nullptr && focus == valueEdit) {
            auto* edit = GetDlgItemAs<CEdit>(kValueId);
            // Drops the selection before the value is taken over; afterwards the whole text is
            // selected, so typing replaces it. Returning TRUE keeps Return from reaching the
            // dialog's default button.
            edit->SetSel(-1, 0);
            OnEventValueChanged();
            edit->SetSel(0, -1);
            return TRUE;
        }
        CListCtrl* list = nullptr;
        // The list stays null when the focus is elsewhere, so Ctrl+V in the value edit is still an
        // ordinary text paste.
        for (CListCtrl* candidate : {&m_timerList, &m_bitMonitorList, &m_valueList}) {
            if (focus == candidate)
                list = candidate;
        }
        // Pasting is done as a drop: the copied item and the selected row stand in for the drag,
        // and OnDrop does the rest. Insert works with or without Ctrl. The key is consumed even
        // when nothing has been copied.
        if (((ctrl && pMsg->wParam == 'V') || pMsg->wParam == VK_INSERT) && list != nullptr) {
            if (m_copiedTreeItem != nullptr) {
                m_dragItem = m_copiedTreeItem;
                m_dropListIndex = m_selectedRow;
                OnDrop(list);
            }
            return TRUE;
        }
        if (ctrl && pMsg->wParam == 'C' && focus == &m_tree) {
            HTREEITEM selected = m_tree.GetSelectedItem();
            // Item data of -1 marks a tree item that cannot be copied. Copying such an item, or
            // none, also forgets the earlier copy, so a later paste does nothing.
            m_copiedTreeItem =
                selected != nullptr && m_tree.GetItemData(selected) != static_cast<DWORD_PTR>(-1) ? selected : nullptr;
            return TRUE;
        }
    }
    return CPDOEventsPage::PreTranslateMessage(pMsg);
}
