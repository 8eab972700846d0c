#pragma once
// The "Programmable Limit Switch" page: the signal both switches follow,
// rollover mode and the rollover distance, with a pane for each of the two
// switch patterns. Everything reaches the drive as transfer class 35.

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class PLSPatternPane;
class ProgLimitSwitchEditor;

class PLSConfigView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(PLSConfigView)

public:
    static constexpr UINT kHelpTopic = 802;
    static constexpr UINT kHelpId = 724;

    PLSConfigView();
    ~PLSConfigView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    void OnCloseView() override;

    ProgLimitSwitchEditor* GetSwitchEditor() const;
    // The pane of switch 0 or 1, null before the first refresh.
    PLSPatternPane* GetPatternPane(int index) const { return m_panes[index == 1 ? 1 : 0]; }
    int PaneCount() const { return (m_panes[0] != nullptr) + (m_panes[1] != nullptr); }

    // ---- message handlers ----
    void OnSource();
    void OnRolloverMode();
    void OnKillFocusRollover();

private:
    void ShowMode();
    void ShowRollover();
    void CreatePatternPane(int index);

    PLSPatternPane* m_panes[2] = {nullptr, nullptr};
};
