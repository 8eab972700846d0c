#pragma once

// The CANopen mapping page (dialog 585): the mapping base with the settings
// of the selected PDO (enabled, RTR allowed, COB-ID, transmission type and
// period), the mapping capacity bar, the preset menu and the device
// configuration export.

#include <string>

#include "app/connection/PDOMappingPage.h"
#include "app/model/commander/IDriveClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ProgressCtrl.h"

class CCANOpenPDOMappingPage : public CPDOMappingPage {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 585;
    static constexpr int kSettingsGroupId = 3345;
    static constexpr int kPdoEnabledId = 3337;
    static constexpr int kRtrAllowedId = 3336;
    static constexpr int kCobIdLabelId = 1008;
    static constexpr int kCobIdId = 3339;
    static constexpr int kTypeLabelId = 3340;
    static constexpr int kTypeId = 3341;
    static constexpr int kPeriodLabelId = 3342;
    static constexpr int kPeriodId = 3343;
    static constexpr int kPeriodUnitsId = 3344;
    static constexpr UINT kDriveDefaults = 32872;
    static constexpr UINT kProfilePosition = 32873;
    static constexpr UINT kProfileVelocity = 32874;
    static constexpr UINT kProfileCurrent = 32875;
    static constexpr UINT kInterpolatedPosition = 32876;
    static constexpr uint32_t kLowestCobId = 0x181;
    static constexpr uint32_t kHighestCobId = 0x57F;
    static constexpr int kLowestPeriod = 1;
    static constexpr int kHighestPeriod = 112;

    CCANOpenPDOMappingPage();

    // The clock of the node-id wait of the presets (the steady clock when
    // null); tests give a virtual one.
    static void SetDriveClock(qvx_drive::IDriveClock* clock);
    static qvx_drive::IDriveClock* GetDriveClock();

    // Reads a COB-ID text as hexadecimal (text that is not: 0); a number
    // too long for 32 bits reads as the largest.
    static uint32_t ParseHex(const std::string& text);
    // Reads a period text as a decimal integer (not a number: 0); numbers
    // beyond the 32-bit range read as its ends.
    static int64_t ParseDecimal(const std::string& text);

    virtual void UpdateCapacityBar();
    virtual void ShowPdoSettings(CPDO* pdo);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void EnablePdoSettings(bool enable) override;
    void CreatePresetMenu() override;
    void OnRowSelected() override;
    void Refresh() override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool DriveDefaultsChosen() const { return m_driveDefaultsChosen; }
    int CapacityMin() const { return m_capacityMin; }
    int CapacityMax() const { return m_capacityMax; }

    // ---- message map ----
    void ExportDcf();
    void OnPdoEnabledClicked();
    void OnRtrAllowedClicked();
    void OnTransmissionTypeChanged();
    void OnCobIdKillFocus();
    void OnPeriodKillFocus();

protected:
    // The transmission type of an item of 3341 and the other way round.
    virtual int TypeOfItem(int item) const { return item; }
    virtual int ItemOfType(int type) const { return type; }
    virtual bool IsReceivePage() const = 0;
    // Ends an edit of the shown PDO: the list again, the row, modified.
    void AfterEdit();
    void ReportAndRefocus(int editId, const char* text, const char* caption);
    void EnableControls(std::initializer_list<int> ids, bool enable);

    int m_capacityMin = 0;
    int m_capacityMax = 8;
    bool m_driveDefaultsChosen = false;
    CProgressCtrl m_capacityBar;
    CComboBox m_typeCombo;
};
