/*
 * Converts positions, velocities, torque and temperature between the drive's own values and the
 * units the user has chosen. Initialize must run first: it reads the torque constant and the motor
 * page's unit codes from the drive, then brings the working-units transfer up to date. Position
 * and velocity pass through the feedback calibration and the conversion table, in opposite order
 * for the two directions, while torque uses the constant. Each conversion looks the drive model up
 * again under m_lock and passes the value through unchanged when there is none. Public methods
 * call each other with the lock held, so one thread must be able to take it repeatedly.
 */
#include "app/framework/userunits/UserUnitsTranslation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "app/framework/editing/EditingServices.h"
#include "app/model/Calibration.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/WorkingUnitsTransfer.h"
#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"
#include "platform/com/ComError.h"

namespace {

// The atomic covers the pointer alone. A caller that loads it still depends on the object
// outliving its use.
std::atomic<CUserUnitsTranslation*> g_translation{nullptr};

// The same transfer class that UserUnitsEditor names as kTransferClass; the two must stay equal.
constexpr int kWorkingUnitsClass = 50;
constexpr int kMotorClass = 26;
constexpr int kSharedSlots = 2;

// Registry ids of the drive's distance and time codes; 0 names no unit.
constexpr int kLinearDistanceUnits[] = {0, 2, 15, 14, 0, 18, 17, 16, 12};  // m cm mm - ft in mil ct
// The array index is the drive's code, so entries must keep their places. Code 2 means rev here
// but cm in the linear table, which is why the motor kind has to be known before a code is looked
// up.
constexpr int kRotaryDistanceUnits[] = {0, 12, 13, 1};                     // ct rev rad
constexpr int kTimeUnits[] = {0, 19, 4};                                   // min s
constexpr int kCountUnitId = 12;

// Looks a drive code up in one of the tables and gives null for a code outside it or for an entry
// of 0. In the linear table code 5 gives id 18 (ft), code 4 gives null, and 9 is past the end; in
// the four-entry rotary table 5 is already out of range.
template <std::size_t N>
const Unit* CodeUnit(const int (&table)[N], int code)
{
    if (code < 0 || code >= static_cast<int>(N) || table[code] == 0)
        return nullptr;
    return UnitRegistry::Instance().GetUnit(table[code]);
}

// NaN and both infinities become 0, so a division by zero inside a calibration or table does not
// reach a view or the drive.
double FiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Finds the name by searching the registry for the unit itself. A null unit or one the registry
// does not hold gives an empty string.
std::string UnitName(const Unit* unit)
{
    if (unit == nullptr)
        return std::string();
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    return registry.FindUnitId(*unit, unitId) ? registry.GetUnitName(unitId) : std::string();
}

// The preferred unit of the dimension the unit is registered in, or null.
const Unit* PreferredUnitOf(const Unit& unit)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (!registry.FindUnitId(unit, unitId))
        return nullptr;
    return registry.GetQuantityUnit(registry.GetUnitDimension(unitId));
}

// Returns a reference, so the fallback is a static object that outlives the call. It stands in
// when the registry has no preferred unit for time.
const Unit& SecondUnit()
{
    static const Unit empty;
    const Unit* second = UnitRegistry::Instance().GetQuantityUnit(kDimensionTime);
    return second != nullptr ? *second : empty;
}

// unit ÷ "s".
Unit PerSecond(const Unit& unit)
{
    Unit out;
    unit.Divide(out, SecondUnit());
    return out;
}

// The value of one unit in another; 0 for units that do not match.
double Convert(double value, const Unit& from, const Unit& to)
{
    // The target carries the wanted unit, and ConvertFrom fills in its value. 60 rev/min converted
    // to rev/s gives 1.
    Quantity target(to);
    target.ConvertFrom(Quantity(value, from));
    return target.value;
}

// The load position and velocity units of the working units, and how the
// position relates to the velocity: as the distance it covers in a second,
// or as counts of the position feedback.
struct LoadRateUnits {
    Unit position;
    Unit velocity;
    bool positionIsDistance = false;
    bool positionIsCount = false;
};

