#pragma once

// The "Custom Filters" view (template 1048): one bi-quad filter stage per
// drive configuration, configuration 1 only when the drive uses the
// configuration switch. The panes edit the edited model; Apply writes the
// drive configuration and then the bi-quad filters; closing without applying
// reverts both in the edited model.

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

class CBiquadSettingsPane;

class CCustomFiltersView : public CQVXSetupView {
    DECLARE_DYNCREATE(CCustomFiltersView)

public:
    CCustomFiltersView();
    ~CCustomFiltersView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void OnApply() override;

    CBiquadSettingsPane* GetPane(int configuration) const
    {
        return configuration == 0 ? m_pane0 : configuration == 1 ? m_pane1 : nullptr;
    }

private:
    CBiquadSettingsPane* CreatePane(int configuration, int placeholderId);

    CBiquadSettingsPane* m_pane0 = nullptr;
    CBiquadSettingsPane* m_pane1 = nullptr;
};
