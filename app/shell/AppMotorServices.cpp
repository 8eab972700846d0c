/*
 * Gives the motor pages their drive state, commutation defaults and store commands. Questions go
 * to the application object, while storing and the auto-apply lock go to the main frame and are
 * silently skipped when the main window is missing or of another class.
 */
#include "app/shell/AppMotorServices.h"

#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"

int CAppMotorServices::GetOptionCode()
{
    return app_.GetOptionCode();
}

void CAppMotorServices::InitMotorCommutationFields(CommutationSettings& settings)
{
    app_.InitMotorCommutationFields(settings);
}

bool CAppMotorServices::WriteSourceDependentData()
{
    return app_.WriteSourceDependentData();
}

bool CAppMotorServices::IsDriveEnabled()
{
    return app_.IsDriveEnabled();
}

void CAppMotorServices::StoreToDrive()
{
    // This path goes through the frame's SaveAndStore, whereas StoreToDriveAsking uses its
    // StoreToDrive; the two are not interchangeable.
    if (auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd))
        frame->SaveAndStore(false, true);
}

void CAppMotorServices::UpdateAllDocuments(CView* sender)
{
    app_.UpdateAllDocuments(sender);
}

void CAppMotorServices::SetMotorViewOpen(bool open)
{
    // Auto-apply stays locked while the motor view is open, so each call with true needs a later
    // one with false to release it.
    if (auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd))
        frame->SetAutoApplyLock(open);
}

bool CAppMotorServices::IsHomingActive()
{
    return app_.IsHomingActive();
}

// The application's flag names a plain read (true) against a verified one.
bool CAppMotorServices::IsPhaseDetectActive()
{
    return app_.IsPhaseDetectActive(true);
}

int CAppMotorServices::GetResolverResolution()
{
    return app_.GetResolverResolution();
}

bool CAppMotorServices::IsEngineeringMode()
{
    // Any nonzero word counts as engineering mode.
    return app_.GetEngineeringWord() != 0;
}

std::string CAppMotorServices::GetProductName()
{
    return app_.GetProductName();
}

qvx_drive::IDriveClock* CAppMotorServices::GetDriveClock()
{
    // May be null when the application has no drive clock; no substitute is supplied here.
    return app_.GetDriveClock();
}

qvx_drive::PhaseDetectCommander* CAppMotorServices::GetPhaseDetectCommander()
{
    return app_.GetPhaseDetectCommander();
}

void CAppMotorServices::StoreToDriveAsking()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd))
        frame->StoreToDrive(false);
}

void CAppMotorServices::UpdateCaptionBar()
{
    app_.UpdateCaptionBar();
}
