#pragma once

// What the motor library asks of the application beyond the server: the
// drive's option code and the commutation defaults of a motor type. The
// application installs its implementation at start-up; without one the
// option code is 0 and a commutation record keeps what it holds.
//
// Every call comes from the user-interface thread.

#include <filesystem>
#include <string>

class CommutationSettings;
class CView;

namespace qvx_drive {
class IDriveClock;
class PhaseDetectCommander;
}  // namespace qvx_drive

class IMotorServices {
public:
    virtual ~IMotorServices() = default;
    // The drive's control-board option code (0 when the drive has none).
    virtual int GetOptionCode() = 0;
    // Fills the record's defaults from its motor type, feedback device,
    // hall spacing and index-angles-valid fields.
    virtual void InitMotorCommutationFields(CommutationSettings& settings) = 0;
    // Writes the command-source dependent data after the motor changed.
    virtual bool WriteSourceDependentData() = 0;
    // The main frame's drive-enabled state.
    virtual bool IsDriveEnabled() = 0;
    // Stores the drive's parameters in its non-volatile memory through the
    // shell's store flow (the project is not saved).
    virtual void StoreToDrive() = 0;
    // Refreshes every other open page.
    virtual void UpdateAllDocuments(CView* sender) = 0;
    // While a Motor page is open the main frame's "Auto Apply" is disabled.
    virtual void SetMotorViewOpen(bool open) = 0;
    // Whether the drive's homing routine runs.
    virtual bool IsHomingActive() { return false; }
    // Whether phase detection is asserted (a plain read, not verified).
    virtual bool IsPhaseDetectActive() { return false; }
    // (coarse bits << 16) | fine bits of the resolver input, 0 without one.
    virtual int GetResolverResolution() { return 0; }
    // Whether the program runs in its hidden engineering mode.
    virtual bool IsEngineeringMode() { return false; }
    // The product name the program shows (private label or its own).
    virtual std::string GetProductName() { return {}; }
    // The clock the drive procedures pause on; null: the steady clock.
    virtual qvx_drive::IDriveClock* GetDriveClock() { return nullptr; }
    // The application's phase detection commander (null without a drive).
    virtual qvx_drive::PhaseDetectCommander* GetPhaseDetectCommander() { return nullptr; }
    // Offers to store the drive's parameters in its non-volatile memory
    // ("Press OK to store drive parameters to non-volatile memory"): the main
    // frame's store with its question. Without an application nothing is
    // stored.
    virtual void StoreToDriveAsking() {}
    // Shows the drive's present state in the main frame's caption bar.
    virtual void UpdateCaptionBar() {}
};

// The installed services (null until the application installs them).
IMotorServices* GetMotorServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IMotorServices* SetMotorServices(IMotorServices* services);

namespace qvx_motor {

// The installed services' answers, or their defaults without services.
int GetOptionCode();
void InitMotorCommutationFields(CommutationSettings& settings);
bool WriteSourceDependentData();

struct AutoCommWorkerContext;
// An auto-commutation run's context from the application: the server, the
// project-modified flag (through the editing services), the start folder,
// the engineering mode and the drive clock (through the motor services).
// What the application does not offer stays as the context holds it.
void FillAutoCommContext(AutoCommWorkerContext& context);

}  // namespace qvx_motor