// Copies both load units out of the table and classifies the position. With position in rev and
// velocity in rev/min, velocity × s is again a distance in turns, so positionIsDistance is set;
// with position in counts and the same velocity, positionIsCount is set. The distance test comes
// first, so counts against counts per second are a distance. Both flags stay false when neither
// fits, and the result is false when the table or either unit is absent.
bool GetLoadRateUnits(qvx_drive::DriveModel& model, LoadRateUnits& out)
{
    const qvx_drive::UnitConversionTable* table = model.GetSoftware().GetWorkingUnits().GetConversionTable();
    if (table == nullptr || table->GetUnit(0, 0) == nullptr || table->GetUnit(0, 1) == nullptr)
        return false;
    out.position = *table->GetUnit(0, 0);
    out.velocity = *table->GetUnit(0, 1);
    Unit distance;  // velocity × "s"
    out.velocity.Multiply(distance, SecondUnit());
    const Unit* count = UnitRegistry::Instance().GetUnit(kCountUnitId);
    out.positionIsDistance = out.position.IsCompatible(distance);
    out.positionIsCount = !out.positionIsDistance && count != nullptr && out.position.IsCompatible(*count);
    return true;
}

}  // namespace

CUserUnitsTranslation* GetUserUnitsTranslation()
{
    return g_translation.load();
}

// Hands back the previous registration, so a caller that replaces it for a while can put it back.
CUserUnitsTranslation* SetUserUnitsTranslation(CUserUnitsTranslation* translation)
{
    return g_translation.exchange(translation);
}

CUserUnitsTranslation::~CUserUnitsTranslation()
{
    // compare_exchange_strong needs a variable it can write to, because it stores the current
    // pointer there on a mismatch. The registration is cleared only if it still names this object;
    // a translation registered later stays in place.
    CUserUnitsTranslation* self = this;
    g_translation.compare_exchange_strong(self, nullptr);
}

void CUserUnitsTranslation::SetServices(IEditingServices* services)
{
    Guard guard(m_lock);
    m_services = services;
}

// Services set on this object take precedence over the application-wide ones. Reads m_services
// without locking, so the caller must hold m_lock.
IEditingServices* CUserUnitsTranslation::Services() const
{
    return m_services != nullptr ? m_services : GetEditingServices();
}

// Call with m_lock held and keep the returned pointer for as long as anything obtained from the
// model is in use. Null means there are no services or no adapter.
std::shared_ptr<qvx_drive::DriveModel> CUserUnitsTranslation::DriveValues() const
{
    IEditingServices* services = Services();
    if (services == nullptr)
        return nullptr;
    IDriveAdapter* adapter = services->GetDriveAdapter();
    // Kept alive for the call: the user-interface thread may release the
    // adapter's models while another thread converts.
    return adapter != nullptr ? qvx_drive::KeepDriveModel(adapter, 0) : nullptr;
}

// Here and in the table calls q is 0 for position and 1 for velocity. The result can be null,
// which callers must test, and it is a raw pointer into the model's data, so it must not outlive
// the caller's hold on the model.
qvx_drive::Calibration* CUserUnitsTranslation::FeedbackCalibration(qvx_drive::DriveModel& model, int q)
{
    return model.FindSourceCalibration(q == 0 ? qvx_drive::kSlotPositionFeedback : qvx_drive::kSlotVelocityFeedback,
                                       kSharedSlots);
}

// The callback runs with the lock held and the model kept alive, and may call other public
// conversions, which lock again. Inside these two templates Convert names the callback's type and
// hides the function of that name above.
template <class Convert>
double CUserUnitsTranslation::WithDriveValues(double value, Convert convert)
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    return model != nullptr ? convert(*model) : value;
}

template <class Convert>
void CUserUnitsTranslation::WithDriveValues(std::span<const double> values, std::span<double> shown, Convert convert)
{
    // The shorter span sets the length: 5 values into 3 places convert 3, and anything beyond that
    // is left untouched. Lock and model are taken once for the whole frame, so all its samples are
    // converted with the same units.
    const std::size_t count = std::min(values.size(), shown.size());
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    if (model == nullptr) {
        std::copy_n(values.begin(), count, shown.begin());
        return;
    }
    convert(*model, values.first(count), shown.first(count));
}

