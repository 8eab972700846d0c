/*
 * Builds a form that pairs one move editor, for indexes or for the jog depending on the kind given
 * at construction, with a calculation pane that subscribes to the editor's changes.
 * OnInitialUpdate creates the panes and sets one of m_indexDlg and m_jogPane, leaving the other
 * null; refresh, apply and close test these pointers rather than the kind. Applying stores data
 * through the motion view services, and closing ends the subscription made at creation. When room
 * is short, only the calculation pane gives up width.
 */
#include "app/motion/MoveConfigView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveConfigViewSupport.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

using namespace move_config_view_support;

BEGIN_MESSAGE_MAP(CMoveConfigView, CQVXSetupView)
END_MESSAGE_MAP()

CMoveConfigView::CMoveConfigView(int kind) : CQVXSetupView(EnsureTemplate(), 0), m_kind(kind) {}

CMoveConfigView::~CMoveConfigView() = default;

void CMoveConfigView::OnInitialUpdate()
{
    const CRect editPlace = PlaceOf(*this, IDC_MCV_EDIT_PLACE);
    const char* title = m_kind == kIndexes ? "Indexes" : "Jog";
    // Both pointers end up on the same pane, seen through two of its bases: edited to subscribe to
    // its changes, editPane to give it the focus.
    kv_ii::MoveSource* edited = nullptr;
    CWnd* editPane = nullptr;
    if (m_kind == kIndexes) {
        IMotionViewServices* services = GetMotionViewServices();
        auto* dialog = new CIndexEditDlg(this, services != nullptr ? services->GetMoveEditorContext() : nullptr);
        dialog->SetKind(1);
        AddOwnedChildPane(dialog);
        dialog->CreatePane(this);
        dialog->SelectIndex(services != nullptr ? services->GetRequestedIndex() : 0);
        dialog->MoveWindow(editPlace);
        dialog->ShowWindow(SW_SHOW);
        m_indexDlg = dialog;
        edited = dialog;
        editPane = dialog;
    } else {
        auto* pane = new CJogEditPane(this);
        AddOwnedChildPane(pane);
        pane->CreatePane(this);
        pane->MoveWindow(editPlace);
        pane->ShowWindow(SW_SHOW);
        m_jogPane = pane;
        edited = pane;
        editPane = pane;
    }
    auto* calcs = new CMoveCalcsDlg(this);
    AddOwnedChildPane(calcs);
    calcs->CreatePane(this);
    calcs->MoveWindow(PlaceOf(*this, IDC_MCV_CALCS_PLACE));
    calcs->ShowWindow(SW_SHOW);
    m_calcs = calcs;
    if (editPane != nullptr)
        editPane->SetFocus();
    // OnCloseView undoes this subscription with the same calcs pointer, so a change here needs its
    // counterpart there.
    if (edited != nullptr)
        edited->AddSubscriber(calcs);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(title);
    // The base runs last, so whatever it calls on this view finds the panes created and their
    // pointers set.
    CQVXSetupView::OnInitialUpdate();
}

// The minimum is the template size less the width the calculation pane can give up. With a
// template 600 wide, a placeholder of 300 and a pane minimum of 200, the result is 600 - (300 -
// 200) = 500. Before the pane has a window the full template size is returned.
CSize CMoveConfigView::GetMinimumFormSize() const
{
    const CSize full = GetTemplateFormSize();
    if (m_calcs == nullptr || !m_calcs->GetSafeHwnd())
        return full;
    return CSize(full.cx - (PlaceOf(const_cast<CMoveConfigView&>(*this), IDC_MCV_CALCS_PLACE).Width() -
                            m_calcs->GetMinimumWidth()),
                 full.cy);
}

void CMoveConfigView::LayoutForRoom(const CSize& size)
{
    if (m_calcs == nullptr)
        return;
    const int full = PlaceOf(*this, IDC_MCV_CALCS_PLACE).Width();
    // The pane absorbs the whole shortage: with a template 600 wide, room for 550 and a
    // placeholder of 300, it gets 250. The max keeps extra room from widening it beyond its
    // placeholder.
    m_calcs->FitToWidth(full - std::max(0, GetTemplateFormSize().cx - size.cx));
}

void CMoveConfigView::InitView()
{
    SetPendingFlag(false);
    SetHelpContext(m_kind == kIndexes ? 860 : 859, 784);
}

void CMoveConfigView::Refresh()
{
    if (CUserUnitsTranslation* units = GetUserUnitsTranslation()) {
        const std::string position = units->GetPositionUnitLabel();
        const std::string velocity = units->GetVelocityUnitLabel();
        if (m_indexDlg != nullptr)
            m_indexDlg->SetUnitTexts(position, velocity);
        if (m_jogPane != nullptr)
            m_jogPane->SetUnitTexts(position, velocity);
        if (m_calcs != nullptr)
            m_calcs->SetUnitTexts(position, velocity);
    }
    CQVXSetupView::Refresh();
}

void CMoveConfigView::OnApply()
{
    bool failed = false;
    // The storage area is stored only after the motion program went through, so a failure shows
    // one message, for the first step that failed. A missing services object counts as a failed
    // program store.
    if (m_indexDlg != nullptr) {
        IMotionViewServices* services = GetMotionViewServices();
        if (services == nullptr || !services->StoreMotionProgram()) {
            AfxMessageBox(kProgramFailed, MB_OK | MB_ICONERROR);
            failed = true;
        } else if (!services->StoreStorageArea()) {
            AfxMessageBox(kStorageFailed, MB_OK | MB_ICONERROR);
            failed = true;
        }
    } else if (auto* form = m_calcs != nullptr ? dynamic_cast<CJogCondForm*>(m_calcs->GetConditionForm()) : nullptr;
               form != nullptr && form->IsPlotTimeEdited()) {
        // The jog pane has put the plot time into the user storage area's
        // image; the drive has it once the area is stored.
        IMotionViewServices* services = GetMotionViewServices();
        // Reached only for the jog, and only when the calculation pane currently holds a jog
        // condition form whose plot time was edited; with another form the cast gives null and
        // nothing is stored.
        if (services == nullptr || !services->StoreStorageArea()) {
            AfxMessageBox(kPlotTimeFailed, MB_OK | MB_ICONERROR);
            failed = true;
        } else {
            form->SetPlotTimeStored();
        }
    }
    if (IEditingServices* editing = GetEditingServices())
        editing->SetProjectModified();
    SetApplyState(failed, 0);
}

void CMoveConfigView::OnCloseView()
{
    if (m_calcs == nullptr)
        return;
    if (m_indexDlg != nullptr) {
        m_indexDlg->RemoveSubscriber(m_calcs);
        IMotionViewServices* services = GetMotionViewServices();
        // The calculation pane is unsubscribed before the index tables are loaded again, so it no
        // longer listens to the dialog during the reload.
        if (kv_drive::MotionProgramSource* source = services != nullptr ? services->GetMotionProgramSource() : nullptr)
            source->LoadIndexTables();
    } else if (m_jogPane != nullptr) {
        m_jogPane->RemoveSubscriber(m_calcs);
    }
}

void CMoveConfigView::SelectRequestedIndex()
{
    if (m_indexDlg == nullptr)
        return;
    IMotionViewServices* services = GetMotionViewServices();
    // Index 0 is the fallback without services, the same as in OnInitialUpdate.
    m_indexDlg->SelectIndex(services != nullptr ? services->GetRequestedIndex() : 0);
    m_indexDlg->Invalidate();
}
