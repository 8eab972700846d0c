#pragma once
// What the waveform generator page asks of the application: the server, the
// project-modified flag, the access rule, the drive's state (the command
// source in use, the update rate, the routines that block a mode change, the
// bridge, the motion engine), the user-unit conversions and the drive clock
// of its pauses. The application installs its implementation at start-up;
// without one the page has no server (every drive call fails with E_POINTER
// and is reported).

#include <string>

#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

namespace qvx_drive {
class IDriveClock;
}

class IWaveformPageServices {
public:
    virtual ~IWaveformPageServices() = default;

    // A new reference to the server, null without one.
    virtual void GetPellix(CComPtr<IPellix>& pellix) = 0;
    virtual void SetProjectModified() = 0;
    // True when no drive is connected or the access level is 0.
    virtual bool HasExclusiveAccess() = 0;

    // The command source in use as a command-source input code (1: the
    // drive's waveform generator).
    virtual int GetActiveDriveMode() = 0;
    // The generator's update rate in hertz: 500 times the switching frequency.
    virtual void GetCurrentScaling(double& scaling) = 0;
    virtual bool IsHomingActive() = 0;
    // Read from the drive without waiting for a verified answer.
    virtual bool IsPhaseDetectActive() = 0;
    // The power bridge is enabled.
    virtual bool IsDriveEnabled() = 0;
    // The status of the drive's motion engine (0: not active).
    virtual int GetMotionEngineStatus() = 0;

    // The user-unit conversions and labels.
    virtual double ToDrivePosition(double value) = 0;
    virtual double ToDisplayPosition(double value) = 0;
    virtual double ToDriveVelocity(double value) = 0;
    // A speed in the motor page's unit to the display velocity.
    virtual double DriveUnitToDisplay(double value) = 0;
    // A speed in the motor page's unit to drive velocity units (what
    // ToDriveVelocity gives); 0 when it has no count rate.
    virtual double MotorPageToDriveVelocity(double value) = 0;
    virtual std::string GetPositionUnitLabel() = 0;
    virtual std::string GetVelocityUnitLabel() = 0;

    // The clock of the page's pauses.
    virtual qvx_drive::IDriveClock& GetDriveClock() = 0;
};

// The installed services (null until the application installs them).
IWaveformPageServices* GetWaveformPageServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IWaveformPageServices* SetWaveformPageServices(IWaveformPageServices* services);
