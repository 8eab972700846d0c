/*
 * Supplies the waveform page with access rights, drive state, unit conversions and a clock, all
 * from the application object. Nothing is cached, so each answer reflects the application at the
 * moment of the call. Where the interface needs a plain value or a reference, a missing commander
 * or clock is replaced by a default.
 */
#include "app/shell/AppWaveformPageServices.h"

#include "app/model/MotionEngineSettings.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/shell/Kavelin300App.h"

void CAppWaveformPageServices::GetPellix(CComPtr<IPellix>& pellix)
{
    app_.GetPellix(pellix);
}

void CAppWaveformPageServices::SetProjectModified()
{
    // The application takes a flag; this service only ever sets the modified state and never
    // clears it.
    app_.SetProjectModified(1);
}

bool CAppWaveformPageServices::HasExclusiveAccess()
{
    return app_.HasExclusiveAccess();
}

int CAppWaveformPageServices::GetActiveDriveMode()
{
    return app_.GetActiveDriveMode();
}

void CAppWaveformPageServices::GetCurrentScaling(double& scaling)
{
    // The result goes straight into the caller's variable. No starting value is set here, so the
    // caller should give it one.
    app_.GetCurrentScaling(scaling);
}

bool CAppWaveformPageServices::IsHomingActive()
{
    return app_.IsHomingActive();
}

// The application's flag names a plain read (true) against a verified one.
bool CAppWaveformPageServices::IsPhaseDetectActive()
{
    return app_.IsPhaseDetectActive(true);
}

bool CAppWaveformPageServices::IsDriveEnabled()
{
    return app_.IsDriveEnabled();
}

int CAppWaveformPageServices::GetMotionEngineStatus()
{
    qvx_drive::MotionEngineCommander* engine = app_.GetMotionEngineCommander();
    // Without a commander the status is 0, which the caller cannot tell from a status of 0
    // reported by the engine.
    return engine != nullptr ? engine->GetMotionEngineSettings().GetStatus() : 0;
}

double CAppWaveformPageServices::ToDrivePosition(double value)
{
    // The translation is fetched anew for each conversion, here and in the methods below, so no
    // copy of the user's units is kept that could go stale.
    return app_.GetUserUnitsTranslation().ToDrivePosition(value);
}

double CAppWaveformPageServices::ToDisplayPosition(double value)
{
    return app_.GetUserUnitsTranslation().ToDisplayPosition(value);
}

double CAppWaveformPageServices::ToDriveVelocity(double value)
{
    return app_.GetUserUnitsTranslation().ToDriveVelocity(value);
}

double CAppWaveformPageServices::DriveUnitToDisplay(double value)
{
    return app_.GetUserUnitsTranslation().DriveUnitToDisplay(value);
}

double CAppWaveformPageServices::MotorPageToDriveVelocity(double value)
{
    // Values from the motor page have a conversion of their own; ToDriveVelocity is not a
    // substitute for it.
    return app_.GetUserUnitsTranslation().MotorPageToDriveVelocity(value);
}

std::string CAppWaveformPageServices::GetPositionUnitLabel()
{
    return app_.GetUserUnitsTranslation().GetPositionUnitLabel();
}

std::string CAppWaveformPageServices::GetVelocityUnitLabel()
{
    return app_.GetUserUnitsTranslation().GetVelocityUnitLabel();
}

qvx_drive::IDriveClock& CAppWaveformPageServices::GetDriveClock()
{
    qvx_drive::IDriveClock* clock = app_.GetDriveClock();
    // The interface returns a reference, which cannot be null, so the steady clock steps in when
    // the application has no drive clock.
    return clock != nullptr ? *clock : qvx_drive::GetSteadyDriveClock();
}
