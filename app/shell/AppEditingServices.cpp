/*
 * Connects the editors, panes and form views to the application object. Most calls are plain
 * forwards; the rest turn output parameters into return values, search the open documents for
 * unsaved edits, or find the child frame around a view. The one piece of state beside the
 * application reference is the poll timer, which is handed out by address and so lives as long as
 * this object.
 */
#include "app/shell/AppEditingServices.h"

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ProcessFlags.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"

// The timer receives a function instead of a clock, so the application's clock is looked up when
// the timer asks for it, not while this object is being built. The steady clock stands in as long
// as the application has none. The function refers to the application itself, which therefore has
// to outlive the timer.
CAppEditingServices::CAppEditingServices(CKavelin300App& app)
    : app_(app),
      pollTimer_([&app]() -> qvx_drive::IDriveClock& {
          qvx_drive::IDriveClock* clock = app.GetDriveClock();
          return clock != nullptr ? *clock : qvx_drive::GetSteadyDriveClock();
      })
{
}

void CAppEditingServices::GetPellix(CComPtr<IPellix>& pellix)
{
    app_.GetPellix(pellix);
}

void CAppEditingServices::SetProjectModified()
{
    app_.SetProjectModified(1);
}

bool CAppEditingServices::HasExclusiveAccess()
{
    return app_.HasExclusiveAccess();
}

int CAppEditingServices::GetAccessLevel()
{
    return app_.GetAccessLevel();
}

void CAppEditingServices::ShowHelpContext(unsigned int selectTopic, unsigned int pageTopic, int show)
{
    app_.ShowHelpContext(selectTopic, pageTopic, show);
}

void CAppEditingServices::UpdateApplyState()
{
    // Apply is pending while some open form view holds changes.
    bool pending = false;
    // The pending state is worked out anew from every view of every document: one modified form is
    // enough to set it, and it clears only when no form holds changes. Views of other classes fail
    // the cast and are passed over.
    for (CDocTemplate* docTemplate : app_.GetDocTemplates()) {
        for (CDocument* document : docTemplate->GetDocuments()) {
            for (CView* view : document->GetViews()) {
                if (auto* form = dynamic_cast<CQVXFormView*>(view); form && form->IsModified())
                    pending = true;
            }
        }
    }
    // Views also close while the frame itself goes: a frame without its
    // window has no Apply left to show.
    if (auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd); frame && frame->GetSafeHwnd())
        frame->UpdateApplyState(pending);
}

IDriveAdapter* CAppEditingServices::GetDriveAdapter()
{
    return app_.GetDriveAdapter();
}

qvx_drive::TransferManager* CAppEditingServices::GetTransferManager()
{
    return app_.GetTransferManager();
}

int CAppEditingServices::GetDriveModeState()
{
    // The application writes through the reference; starting at 0 gives the caller a defined value
    // even if nothing is written.
    DRIVE_CONTROL_LOOP_MODES state = DRIVE_CONTROL_LOOP_MODES(0);
    app_.GetDriveModeState(state);
    return static_cast<int>(state);
}

double CAppEditingServices::GetCurrentScaling()
{
    double scaling = 0.0;
    app_.GetCurrentScaling(scaling);
    return scaling;
}

bool CAppEditingServices::HasOptionCode2Or3()
{
    return app_.HasOptionCode2Or3();
}

bool CAppEditingServices::IsEngineeringMode()
{
    // The leading colons pick the global function. Without them the name would mean this method,
    // which would call itself without end.
    return ::IsEngineeringMode() != 0;
}

void CAppEditingServices::UpdateAllDocuments(CView* hint)
{
    app_.UpdateAllDocuments(hint);
}

bool CAppEditingServices::IsHomingActive()
{
    return app_.IsHomingActive();
}

bool CAppEditingServices::IsPhaseDetectRunning()
{
    // No commander means that no phase detection can be running.
    qvx_drive::PhaseDetectCommander* phaseDetect = app_.GetPhaseDetectCommander();
    return phaseDetect != nullptr && phaseDetect->IsRunning();
}

void CAppEditingServices::SetCloseAlertText(CView* view, const std::string& text)
{
    // A null view, or one whose parent frame is not a CMDIChildFrame, makes the call do nothing.
    if (auto* frame = view != nullptr ? dynamic_cast<CMDIChildFrame*>(view->GetParentFrame()) : nullptr)
        frame->SetCloseAlertText(text);
}

void CAppEditingServices::SetCloseAlert(CView* view, bool alert)
{
    if (auto* frame = view != nullptr ? dynamic_cast<CMDIChildFrame*>(view->GetParentFrame()) : nullptr)
        frame->SetCloseAlert(alert);
}

std::string CAppEditingServices::GetCompanyName()
{
    return app_.GetCompanyName();
}

qvx_drive::IDriveClock* CAppEditingServices::GetDriveClock()
{
    // The application's pointer goes out as it is, without the steady clock the poll timer falls
    // back on, so callers must allow for null.
    return app_.GetDriveClock();
}

bool CAppEditingServices::WriteSourceDependentData()
{
    return app_.WriteSourceDependentData();
}

int CAppEditingServices::GetOptionCode()
{
    return app_.GetOptionCode();
}

void CAppEditingServices::SetOrvaneEnabled(bool enabled)
{
    app_.SetOrvaneEnabled(enabled);
}