// Undoes DisplayValue step by step: the table turns the shown value into the preferred unit, that
// is converted to the calibration's output unit, and the inverse calibration gives the drive
// value. The steps cannot be swapped, since each expects the unit the one before it leaves.
double CUserUnitsTranslation::ToDrive(int q, double value, bool withoutCustomUnits)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        const qvx_drive::UnitConversionTable* table = model.GetSoftware().GetWorkingUnits().GetConversionTable();
        // Without a table the value is taken as already in the preferred unit,
        // so that the calibration is applied on both ways and a value sent to the
        // drive and shown again comes back unchanged.
        double v = value;
        // withoutCustomUnits selects the plain load unit; otherwise the value is read as being in
        // the user's custom unit when that scaling is on. The same flag must be used on the way
        // back for the value to return unchanged.
        if (table != nullptr)
            v = withoutCustomUnits ? table->FromDisplayUnits(q, value) : table->FromUserUnits(q, value);
        if (const qvx_drive::Calibration* calibration = FeedbackCalibration(model, q)) {
            // A calibration without an output unit takes v as it is. If the unit has no preferred
            // unit in the registry there is nothing to convert from, and the inverse is applied to
            // 0.
            if (const Unit* output = calibration->GetUnit(1)) {
                const Unit* preferred = PreferredUnitOf(*output);
                v = preferred != nullptr ? Convert(v, *preferred, *output) : 0.0;
            }
            v = calibration->Apply(v, qvx_drive::kCalibrationInverse);
        }
        return FiniteOrZero(v);
    });
}

double CUserUnitsTranslation::ToDisplay(int q, double value, bool withoutCustomUnits)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        return DisplayValue(FeedbackCalibration(model, q), model.GetSoftware().GetWorkingUnits().GetConversionTable(),
                            q, value, withoutCustomUnits);
    });
}

// Takes the calibration and table as arguments so that a frame looks them up once and not for each
// sample. Either may be null, and its step is then left out.
double CUserUnitsTranslation::DisplayValue(const qvx_drive::Calibration* calibration,
                                           const qvx_drive::UnitConversionTable* table, int q, double value,
                                           bool withoutCustomUnits)
{
    double r = value;
    if (calibration != nullptr) {
        r = calibration->Apply(value, qvx_drive::kCalibrationForward);
        // The table expects the base unit, so the calibrated value is moved there from the
        // calibration's output unit first.
        if (const Unit* output = calibration->GetUnit(1))
            r = Quantity(r, *output).GetBaseValue();
    }
    if (table != nullptr)
        r = withoutCustomUnits ? table->ToDisplayUnits(q, r) : table->ToUserUnits(q, r);
    return FiniteOrZero(r);
}

void CUserUnitsTranslation::ToDisplayFrame(int q, std::span<const double> values, std::span<double> shown)
{
    WithDriveValues(
        values, shown, [&](qvx_drive::DriveModel& model, std::span<const double> in, std::span<double> out) {
            const qvx_drive::Calibration* calibration = FeedbackCalibration(model, q);
            const qvx_drive::UnitConversionTable* table = model.GetSoftware().GetWorkingUnits().GetConversionTable();
            // Frames are shown with custom scaling when it is on, hence the false.
            for (std::size_t i = 0; i < in.size(); ++i)
                out[i] = DisplayValue(calibration, table, q, in[i], false);
        });
}

void CUserUnitsTranslation::ToDisplayPositions(std::span<const double> values, std::span<double> shown)
{
    ToDisplayFrame(0, values, shown);
}

void CUserUnitsTranslation::ToDisplayVelocities(std::span<const double> values, std::span<double> shown)
{
    ToDisplayFrame(1, values, shown);
}

double CUserUnitsTranslation::DisplayToDrivePosition(double value, bool withoutCustomUnits)
{
    return ToDrive(0, value, withoutCustomUnits);
}

double CUserUnitsTranslation::DriveToDisplayPosition(double value, bool withoutCustomUnits)
{
    return ToDisplay(0, value, withoutCustomUnits);
}

double CUserUnitsTranslation::DisplayToDriveVelocity(double value, bool withoutCustomUnits)
{
    return ToDrive(1, value, withoutCustomUnits);
}

double CUserUnitsTranslation::DriveToDisplayVelocity(double value, bool withoutCustomUnits)
{
    return ToDisplay(1, value, withoutCustomUnits);
}

// Temperatures need neither calibration nor conversion table; the working-unit settings convert
// them directly.
double CUserUnitsTranslation::ToDriveTemperature(double value)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        return model.GetSoftware().GetWorkingUnits().FromTemperatureUnit(value);
    });
}

double CUserUnitsTranslation::ToDisplayTemperature(double value)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        return model.GetSoftware().GetWorkingUnits().ToTemperatureUnit(value);
    });
}

double CUserUnitsTranslation::ToDisplayUserUnit(double value)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        // N-m, or Newton on a linear motor, then into the chosen unit.
        return model.GetSoftware().GetWorkingUnits().ToTorqueUnit(value * m_torqueConstant);
    });
}

