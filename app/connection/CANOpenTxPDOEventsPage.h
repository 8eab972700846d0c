#pragma once

// "TPDO Events" of a CANopen drive (dialog 584): its transmit PDOs in the
// tree, two timers, two bit monitors, the value-changed and value-reached
// events in the three lists, read once from the drive into its own transmit
// container and written back by Apply.

#include <cstdint>
#include <string>

#include "app/connection/PDOEventsPage.h"
#include "platform/ui/ComboBox.h"

class CCANOpenTxPDOEventsPage : public CPDOEventsPage {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCANOpenTxPDOEventsPage)

public:
    static constexpr UINT kTemplateId = 584;

    CCANOpenTxPDOEventsPage();

    void CreateListColumns() override;
    void CreateContainer() override;
    void FillPdoTree() override;
    void RefreshEventLists() override;
    bool WriteEvents() override;
    void UpdateEventControls() override;

    virtual void FillTimerList();
    virtual void FillBitMonitorList();
    virtual void FillValueList();
    virtual void FillAssignedPdoCombo();
    virtual void FillObservedObjectCombo();
    virtual void ShowEventValue();
    virtual void ShowDirection();
    virtual void EnableEventSettings();
    // The TPDO numbers of a TPDO set, lowest bit first, separated by ",".
    static void FormatAssignedPdos(uint32_t tpdos, std::string& text);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnApply() override;
    void Refresh() override;

private:
    // Inserts an event's row with its name and assigned PDOs; the item.
    int InsertEventRow(CListCtrl& list, int row, const char* name, uint32_t tpdos);
    void EnableControls(std::initializer_list<int> ids, bool enable);
    void ShowControls(std::initializer_list<int> ids, bool show);
    CComboBox* Combo(int id) { return GetDlgItemAs<CComboBox>(id); }
};
