#pragma once

// What the Motion Panel asks of the application beyond the editing services:
// the drive commanders that run homing, index moves, jogs and PVT profiles,
// and the main frame's drive-enabled state. The application installs its
// implementation at start-up; without one there is no commander and the
// drive counts as disabled, so no motion command is offered.
//
// Every call comes from the user-interface thread.

namespace qvx_drive {
class HomeCommander;
class JogCommander;
class MotionEngineCommander;
class PVTCommander;
class MotionCache;
}  // namespace qvx_drive

class IMotionPanelServices {
public:
    virtual ~IMotionPanelServices() = default;
    // The application's commanders (null without a drive adapter).
    virtual qvx_drive::HomeCommander* GetHomeCommander() = 0;
    virtual qvx_drive::JogCommander* GetJogCommander() = 0;
    virtual qvx_drive::MotionEngineCommander* GetMotionEngineCommander() = 0;
    virtual qvx_drive::PVTCommander* GetPVTCommander() = 0;
    // The motion program of the drive (null without a drive adapter).
    virtual qvx_drive::MotionCache* GetMotionCache() = 0;
    // The main frame's drive-enabled state.
    virtual bool IsDriveEnabled() = 0;
};

// The installed services (null until the application installs them).
IMotionPanelServices* GetMotionPanelServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IMotionPanelServices* SetMotionPanelServices(IMotionPanelServices* services);
