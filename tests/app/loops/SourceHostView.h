#pragma once
// A set-up view that hosts the source set-up panes in the tests: one listed
// control and a placeholder; it records the notices the panes send it.

#include <memory>
#include <utility>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXSetupView.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "platform/ui/RuntimeClass.h"

namespace loops_test {

// The host of the tests: a set-up view with one listed control and a
// placeholder, which records the notices the panes send it.
class SourceHostView : public CQVXSetupView {
    DECLARE_DYNCREATE(SourceHostView)

public:
    static constexpr UINT kTemplate = 9460;
    static constexpr int kListedEdit = 9461;
    static constexpr int kPlace = 9462;

    // Puts the view's template into the resource table.
    static void AddTemplate();

    SourceHostView() : CQVXSetupView(kTemplate, 0)
    {
        static const int listed[] = {kListedEdit};
        AddEnableControls(listed, 1);
    }
    void InitView() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_REFRESH_ENABLES || message == WM_DATA_CHANGED)
            notices.emplace_back(message, wParam);
        return CQVXSetupView::WindowProc(message, wParam, lParam);
    }

    // The host protocol: pointers and target, the window over the
    // placeholder, registered as a child pane (the view deletes it).
    template <class Pane>
    Pane* Embed(int target, int configuration)
    {
        auto pane = std::make_unique<Pane>();
        auto& settings =
            qvx_drive::GetDriveModel(GetEditingServices()->GetDriveAdapter(), 1)->GetControl().GetDriveConfiguration();
        pane->SetDriveConfiguration(&settings);
        pane->SetCommandConfiguration(settings.GetConfiguration(configuration));
        pane->SetSourceTarget(target);
        if (!pane->Create(pane->GetTemplateId(), this))
            return nullptr;
        CRect rect;
        GetDlgItem(kPlace)->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
        Pane* embedded = pane.release();
        AddOwnedChildPane(embedded);
        return embedded;
    }

    // The same for a pane that edits only a command source (no target).
    template <class Pane>
    Pane* EmbedCommandPane(int configuration)
    {
        auto pane = std::make_unique<Pane>();
        auto& settings =
            qvx_drive::GetDriveModel(GetEditingServices()->GetDriveAdapter(), 1)->GetControl().GetDriveConfiguration();
        pane->SetDriveConfiguration(&settings);
        pane->SetCommandConfiguration(settings.GetConfiguration(configuration));
        if (!pane->Create(pane->GetTemplateId(), this))
            return nullptr;
        CRect rect;
        GetDlgItem(kPlace)->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
        Pane* embedded = pane.release();
        AddOwnedChildPane(embedded);
        return embedded;
    }

    std::vector<std::pair<UINT, WPARAM>> notices;
};

}  // namespace loops_test
