/*
 * Builds a velocity pane and a position pane for one gain set, each with its own editor on the
 * application's drive adapter and transfer manager. OnInitialUpdate creates the panes, Refresh
 * starts or drops the poll timer according to the connection status, and the timer's ticks are
 * passed on to both panes. A pane that could not be created stays null, so the later steps check
 * for it. COM errors from these steps are caught here and reported instead of reaching the
 * framework.
 */
#include "app/loops/LoopGainsView.h"

#include <memory>
#include <string>

#include "app/editors/PositionLoopEditor.h"
#include "app/editors/PositionStatusPublisher.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopGainsViewSupport.h"
#include "app/loops/PositionLoop.h"
#include "app/loops/VelocityLoop.h"
#include "app/loops/VelocityLoopEditor.h"
#include "app/resources/LoopResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/FrameWnd.h"

using namespace kv_resources;

using namespace loop_gains_view_support;

IMPLEMENT_DYNCREATE(CLoopGainsView)

BEGIN_MESSAGE_MAP(CLoopGainsView, CQVXSetupView)
ON_COMMAND(IDCANCEL, &CLoopGainsView::OnCancel)
ON_WM_TIMER()
END_MESSAGE_MAP()

CLoopGainsView::CLoopGainsView() : CLoopGainsView(0) {}

// The comma expression registers the loop resources before the base class receives the template
// number. A gain set other than 1 is taken as 0, so m_gainSet holds only 0 or 1.
CLoopGainsView::CLoopGainsView(int gainSet)
    : CQVXSetupView((EnsureLoopResources(), IDD_LOOP_GAINS_VIEW), kProjectOnly),
      m_gainSet(gainSet == 1 ? 1 : 0)
{
    AddHelpTopic(2);
}

CLoopGainsView::~CLoopGainsView() = default;

void CLoopGainsView::OnInitialUpdate()
{
    CreateInfoPane(this, IDC_LOOP_INFO_PANE);
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText("Gain Set " + std::to_string(m_gainSet));
    }
    CQVXFormView::OnInitialUpdate();
    try {
        // An error here is reported and the view stays open with the panes made so far.
        CreatePanes();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CLoopGainsView::CreatePanes()
{
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;

    auto velocityEditor = std::make_unique<VelocityLoopEditor>(adapter, manager);
    velocityEditor->SetGainSet(m_gainSet);
    velocityEditor->SetWindow(this);
    velocityEditor->Open();
    velocityEditor->Snapshot();
    auto velocity = std::make_unique<VelocityLoop>(this);
    // release() hands the editor over to the pane. The pane itself stays in its unique_ptr until
    // its window exists, so a failed CreatePane destroys it and leaves m_velocityPane null.
    velocity->AdoptEditor(velocityEditor.release());
    if (velocity->CreatePane(this)) {
        Place(*this, *velocity, IDC_LOOP_VELOCITY_PLACE);
        m_velocityPane = velocity.release();
        AddOwnedChildPane(m_velocityPane);
    }

    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    auto positionEditor = std::make_unique<PositionLoopEditor>(adapter, manager);
    positionEditor->SetUserUnitsTranslation(translation);
    positionEditor->SetGainSet(m_gainSet);
    positionEditor->SetWindow(this);
    positionEditor->Open();
    positionEditor->Snapshot();
    auto position = std::make_unique<PositionLoop>(this);
    position->AdoptEditor(positionEditor.release());
    auto publisher = std::make_unique<PositionStatusPublisher>(adapter, manager);
    publisher->SetUserUnitsTranslation(translation);
    publisher->Open();
    position->SetStatusPublisher(publisher.release());
    if (position->CreatePane(this)) {
        Place(*this, *position, IDC_LOOP_POSITION_PLACE);
        if (m_velocityPane != nullptr) {
            // Puts the position pane directly behind the velocity pane in the window order, which
            // is also the tab order. The flags keep the rectangle that Place has just set.
            position->SetWindowPos(m_velocityPane, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        m_positionPane = position.release();
        AddOwnedChildPane(m_positionPane);
    }
}

void CLoopGainsView::InitView()
{
    SetHelpContext(kHelpArticle, kHelpGroup);
}

void CLoopGainsView::Refresh()
{
    try {
        // Stopped first, so a repeated refresh never leaves two timers and a lost connection ends
        // the polling. The timer is set again only when the status is not 0; without a server
        // object the status stays 0.
        StopTimer();
        CComPtr<IPellix> pellix;
        if (IEditingServices* services = GetEditingServices()) {
            services->GetPellix(pellix);
        }
        LONG status = 0;
        if (pellix) {
            // A failed status call leaves through the catch below, with the timer stopped and the
            // base refresh not run.
            qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
        }
        if (status != 0) {
            m_timer = SetTimer(kTimerId, kTimerPeriod);
        }
        CQVXSetupView::Refresh();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CLoopGainsView::OnRevert()
{
    try {
        if (m_velocityPane != nullptr) {
            m_velocityPane->RevertEdits();
        }
        if (m_positionPane != nullptr) {
            m_positionPane->RevertEdits();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CLoopGainsView::OnCancel()
{
    CloseFrame();
}

void CLoopGainsView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CQVXSetupView::OnTimer(nIDEvent);
        return;
    }
    try {
        if (m_velocityPane != nullptr) {
            m_velocityPane->OnTimerTick();
        }
        if (m_positionPane != nullptr) {
            m_positionPane->OnTimerTick();
        }
        m_pollFailed = false;
    } catch (const _com_error& error) {
        // Only the first of a run of failed ticks is reported; otherwise the user would get a
        // report every half second. A tick that succeeds clears the flag, so a later failure is
        // reported again.
        if (!m_pollFailed) {
            m_pollFailed = true;
            ReportLoopComError(error);
        }
    }
}

void CLoopGainsView::OnCloseView()
{
    StopTimer();
}

void CLoopGainsView::StopTimer()
{
    if (m_timer != 0) {
        KillTimer(m_timer);
        // Zero marks the timer as stopped, so further calls do nothing and IsTimerRunning answers
        // correctly.
        m_timer = 0;
    }
}
