/*
 * Move configuration view, built with kIndexes, that keeps up with whether editing is allowed
 * while it is open. Refresh records the present answer of IsEditable() and starts a one-second
 * timer; OnTimer compares later answers with m_editable and redraws through the base view when
 * they differ. OnCloseView stops the timer before the base class closes the view.
 */
#include "app/motion/IndexOnlyConfigView.h"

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
#include "app/motion/MoveConditionForm.h"
#include "app/motion/MoveConfigViewSupport.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionViewResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

using namespace move_config_view_support;

IMPLEMENT_DYNCREATE(CIndexOnlyConfigView)

BEGIN_MESSAGE_MAP(CIndexOnlyConfigView, CMoveConfigView)
ON_WM_TIMER()
END_MESSAGE_MAP()

CIndexOnlyConfigView::CIndexOnlyConfigView() : CMoveConfigView(kIndexes) {}

bool CIndexOnlyConfigView::IsAvailableNow()
{
    // With no services, no engine or no connection the answer is true, so only the status of a
    // connected engine can rule the view out.
    IMotionPanelServices* services = GetMotionPanelServices();
    qvx_drive::MotionEngineCommander* engine = services != nullptr ? services->GetMotionEngineCommander() : nullptr;
    if (engine == nullptr || !engine->IsConnected())
        return true;
    engine->Execute();
    const int status = engine->GetMotionEngineSettings().GetStatus();
    // Status 2 or 3, for example, makes the view unavailable.
    return status == 0 || status == 1 || status == 4;
}

void CIndexOnlyConfigView::Refresh()
{
    CMoveConfigView::Refresh();
    m_editable = IsEditable();
    // Refresh can run repeatedly; the flag keeps it from setting the timer again.
    if (!m_timerRunning) {
        SetTimer(kTimerId, kPeriod);
        m_timerRunning = true;
    }
}

void CIndexOnlyConfigView::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    const bool editable = IsEditable();
    if (editable != m_editable) {
        m_editable = editable;
        // The base version is enough here, since m_editable is already updated and the timer runs.
        CMoveConfigView::Refresh();
    }
}

void CIndexOnlyConfigView::OnCloseView()
{
    if (m_timerRunning) {
        KillTimer(kTimerId);
        m_timerRunning = false;
    }
    CMoveConfigView::OnCloseView();
}