// Applies the same formula as ToDisplayUserUnit to a whole frame. With a constant of 0.5 a drive
// value of 4 becomes 2, which is then expressed in the chosen torque or force unit.
void CUserUnitsTranslation::ToDisplayUserUnits(std::span<const double> values, std::span<double> shown)
{
    WithDriveValues(values, shown,
                    [&](qvx_drive::DriveModel& model, std::span<const double> in, std::span<double> out) {
                        const auto& units = model.GetSoftware().GetWorkingUnits();
                        for (std::size_t i = 0; i < in.size(); ++i)
                            out[i] = units.ToTorqueUnit(in[i] * m_torqueConstant);
                    });
}

// The inverse of ToDisplayUserUnit, with a result that can be refused. On false, current is not
// written, so the caller must test the result before using it.
bool CUserUnitsTranslation::ToDriveUserUnit(double value, double& current)
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    if (model == nullptr) {
        current = value;
        return true;
    }
    // A constant the drive did not give, or one of 0, would send a current
    // of 0 or an infinite one: the caller sends nothing instead.
    if (!m_torqueConstantRead)
        return false;
    // With a constant of 0.5, a value that comes to 2 N-m gives 4 amperes. A constant of 0 makes
    // the quotient infinite or NaN, which the next test turns into a refusal.
    const double amperes = model->GetSoftware().GetWorkingUnits().FromTorqueUnit(value) / m_torqueConstant;
    if (!std::isfinite(amperes))
        return false;
    current = amperes;
    return true;
}

// The caller must hold m_lock, since the codes are members that ReadDriveScaling replaces. When
// either code names no unit, out stays a default Unit, which callers recognise by its factor of 0.
// Without a model the motor counts as rotary.
void CUserUnitsTranslation::BuildDriveUnitLocked(qvx_drive::DriveModel* model, Unit& out) const
{
    out = Unit();
    const bool linear = model != nullptr && model->GetPowerStage().GetMotor().GetLinear() == 1;
    const Unit* distance =
        linear ? CodeUnit(kLinearDistanceUnits, m_distanceCode) : CodeUnit(kRotaryDistanceUnits, m_distanceCode);
    const Unit* time = CodeUnit(kTimeUnits, m_timeCode);
    if (distance == nullptr || time == nullptr)
        return;
    distance->Divide(out, *time);
}

void CUserUnitsTranslation::BuildDriveUnit(Unit& out)
{
    Guard guard(m_lock);
    // The temporary model pointer lives until the end of this statement, so the raw pointer stays
    // valid during the call.
    BuildDriveUnitLocked(DriveValues().get(), out);
}

// Interprets the value in the unit built from the drive's own codes and tries three routes to a
// drive velocity: a registered rate unit, the calibration's output unit, then its input unit. A
// unit that fits none of them gives 0, whereas a missing model returns the value unchanged.
double CUserUnitsTranslation::MotorPageToDriveVelocity(double value)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        Unit unit;
        BuildDriveUnitLocked(&model, unit);
        if (unit.GetFactor() == 0)
            return 0.0;
        const Quantity q(value, unit);
        const UnitRegistry& registry = UnitRegistry::Instance();
        int unitId = -1;
        // For a registered unit of the rate dimension the base value is already the answer, and no
        // calibration is needed.
        if (registry.FindUnitId(unit, unitId) && registry.GetUnitDimension(unitId) == kDimensionRate)
            return q.GetBaseValue();
        const qvx_drive::Calibration* calibration = FeedbackCalibration(model, 1);
        if (calibration == nullptr)
            return 0.0;
        // A speed in counts per some time is already a drive velocity in
        // another time unit: into the calibration's own input unit.
        const Unit* input = calibration->GetUnit(0);
        const Unit* output = calibration->GetUnit(1);
        // The unit matches what the calibration produces, so the value goes into that output unit
        // and back through the inverse.
        if (output != nullptr && unit.IsCompatible(*output))
            return calibration->Apply(Convert(value, unit, *output), qvx_drive::kCalibrationInverse);
        if (input != nullptr && unit.IsCompatible(*input))
            return Convert(value, unit, *input);
        return 0.0;
    });
}

