#pragma once

// What the "AutoComm" page asks of the application beyond the motor and
// editing services: the caption bar shown again after the drive's mode
// changed, whether the motion engine runs, and the drive's active events.
// The application installs its implementation at start-up; without one the
// caption bar stays, the engine counts as off and no event as active.
//
// Every call comes from the user-interface thread.

#include <vector>

class IAutoCommServices {
public:
    virtual ~IAutoCommServices() = default;
    // Shows the drive's mode in the caption bar again.
    virtual void UpdateCaptionBar() = 0;
    // The drive runs its motion engine.
    virtual bool IsMotionEngineOn() = 0;
    // The events that have an action and are active now (event numbers).
    virtual std::vector<int> GetActiveEvents() = 0;
};

// The installed services (null until the application installs them).
IAutoCommServices* GetAutoCommServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IAutoCommServices* SetAutoCommServices(IAutoCommServices* services);
