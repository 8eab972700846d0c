#pragma once

// The "Analog Outputs" view: one pane per analog output of the drive (none,
// one or two; a drive reporting more than two counts as none), each with the
// output's source signal, offset and scale and its live output voltage, read
// twice a second. The signal menu is the catalog's: category 0 as a plain
// item, every other category a submenu of the signals offered as an
// analog-output source.

#include "app/config/ConfAOPane.h"
#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/RuntimeClass.h"

class CIOConfAnalogOuputsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIOConfAnalogOuputsView)

public:
    static constexpr UINT kHelpTopic = 765;
    static constexpr UINT kHelpId = 724;

    CIOConfAnalogOuputsView();
    ~CIOConfAnalogOuputsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;

    CConfAOPane* GetOutputPane(int channel) const { return channel == 0 || channel == 1 ? m_panes[channel] : nullptr; }
    CMenu& SignalMenu() { return m_menu; }
    bool IsPolling() const { return m_pollId != 0; }
    void ReadOutputs();

private:
    void BuildSignalMenu();
    void CreatePane(int channel, int placeholderId);

    CMenu m_menu;
    CConfAOPane* m_panes[2] = {nullptr, nullptr};
    int m_pollId = 0;
};