// Goes through the drive velocity, and so through the calibration, to reach the user's unit. If
// the drive's unit cannot be built or does not match the load velocity unit, the value is returned
// as it came.
double CUserUnitsTranslation::DriveUnitToDisplay(double value)
{
    return WithDriveValues(value, [&](qvx_drive::DriveModel& model) {
        const qvx_drive::UnitConversionTable* table = model.GetSoftware().GetWorkingUnits().GetConversionTable();
        const Unit* loadVelocity = table != nullptr ? table->GetUnit(0, 1) : nullptr;
        Unit unit;
        BuildDriveUnitLocked(&model, unit);
        if (loadVelocity == nullptr || unit.GetFactor() == 0 || !unit.IsCompatible(*loadVelocity))
            return value;
        return ToDisplayVelocity(MotorPageToDriveVelocity(value));
    });
}

// Goes from the user's velocity to the drive's, back to the plain load velocity, and from there to
// a drive position per second. Custom scaling is removed early because the load units compared
// here do not include it.
double CUserUnitsTranslation::VelocityToPositionRate(double value)
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    LoadRateUnits units;
    if (model == nullptr || !GetLoadRateUnits(*model, units))
        return value;
    // The value in the load velocity unit without custom scaling.
    const double m = DriveToDisplayVelocity(ToDriveVelocity(value), true);
    // A load velocity of 60 rev/min with the position in rev becomes 1 rev/s, which is then
    // converted like a position of 1 rev. The true matches the plain load unit that the value is
    // in.
    if (!units.positionIsCount)
        return DisplayToDrivePosition(Convert(m, units.velocity, PerSecond(units.position)), true);
    // Counts of the load against a velocity that is not in counts: through
    // the position feedback's calibration.
    const qvx_drive::Calibration* calibration = FeedbackCalibration(*model, 0);
    // Without a calibration or its output unit there is no way from the load's motion to counts,
    // so the rate is 0.
    if (calibration == nullptr || calibration->GetUnit(1) == nullptr)
        return 0.0;
    return calibration->Apply(Convert(m, units.velocity, PerSecond(*calibration->GetUnit(1))),
                              qvx_drive::kCalibrationInverse);
}

// Runs VelocityToPositionRate backwards, choosing the route by the same two flags. A change to one
// method needs its counterpart in the other.
double CUserUnitsTranslation::PositionRateToVelocity(double value)
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    LoadRateUnits units;
    if (model == nullptr || !GetLoadRateUnits(*model, units))
        return value;
    double v = 0.0;
    if (units.positionIsDistance) {
        // The reverse of the example above: 1 rev/s becomes 60 rev/min.
        v = Convert(DriveToDisplayPosition(value, true), PerSecond(units.position), units.velocity);
    } else if (units.positionIsCount) {
        const qvx_drive::Calibration* calibration = FeedbackCalibration(*model, 0);
        if (calibration == nullptr || calibration->GetUnit(1) == nullptr)
            return 0.0;
        v = Convert(calibration->Apply(value, qvx_drive::kCalibrationForward), PerSecond(*calibration->GetUnit(1)),
                    units.velocity);
    } else {
        // A load position that is neither a distance of the load velocity
        // nor a count: the two load units do not describe one motion, and
        // the rate has no velocity to become. The forward conversion gives 0
        // for this pair as well.
        return 0.0;
    }
    // Re-expressed in the user's units (custom scaling when on).
    return ToDisplayVelocity(DisplayToDriveVelocity(v, true));
}

// The label stays empty when there is no model or no conversion table.
std::string CUserUnitsTranslation::TableLabel(int q)
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    const qvx_drive::UnitConversionTable* table =
        model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
    std::string label;
    if (table != nullptr)
        table->GetUnitLabel(q, label);
    return label;
}

std::string CUserUnitsTranslation::GetPositionUnitLabel()
{
    return TableLabel(0);
}

std::string CUserUnitsTranslation::GetVelocityUnitLabel()
{
    return TableLabel(1);
}

std::string CUserUnitsTranslation::GetAccelerationUnitLabel()
{
    // Holding the lock over both parts keeps the units from changing between them. A velocity
    // label of "rpm" and a time label of "s" give "rpm/s".
    Guard guard(m_lock);
    return GetVelocityUnitLabel() + "/" + GetTimeUnitLabel();
}

// Uses the registry and no member of this object, so it takes no lock.
std::string CUserUnitsTranslation::GetTimeUnitLabel()
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    return registry.GetUnitName(registry.GetQuantityUnitId(kDimensionTime));
}

std::string CUserUnitsTranslation::GetTemperatureUnitLabel()
{
    // Locked as well: the unit is read from the model another thread may be
    // changing under the lock.
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    return model != nullptr ? UnitName(model->GetSoftware().GetWorkingUnits().GetTemperatureUnit()) : std::string();
}

