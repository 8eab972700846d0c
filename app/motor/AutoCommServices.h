#pragma once

// What the "AutoComm" page asks of the application beyond the motor and
// editing services: whether the motion engine runs and the drive's active
// events. The application installs its implementation at start-up; without
// one the engine counts as off and no event as active.
//
// Every call comes from the user-interface thread.

#include <vector>

class IAutoCommServices {
public:
    virtual ~IAutoCommServices() = default;
    // The drive runs its motion engine.
    virtual bool IsMotionEngineOn() = 0;
    // The events that have an action and are active now (event numbers).
    virtual std::vector<int> GetActiveEvents() = 0;
};

// The installed services (null until the application installs them).
IAutoCommServices* GetAutoCommServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IAutoCommServices* SetAutoCommServices(IAutoCommServices* services);
