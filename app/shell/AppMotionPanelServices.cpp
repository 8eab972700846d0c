/*
 * Looks up each commander in the application object at the moment it is asked for and keeps none
 * of them. Pointers are passed on unchecked, so a null from the application reaches the panel as
 * null.
 */
#include "app/shell/AppMotionPanelServices.h"

#include "app/shell/Kavelin300App.h"

qvx_drive::HomeCommander* CAppMotionPanelServices::GetHomeCommander()
{
    return app_.GetHomeCommander();
}

qvx_drive::JogCommander* CAppMotionPanelServices::GetJogCommander()
{
    return app_.GetJogCommander();
}

qvx_drive::MotionEngineCommander* CAppMotionPanelServices::GetMotionEngineCommander()
{
    return app_.GetMotionEngineCommander();
}

qvx_drive::PVTCommander* CAppMotionPanelServices::GetPVTCommander()
{
    return app_.GetPVTCommander();
}

qvx_drive::MotionCache* CAppMotionPanelServices::GetMotionCache()
{
    return app_.GetMotionCache();
}

bool CAppMotionPanelServices::IsDriveEnabled()
{
    return app_.IsDriveEnabled();
}