std::string CUserUnitsTranslation::GetTorqueUnitLabel()
{
    Guard guard(m_lock);
    const std::shared_ptr<qvx_drive::DriveModel> model = DriveValues();
    return model != nullptr ? UnitName(model->GetSoftware().GetWorkingUnits().GetTorqueUnit()) : std::string();
}

std::string CUserUnitsTranslation::GetMotorVelocityUnitLabel()
{
    return GetTorqueUnitLabel();
}

// Reads the torque constant and the packed unit codes of the motor page. A missing interface or a
// failed COM call throws, while a parameter error on the constant is recorded in
// m_torqueConstantRead.
void CUserUnitsTranslation::ReadDriveScaling()
{
    Guard guard(m_lock);
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = Services())
        services->GetPellix(pellix);
    // Until this read succeeds the constant of an earlier drive or project
    // is not this drive's.
    m_torqueConstantRead = false;
    if (!pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    FLOAT torqueConstant = 0.0f;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix->GetParameterValueFloat(kTorqueConstantCode, &torqueConstant, &error), IID_IPellix);
    // The server writes the value only when it answers success.
    const bool constantRead = error == PARAMETER_OK;
    // The first read's outcome is already saved, because the next call reuses error. The word
    // starts at 0, so if the server writes nothing both codes are 0 and name no unit.
    LONG word = 0;
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kMotorPageVelocityCode, &word, &error), IID_IPellix);
    // The members are set after both calls have returned. If either throws, the old constant and
    // codes remain, but the flag cleared above already marks the constant as not read.
    m_torqueConstant = constantRead ? torqueConstant : 0.0f;
    m_torqueConstantRead = constantRead;
    // The second-lowest byte is the distance code and the lowest the time code. 0x0201 gives
    // distance 2 and time 1: rev/min on a rotary motor, cm/min on a linear one.
    m_distanceCode = static_cast<int>((word >> 8) & 0xFF);
    m_timeCode = static_cast<int>(word & 0xFF);
}

// Reads the scaling, then the working units, and keeps the text of any refused amounts for
// TakeNotice. An exception from ReadDriveScaling leaves before the transfers are touched, with the
// old notice already cleared and the call already counted.
void CUserUnitsTranslation::Initialize()
{
    Guard guard(m_lock);
    ++m_initializeCalls;
    m_notice.clear();
    ReadDriveScaling();
    IEditingServices* services = Services();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    // The torque constant and the codes are already updated at this point; without a manager just
    // the transfers are skipped.
    if (manager == nullptr)
        return;
    // The working units exist once their transfer does: read them again.
    if (manager->FindTransfer(kWorkingUnitsClass) != nullptr) {
        manager->ReadTransfer(kWorkingUnitsClass, 0);
        manager->RevertTransfer(kWorkingUnitsClass);
    } else {
        manager->EnsureTransfer(kMotorClass);
        manager->EnsureTransfer(kWorkingUnitsClass);
    }
    // Looked up again because the transfer may have been created just above. The cast gives null
    // if it is still absent or of another type, and there is then no notice.
    if (auto* units = dynamic_cast<qvx_drive::WorkingUnitsTransfer*>(manager->FindTransfer(kWorkingUnitsClass))) {
        std::string refused;
        if (units->TakeRefusedAmounts(refused))
            m_notice = refused;
    }
}

bool CUserUnitsTranslation::TakeNotice(std::string& notice)
{
    Guard guard(m_lock);
    // Moving leaves m_notice in an unspecified state, so it is cleared explicitly. The text is
    // thus handed out once: a second call returns false until Initialize stores a new one.
    notice = std::move(m_notice);
    m_notice.clear();
    return !notice.empty();
}

float CUserUnitsTranslation::GetTorqueConstant()
{
    Guard guard(m_lock);
    return m_torqueConstant;
}

// Tells a constant the drive answered with from the 0 stored when it reported an error. A true
// result does not rule out a constant of 0.
bool CUserUnitsTranslation::IsTorqueConstantRead()
{
    Guard guard(m_lock);
    return m_torqueConstantRead;
}

int CUserUnitsTranslation::GetDistanceCode()
{
    Guard guard(m_lock);
    return m_distanceCode;
}

int CUserUnitsTranslation::GetTimeCode()
{
    Guard guard(m_lock);
    return m_timeCode;
}

// Counts calls begun, including any that ended in an exception.
int CUserUnitsTranslation::InitializeCalls()
{
    Guard guard(m_lock);
    return m_initializeCalls;
}
