/*
 * Hands each call straight to the application object, except for the scope, which belongs to the
 * main frame.
 */
#include "app/shell/AppCommandSourceServices.h"

#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"

bool CAppCommandSourceServices::IsHardwareType2()
{
    return app_.IsHardwareType2();
}

bool CAppCommandSourceServices::IsPrivateLabel()
{
    return app_.IsPrivateLabelled() != 0;
}

bool CAppCommandSourceServices::IsOrvaneEnabled()
{
    return app_.IsOrvaneEnabled();
}

void CAppCommandSourceServices::SetOrvaneEnabled(bool enabled)
{
    app_.SetOrvaneEnabled(enabled);
}

bool CAppCommandSourceServices::TurnOffOpenScope()
{
    // A main window that is missing or of another class counts as success: the caller gets true
    // and carries on.
    auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd);
    return frame == nullptr || frame->TurnOffOpenScope();
}

void CAppCommandSourceServices::UpdateCaptionBar()
{
    app_.UpdateCaptionBar();
}
