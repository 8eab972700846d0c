#pragma once

// The page logic of "TPDO Events": the tree lists the transmit PDOs, three
// two-row lists show the six asynchronous transmission events, and a PDO is
// assigned to an event by dragging it onto the event's row (or by copy and
// paste). The selected event's PDOs, value, observed object and direction
// are edited under the lists. Everything changed lives in the container's
// event settings until Apply writes them. A derived page supplies the
// container, the columns, the rows and the writing.

#include <cstdint>
#include <memory>
#include <string>

#include "app/connection/PDOObjectDataContainer.h"
#include "app/connection/TreeListDragAndDropPropPage.h"
#include "platform/com/ComError.h"

class CPDOEventsPage : public CTreeListDragAndDropPropPage {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kTreeId = 3325;
    static constexpr int kTimerListId = 3324;
    static constexpr int kBitMonitorListId = 3322;
    static constexpr int kValueListId = 3323;
    static constexpr int kClearAllId = 3329;
    static constexpr int kSettingsGroupId = 3330;
    static constexpr int kAssignedLabelId = 3346;
    static constexpr int kAssignedId = 3327;
    static constexpr int kRemoveId = 3328;
    static constexpr int kValueLabelId = 3333;
    static constexpr int kValueId = 3334;
    static constexpr int kValueUnitId = 3335;
    static constexpr int kObjectLabelId = 3332;
    static constexpr int kObjectId = 3347;
    static constexpr int kDirectionLabelId = 3357;
    static constexpr int kDirectionId = 1066;
    static constexpr uint32_t kLargestCycleTime = 0xFFFFFFFFu;

    explicit CPDOEventsPage(UINT templateId);
    ~CPDOEventsPage() override;

    void OnDrop(CListCtrl* target) override;

    virtual void OnTimerListSelection(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnBitMonitorListSelection(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnValueListSelection(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void RemoveAssignedPdo();
    virtual void ClearAllEvents();
    virtual void OnDirectionChanged();
    virtual void OnObservedObjectChanged();
    virtual void AfterControlsCreated() {}
    virtual void BeforeRefresh() {}
    virtual void InitializeContainer();
    virtual void AfterRefresh() {}
    virtual void CreateListColumns() = 0;
    virtual void CreateContainer() = 0;
    virtual void FillPdoTree() = 0;
    virtual void RefreshEventLists() = 0;
    virtual bool WriteEvents() = 0;
    virtual void UpdateEventControls() = 0;

    // Every change of the event value's text, and Enter in it: the value
    // checked, corrected where it must be, and stored in the selected event.
    void OnEventValueChanged();

    void InitView() override {}

    // The event kind of a row of one of the three lists; -1 for another
    // list or row.
    int KindOf(const CListCtrl* list, int row) const;
    // The TPDO number of a PDO's name: the number after its last blank, 0
    // without a blank.
    static int TpdoNumber(const std::string& name);

    CPDOObjectDataContainer* GetContainer() { return m_container.get(); }
    CAsynchronousTransmission* Events();
    CListCtrl& TimerList() { return m_timerList; }
    CListCtrl& BitMonitorList() { return m_bitMonitorList; }
    CListCtrl& ValueList() { return m_valueList; }
    CListCtrl* GetCurrentList() const { return m_currentList; }
    int GetSelectedRow() const { return m_selectedRow; }
    HTREEITEM GetCopiedTreeItem() const { return m_copiedTreeItem; }

    // ---- message map ----
    void OnBeginDragNotify(NMHDR* pNMHDR, LRESULT* pResult) { OnBeginDrag(pNMHDR, pResult); }
    void OnRemoveClicked() { RemoveAssignedPdo(); }
    void OnClearAllClicked() { ClearAllEvents(); }
    void OnDirectionSelected() { OnDirectionChanged(); }
    void OnObjectSelected() { OnObservedObjectChanged(); }
    void OnValueTextChanged();

protected:
    // Shows a failed server call to the user.
    static void ReportComError(const _com_error& error);
    // The observed object chosen in 3347 for the selected row, or null.
    CPDOMappableObject* SelectedObservedObject();
    // Writes into the event value's edit without taking it as the user's.
    void ShowValueText(const std::string& text);
    // Makes `row` of `list` the selected event and shows its settings.
    void SelectEventRow(CListCtrl* list, int row);
    // Rebuilds the lists without taking the rebuild as the user's choice:
    // the selected event stays selected.
    void RefreshListsKeepingSelection();
    void OnListSelection(CListCtrl* list, LRESULT* pResult);

    std::unique_ptr<CPDOObjectDataContainer> m_container;
    HTREEITEM m_copiedTreeItem = nullptr;
    CListCtrl m_timerList;
    CListCtrl m_bitMonitorList;
    CListCtrl m_valueList;
    CListCtrl* m_currentList = nullptr;
    int m_selectedRow = -1;

private:
    bool m_filling = false;
    bool m_showingValue = false;
};
