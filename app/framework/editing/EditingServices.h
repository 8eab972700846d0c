#pragma once

// What the editing framework asks of the application: the drive-access
// server, the project-modified flag, the access rules, help and the main
// frame's apply state. The application installs its implementation at
// start-up; without one the framework runs as if no server existed (not
// connected, nothing marked, access level 0).
//
// Every call comes from the user-interface thread; work on other threads
// posts to it (see QVXDataEditor.h).

#include <string>

#include "app/framework/editing/IDriveAdapter.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

namespace qvx_drive {
class IDriveClock;
class TransferManager;
}  // namespace qvx_drive
class IDrivePollTimer;
class CView;

class IEditingServices {
public:
    virtual ~IEditingServices() = default;
    // A new reference to the server, null without one.
    virtual void GetPellix(CComPtr<IPellix>& pellix) = 0;
    // Marks the open project as changed.
    virtual void SetProjectModified() = 0;
    // True when no drive is connected or the access level is 0.
    virtual bool HasExclusiveAccess() = 0;
    virtual int GetAccessLevel() = 0;
    // Shows the help topics of a view (show 0 on activation, 1 for F1).
    virtual void ShowHelpContext(unsigned int selectTopic, unsigned int pageTopic, int show) = 0;
    // Tells the main frame that a view's apply state changed.
    virtual void UpdateApplyState() = 0;
    // The application's adapter and transfer manager (null without a server).
    virtual IDriveAdapter* GetDriveAdapter() = 0;
    virtual qvx_drive::TransferManager* GetTransferManager() = 0;
    // The one poll timer of the views that read the drive periodically
    // (DrivePollTimer.h); null where the application has none.
    virtual IDrivePollTimer* GetDrivePollTimer() { return nullptr; }
    // What the live-value views (multimeter, oscilloscope) ask of the drive
    // through the application; a failed server call passes on as the
    // program's COM error exception. Without an application: no mode, no
    // scaling, no option code 2 or 3, not the engineering mode.
    // The DRIVE_CONTROL_LOOP_MODES state bits (1 velocity, 2 torque, 4 position).
    virtual int GetDriveModeState() { return 0; }
    // The switching frequency as an update rate (500 times 0x190023).
    virtual double GetCurrentScaling() { return 0.0; }
    virtual bool HasOptionCode2Or3() { return false; }
    // The hidden engineering mode of the command line.
    virtual bool IsEngineeringMode() { return false; }

    // Updates every view of every open document but `hint`'s (the views
    // show their values again); nothing where the application has no
    // documents.
    virtual void UpdateAllDocuments(CView* hint) { (void)hint; }
    // Whether the drive's homing or its phase detection runs (false where
    // the application has no commander for it).
    virtual bool IsHomingActive() { return false; }
    virtual bool IsPhaseDetectRunning() { return false; }
    // The question the frame of `view` asks before it closes.
    virtual void SetCloseAlertText(CView* /*view*/, const std::string& /*text*/) {}
    // Whether the frame of `view` asks that question before it closes.
    virtual void SetCloseAlert(CView* /*view*/, bool /*alert*/) {}
    // The private-label company name, else the default one (empty without
    // an application).
    virtual std::string GetCompanyName() { return {}; }

    // The clock of the program's pauses between drive commands; null for the
    // process's steady clock.
    virtual qvx_drive::IDriveClock* GetDriveClock() { return nullptr; }

    // Writes what depends on the loops' feedback sources after one of them
    // changed; false where the application has no drive objects.
    virtual bool WriteSourceDependentData() { return false; }

    // The drive hardware's option code (parameter 0x2C000C when the drive
    // has it); 0 where the application has no drive.
    virtual int GetOptionCode() { return 0; }

    // Sets the project's "configured for the host library" flag (parameter
    // 0x240029) and writes its block to the drive; a failed server call
    // passes on as the program's COM error exception. Nothing where the
    // application has no drive.
    virtual void SetOrvaneEnabled(bool /*enabled*/) {}
};

// The installed services (null until the application installs them).
IEditingServices* GetEditingServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IEditingServices* SetEditingServices(IEditingServices* services);
