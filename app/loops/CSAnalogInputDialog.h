#pragma once

// Which analog input serves the pane's SourceTarget: the command of the first
// or second configuration, the position-loop or velocity-loop feedback, the
// current limiter or the motor temperature. The list shows every analog input
// with its present use; an input used elsewhere is unavailable, a free one or
// the one already serving the target can be ticked, and the model's source
// follows the tick at once. Below the list the configuration pane of the
// selected input (scale, offset, dead band, live values) is embedded; its
// live values are read every 500 ms while a drive is connected.

#include <memory>

#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/loops/CSConfigPane.h"

class AIConfigPane;
class AISigCnvEditor;
class CQVXSetupView;

class CCSAnalogInputDialog : public CCSConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 548;
    static constexpr UINT_PTR kTimerId = 30;
    static constexpr UINT kTimerPeriod = 500;

    explicit CCSAnalogInputDialog(CWnd* parent = nullptr);
    ~CCSAnalogInputDialog() override;

    void SetSourceTarget(int target) { m_target = target; }
    int GetSourceTarget() const { return m_target; }

    int GetTemplateId() override { return kTemplateId; }
    // 0 when no input is chosen, else the drive's command-source code of the
    // chosen input (20 + input).
    void GetSourceCode(int& code) const;
    int GetSourceCode() const;
    // An input must be chosen; otherwise a warning and false.
    bool Validate() override;
    // The chosen input's editor applied, then the source, then the list
    // rebuilt; always true.
    bool Apply() override;
    void Refresh() override;
    // Timer stopped, input pane closed, the analog source transfer (1)
    // reverted in the edited model.
    void OnClosePane() override;
    void ClearSource() override;

    void ApplySource();
    void RebuildInputList();
    void OnInputSelChange();
    void OnInputCheckChange();
    void ShowInputPane();
    void CloseInputPane();

    CSelectableCheckListBox& InputList() { return m_list; }
    int GetChosenInput() const { return m_chosenInput; }
    int GetShownInput() const { return m_shownInput; }
    bool IsInputChosen() const { return m_inputChosen; }
    AIConfigPane* GetInputPane() const { return m_inputPane.get(); }
    AISigCnvEditor* GetShownEditor() const { return m_shownEditor; }
    AISigCnvEditor* GetChosenEditor() const { return m_chosenEditor.get(); }
    bool IsTimerRunning() const { return m_timer != 0; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnListSelChange();
    void OnListCheckChange();

private:
    // The editor of input i for its present use (the chosen editor for the
    // ticked input), opened and reporting to the host; null when none can be
    // made.
    AISigCnvEditor* CreateInputEditor(int input);
    std::unique_ptr<AISigCnvEditor> MakeEditor(int input, int kind, int list);
    void DeleteShownEditor();
    void StopTimer();
    CQVXSetupView* HostView() const;

    CSelectableCheckListBox m_list;
    int m_shownInput = -1;
    int m_chosenInput = -1;
    UINT_PTR m_timer = 0;
    bool m_inputChosen = false;
    bool m_rebuilding = false;
    int m_target = SourceTarget::None;
    std::unique_ptr<AISigCnvEditor> m_chosenEditor;
    // The shown input's editor: the chosen editor or m_shownOwned.
    AISigCnvEditor* m_shownEditor = nullptr;
    std::unique_ptr<AISigCnvEditor> m_shownOwned;
    std::unique_ptr<AIConfigPane> m_inputPane;
    // The view the input pane is registered with.
    CQVXSetupView* m_paneHost = nullptr;
    // A failing timer is reported once until a tick succeeds again.
    bool m_timerFailed = false;
};
