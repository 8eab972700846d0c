/*
 * Builds a setup view from one or two bi-quad filter panes, each laid over a placeholder control
 * of the dialog template. The first pane is created on the initial update; the second follows only
 * when the model reports the second configuration as enabled, otherwise its group box is hidden.
 * The panes are handed over as owned children, and the view keeps plain pointers to them for
 * lookup.
 */
#include "app/loops/CustomFiltersView.h"

#include <memory>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/loops/BiquadSettingsPane.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CCustomFiltersView)

namespace {
namespace custom_filters_view {

constexpr UINT kHelpArticle = 701;
constexpr UINT kHelpGroup = 780;
constexpr int kConfigurationClass = 13;

}  // namespace custom_filters_view
}  // namespace

// The comma operator runs EnsureLoopResources before the base constructor receives the template
// ID.
CCustomFiltersView::CCustomFiltersView() : CQVXSetupView((EnsureLoopResources(), IDD_CUSTOM_FILTERS_VIEW), 0) {}

CCustomFiltersView::~CCustomFiltersView() = default;

void CCustomFiltersView::OnInitialUpdate()
{
    CQVXFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText(CustomFiltersCaption);
    }
    if (CDocument* document = GetDocument()) {
        document->SetTitle(CustomFiltersCaption);
    }
    try {
        m_pane0 = CreatePane(0, IDC_CF_PLACE0);
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        // The enabled flag read below comes from this transfer class, so it is ensured first.
        if (manager != nullptr) {
            manager->EnsureTransfer(custom_filters_view::kConfigurationClass);
        }
        qvx_drive::DriveModel* model = loop_panes::DriveValues();
        // A missing model counts as a single configuration, so m_pane1 stays null.
        if (model == nullptr || !model->GetControl().GetDriveConfiguration().IsSecondConfigurationEnabled()) {
            if (CWnd* group = GetDlgItem(IDC_CF_GROUP1)) {
                group->ShowWindow(SW_HIDE);
            }
            return;
        }
        m_pane1 = CreatePane(1, IDC_CF_PLACE1);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

CBiquadSettingsPane* CCustomFiltersView::CreatePane(int configuration, int placeholderId)
{
    auto pane = std::make_unique<CBiquadSettingsPane>(this);
    pane->SetFilterSet(configuration);
    // On failure the unique_ptr destroys the pane and the caller stores null.
    if (!pane->CreatePane(this)) {
        return nullptr;
    }
    if (CWnd* place = GetDlgItem(placeholderId)) {
        CRect rect;
        // GetWindowRect yields screen coordinates, while a child window is moved in its parent's
        // client coordinates.
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    pane->ShowWindow(SW_SHOW);
    // Ownership passes to the view here; the returned pointer must not be deleted.
    CBiquadSettingsPane* created = pane.release();
    AddOwnedChildPane(created);
    return created;
}

void CCustomFiltersView::InitView()
{
    SetHelpContext(custom_filters_view::kHelpArticle, custom_filters_view::kHelpGroup);
}

void CCustomFiltersView::OnApply()
{
    SetApplyState(false, 0);
}
