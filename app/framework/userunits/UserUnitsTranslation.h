#pragma once

// The one place where values in the drive's own units (feedback counts,
// counts per second, amperes, degrees Celsius) become values in the units the
// user has chosen, and back. It keeps no unit choices of its own: those live
// in the working-unit settings of the drive-values model; it combines them
// with the feedback calibrations, the unit registry and two values read from
// the drive (the motor torque constant and the motor-page velocity unit).
//
// Everything it reads is read under one recursive lock, so that a value and
// its label come from one consistent state. The same thread may enter again
// (the rate conversions call the position and velocity converters; the
// user-units editor holds the lock across its write and Initialize). Writers
// of the working units that want that guarantee take the same lock (Lock).
//
// It reaches the application through the editing services (the installed
// ones unless others are set): the server for ReadDriveScaling, the adapter
// whose drive-values model it reads, the transfer manager for Initialize.
// Without an adapter there is no drive-values model: the converters return
// their input and the labels are empty.

#include <boost/thread/recursive_mutex.hpp>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "app/units/Unit.h"

class IEditingServices;
namespace qvx_drive {
class Calibration;
class DriveModel;
class UnitConversionTable;
}  // namespace qvx_drive

class CUserUnitsTranslation {
public:
    using Mutex = boost::recursive_mutex;
    using Guard = std::unique_lock<Mutex>;

    // Parameter codes read by ReadDriveScaling.
    static constexpr int kTorqueConstantCode = 0x1E0003;
    static constexpr int kMotorPageVelocityCode = 0x1D004B;

    CUserUnitsTranslation() = default;
    CUserUnitsTranslation(const CUserUnitsTranslation&) = delete;
    CUserUnitsTranslation& operator=(const CUserUnitsTranslation&) = delete;
    // Stops being the application's translation when it was.
    virtual ~CUserUnitsTranslation();

    // Services to use instead of the installed editing services (null: the
    // installed ones).
    void SetServices(IEditingServices* services);

    // ---- position and velocity: a result that is not finite becomes 0 ----
    // withoutCustomUnits: the display side is in the table's load unit (true)
    // or in the user's units, the custom unit while custom units are on
    // (false).
    double DisplayToDrivePosition(double value, bool withoutCustomUnits);
    double DriveToDisplayPosition(double value, bool withoutCustomUnits);
    double DisplayToDriveVelocity(double value, bool withoutCustomUnits);
    double DriveToDisplayVelocity(double value, bool withoutCustomUnits);
    double ToDrivePosition(double value) { return DisplayToDrivePosition(value, false); }
    double ToDisplayPosition(double value) { return DriveToDisplayPosition(value, false); }
    double ToDriveVelocity(double value) { return DisplayToDriveVelocity(value, false); }
    double ToDisplayVelocity(double value) { return DriveToDisplayVelocity(value, false); }
    // ToDisplayPosition and ToDisplayVelocity of a whole block of samples
    // (a scope frame) under one lock, from one state of the model: as many
    // as the shorter span holds.
    void ToDisplayPositions(std::span<const double> values, std::span<double> shown);
    void ToDisplayVelocities(std::span<const double> values, std::span<double> shown);

    // ---- temperature, motor page and rates: results passed on ----
    // Degrees Celsius from and to the chosen temperature unit.
    double ToDriveTemperature(double value);
    double ToDisplayTemperature(double value);
    // A current in amperes to a torque (force on a linear motor) in the
    // chosen unit, through the torque constant.
    double ToDisplayUserUnit(double value);
    // ToDisplayUserUnit of a whole block of samples under one lock: as many
    // as the shorter span holds.
    void ToDisplayUserUnits(std::span<const double> values, std::span<double> shown);
    // A torque (force) in the chosen unit to a current in amperes. False,
    // with `current` untouched, when the torque constant could not be read
    // from the drive or the division gives no finite current: the caller
    // then sends nothing.
    bool ToDriveUserUnit(double value, double& current);
    // A speed in the drive's motor-page velocity unit to drive velocity units.
    double MotorPageToDriveVelocity(double value);
    // A speed in the motor-page velocity unit to the display velocity in the
    // user's units; unchanged when that unit and the load velocity unit
    // measure different things.
    double DriveUnitToDisplay(double value);
    // A display velocity (user's units) to drive position units per second,
    // and back.
    double VelocityToPositionRate(double value);
    double PositionRateToVelocity(double value);

