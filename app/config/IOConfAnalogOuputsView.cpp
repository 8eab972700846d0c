/*
 * Shows one pane per analog output and keeps the panes' readings current by polling. InitView runs
 * the sequence: it builds the signal menu, asks the drive interface for the output count, creates
 * the panes and ends with Refresh, which starts the poll. The panes share one menu by address, so
 * the menu member has to outlive them. The m_panes array only points at the panes, and a null slot
 * means that channel has no pane.
 */
#include "app/config/IOConfAnalogOuputsView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/resources/AnalogOutputResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

namespace {

constexpr int kPollMilliseconds = 500;

}  // namespace

IMPLEMENT_DYNCREATE(CIOConfAnalogOuputsView)

BEGIN_MESSAGE_MAP(CIOConfAnalogOuputsView, CQVXSetupView)
END_MESSAGE_MAP()

namespace {
// Called as the base constructor's argument, so the dialog resources are ensured before the base
// class receives the template id.
UINT EnsureOutputsTemplate()
{
    EnsureAnalogOutputResources();
    return IDD_ANALOG_OUTPUTS_VIEW;
}
}  // namespace

CIOConfAnalogOuputsView::CIOConfAnalogOuputsView() : CQVXSetupView(EnsureOutputsTemplate(), 0) {}

CIOConfAnalogOuputsView::~CIOConfAnalogOuputsView() = default;

void CIOConfAnalogOuputsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Analog Outputs");
    CQVXSetupView::OnInitialUpdate();
}

void CIOConfAnalogOuputsView::BuildSignalMenu()
{
    // Dropping the old menu first lets InitView run again without doubling the entries. The panes
    // keep a valid pointer because the CMenu object itself stays the same.
    m_menu.DestroyMenu();
    m_menu.CreatePopupMenu();
    for (int category = 0; category < SignalCategoryCount; ++category) {
        const SignalCategory* record = SignalCategories::GetCategory(category);
        if (record == nullptr || !record->shown)
            continue;
        if (category == 0) {
            m_menu.AppendMenu(MF_STRING, CConfAOPane::kNoSourceCommand, record->name);
            continue;
        }
        auto submenu = std::make_unique<CMenu>();
        submenu->CreatePopupMenu();
        for (const SignalInfo& signal : SignalCategories::GetSignals(category)) {
            if (signal.available)
                submenu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(signal.id), signal.name);
        }
        // The menu owns its submenus from here on.
        m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.release()), record->name);
    }
}

// The channel counts from 0 and must stay below 2, the size of m_panes. A pane whose window cannot
// be created is deleted here, before the view takes ownership, and its slot is left untouched.
void CIOConfAnalogOuputsView::CreatePane(int channel, int placeholderId)
{
    auto* pane = new CConfAOPane(this, channel, &m_menu);
    if (!pane->CreatePane(this)) {
        delete pane;
        return;
    }
    AddOwnedChildPane(pane);
    if (CWnd* place = GetDlgItem(placeholderId)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    pane->ShowWindow(SW_SHOW);
    m_panes[channel] = pane;
}

void CIOConfAnalogOuputsView::InitView()
{
    BuildSignalMenu();
    LONG count = 0;
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (pellix)
        qvx::com::ThrowIfFailed(pellix->GetNumberOfAnalogOutputs(&count), IID_IPellix);
    // There are two placeholders and two slots, so a count of 3 becomes 0 and the view shows the
    // "none" control instead of panes.
    if (count > 2)
        count = 0;
    // All three controls are hidden first, so only those matching the current count are shown
    // below.
    for (int id : {IDC_AO_GROUP_1, IDC_AO_GROUP_2, IDC_AO_NONE}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
    if (count == 2) {
        if (CWnd* group = GetDlgItem(IDC_AO_GROUP_2))
            group->ShowWindow(SW_SHOW);
        CreatePane(1, IDC_AO_PLACE_2);
    }
    if (count >= 1) {
        if (CWnd* group = GetDlgItem(IDC_AO_GROUP_1))
            group->ShowWindow(SW_SHOW);
        CreatePane(0, IDC_AO_PLACE_1);
    } else if (CWnd* none = GetDlgItem(IDC_AO_NONE)) {
        none->ShowWindow(SW_SHOW);
    }
    Refresh();
    SetHelpContext(kHelpTopic, kHelpId);
}

void CIOConfAnalogOuputsView::Refresh()
{
    // The id test keeps a repeated Refresh from starting a second poll beside the running one.
    if (m_pollId == 0)
        m_pollId = StartPolling(kPollMilliseconds, [this] { ReadOutputs(); });
    CQVXSetupView::Refresh();
}

void CIOConfAnalogOuputsView::ReadOutputs()
{
    for (CConfAOPane* pane : m_panes) {
        if (pane != nullptr)
            pane->RefreshOutput();
    }
}

// Channels without a pane are skipped, so a view with no panes simply clears its pending state.
void CIOConfAnalogOuputsView::OnApply()
{
    // The panes were applied; a failed one keeps the view pending.
    for (CConfAOPane* pane : m_panes) {
        if (pane != nullptr && !pane->LastApplySucceeded())
            return;
    }
    SetApplyState(false, 0);
}
