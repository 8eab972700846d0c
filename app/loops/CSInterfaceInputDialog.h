#pragma once

// Which interface input (one of the drive's commanded-input registers,
// 0x340000 to 0x340007) serves the pane's SourceTarget, chosen like the
// analog input of CCSAnalogInputDialog but with one choice at a time and no
// embedded pane: for the selected input the register's raw value in
// hexadecimal and its value in the unit of the function it feeds, read every
// 500 ms.

#include <string>

#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/loops/CSConfigPane.h"

class CCSInterfaceInputDialog : public CCSConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 553;
    static constexpr UINT_PTR kTimerId = 40;
    static constexpr UINT kTimerPeriod = 500;
    // The units an input's value is shown in.
    enum ScalingKind : int { kNoUnit = 0, kAmps = 1, kTemperature = 2, kVelocity = 3, kPosition = 4, kPercent = 5 };

    explicit CCSInterfaceInputDialog(CWnd* parent = nullptr);
    ~CCSInterfaceInputDialog() override;

    void SetSourceTarget(int target) { m_target = target; }
    int GetSourceTarget() const { return m_target; }

    int GetTemplateId() override { return kTemplateId; }
    // Inputs 0 to 3 give 24 to 27, 4 to 7 give 8 to 11; none gives 0. Keeps
    // the chosen number (input + 1).
    void GetSourceCode(int& code);
    int GetSourceCode();
    bool Validate() override;
    // The chosen input becomes the source where the target says (none
    // clears it), then the list is reloaded; always true.
    bool Apply() override;
    void Refresh() override { ShowUnitsLabel(); }
    void OnClosePane() override;
    void ClearSource() override;

    void RebuildInputList();
    void ReloadInputList();
    void OnInputCheckChange();
    void OnInputSelChange();
    // The unit of the chosen input's (forChosen) or the shown input's value.
    int GetScalingKind(bool forChosen);
    void ShowUnitsLabel();
    void ShowSelectedUnitsLabel();
    // Reads the commanded-input block and shows the shown input's register
    // and scaled value; a failed server call raises the COM error.
    void ShowLiveValue();

    CSelectableCheckListBox& InputList() { return m_list; }
    int GetChosenInput() const { return m_chosenInput; }
    int GetShownInput() const { return m_shownInput; }
    bool IsInputChosen() const { return m_inputChosen; }
    const std::string& GetUnitText() const { return m_unitText; }
    bool IsTimerRunning() const { return m_timer != 0; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnListSelChange();
    void OnListCheckChange();

private:
    static std::string UnitLabel(int kind);
    // The kind of a command by the loops of its configuration (0 or 1; -1
    // for the pane's own).
    int CommandKindOf(int configuration) const;
    double Scaled(int kind, double value) const;
    void StopTimer();
    // ShowLiveValue; a failure is reported once until a read succeeds again.
    void TryShowLiveValue();

    CSelectableCheckListBox m_list;
    int m_target = SourceTarget::None;
    bool m_rebuilding = false;
    int m_chosenNumber = 0;
    int m_shownInput = -1;
    int m_chosenInput = -1;
    int m_ratedPeakCurrent = 0;
    bool m_inputChosen = false;
    UINT_PTR m_timer = 0;
    std::string m_unitText;
    bool m_liveValueFailed = false;
};