    // ---- labels (Windows-1252 texts) ----
    std::string GetPositionUnitLabel();
    std::string GetVelocityUnitLabel();
    // Velocity label, "/", time label: "rpm/s".
    std::string GetAccelerationUnitLabel();
    std::string GetTimeUnitLabel();
    std::string GetTemperatureUnitLabel();
    std::string GetTorqueUnitLabel();
    // The unit ToDisplayUserUnit converts into (the torque or force unit).
    std::string GetMotorVelocityUnitLabel();

    // ---- set-up ----
    // ReadDriveScaling, then the working units (transfer 50) read again into
    // the drive-values model and copied over the edited model. A failed server
    // call passes on as the program's COM error exception.
    void Initialize();
    // What the last Initialize did not take of the drive's or the project's
    // working units (amounts of 0 or below, with the amounts kept in their
    // place), for the caller to show; false and empty when nothing. Emptied.
    bool TakeNotice(std::string& notice);
    // The torque constant and the motor-page velocity unit from the server;
    // without a server, or when a call fails, the COM error exception. A
    // torque constant the server answers with a parameter error counts as
    // not read (see ToDriveUserUnit).
    void ReadDriveScaling();
    // The motor-page velocity unit (distance ÷ time), empty (factor 0) when a
    // code names no unit.
    void BuildDriveUnit(Unit& out);

    float GetTorqueConstant();
    // Whether the last ReadDriveScaling read the torque constant.
    bool IsTorqueConstantRead();
    int GetDistanceCode();
    int GetTimeCode();
    // How often Initialize ran.
    int InitializeCalls();

    // The translation's lock, for callers that must see one consistent state
    // across several calls.
    Guard Lock() { return Guard(m_lock); }
    // The lock when it is free (or held by this thread); an empty guard
    // otherwise.
    Guard TryLock() { return Guard(m_lock, std::try_to_lock); }

private:
    IEditingServices* Services() const;
    std::shared_ptr<qvx_drive::DriveModel> DriveValues() const;
    // What every conversion begins with: the lock, then the drive-values
    // model. Without a model a value is answered unchanged and a frame is
    // shown as it stands; otherwise `convert` answers (for a frame: fills
    // `shown` from the values, as many as both hold).
    template <class Convert>
    double WithDriveValues(double value, Convert convert);
    template <class Convert>
    void WithDriveValues(std::span<const double> values, std::span<double> shown, Convert convert);
    double ToDrive(int q, double value, bool withoutCustomUnits);
    double ToDisplay(int q, double value, bool withoutCustomUnits);
    void ToDisplayFrame(int q, std::span<const double> values, std::span<double> shown);
    static double DisplayValue(const qvx_drive::Calibration* calibration, const qvx_drive::UnitConversionTable* table,
                               int q, double value, bool withoutCustomUnits);
    static qvx_drive::Calibration* FeedbackCalibration(qvx_drive::DriveModel& model, int q);
    void BuildDriveUnitLocked(qvx_drive::DriveModel* model, Unit& out) const;
    std::string TableLabel(int q);

    Mutex m_lock;
    IEditingServices* m_services = nullptr;
    float m_torqueConstant = 0.0f;
    bool m_torqueConstantRead = false;
    int m_distanceCode = 0;
    int m_timeCode = 0;
    int m_initializeCalls = 0;
    std::string m_notice;
};

// The application's translation, for windows and editors of every subsystem;
// null until the application installs its own.
CUserUnitsTranslation* GetUserUnitsTranslation();
// Installs `translation` (not owned; null removes it) and returns the previous.
CUserUnitsTranslation* SetUserUnitsTranslation(CUserUnitsTranslation* translation);
