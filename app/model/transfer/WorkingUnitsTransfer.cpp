/*
 * Converts between the drive's packed unit codes and the conversion table, temperature unit and
 * torque unit of a working unit record. Reading rebuilds the table from values already held by the
 * parameter server, so ReadFromDrive must come first when the drive's present values are wanted.
 * Writing goes the other way from the edited record: it sets the parameters one after another,
 * sends the class in one go and reads the result back into the drive model. Amounts refused during
 * a read gather in m_refused until TakeRefusedAmounts turns them into a notice or the next read
 * clears them.
 */
#include "app/model/transfer/WorkingUnitsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/UnitCodes.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <cstdio>
#include <string>

namespace qvx_drive {

namespace {
namespace working_units_transfer {

constexpr int kTransferClass = 50;
constexpr int kUnitClass = 0x1D;
constexpr int kSharedSlots = 2;

constexpr int kDistanceUnit = 0x1D0003;          // "Motor/Load_Distance_Unit"
constexpr int kVelocityDistanceUnit = 0x1D0004;  // "Motor/Load_Velocity_Distance_Unit"
constexpr int kVelocityTimeUnit = 0x1D0005;      // "Motor/Load_Velocity_Time_Unit"
constexpr int kTorqueForce = 0x1D0006;           // "Motor/Load_Torque_Force"
constexpr int kTorqueDistanceUnit = 0x1D000B;    // "Motor/Load_Torque_Distance_Unit"
constexpr int kTemperatureUnit = 0x1D0010;       // "User_Temperature_Unit"
constexpr int kCoordinateSystem = 0x1D0002;      // "Load_Coordinate_System"
constexpr int kCustomValues = 0x1D0029;          // "Use_Custom_User/Aux_Values"
constexpr int kPositionScale = 0x1D0030;         // "User_Position_Scale_Factor"
constexpr int kPositionPreScale = 0x1D002C;      // "User_Position_PreScaling"
constexpr int kVelocityScale = 0x1D0031;         // "User_Velocity_Scale_Factor"
constexpr int kVelocityPreScale = 0x1D002D;      // "User_Velocity_PreScaling"
constexpr int kUserLabels = 0x1D001A;            // "Load_Units_distance_and_velocity_labels"
constexpr int kUserPositionScale = 0x1D000C;     // "Load_Distance_Scale_Factor"
constexpr int kUserPositionPreScale = 0x1D0023;  // "Load_Distance_Pre_Scale_Factor"
constexpr int kUserVelocityScale = 0x1D000D;     // "Load_Velocity_Scale_Factor"
constexpr int kUserVelocityPreScale = 0x1D0024;  // "Load_Velocity_Pre_Scale_Factor"

constexpr int kSetOne = 0;  // high bytes
constexpr int kSetTwo = 1;  // low bytes

// Torque registry units.
constexpr int kNewtonMetre = 29;
constexpr int kPoundFoot = 30;
constexpr int kPoundInch = 31;
constexpr int kOunceInch = 32;

// A failed lookup counts as 0. For a checked amount that means a refusal, so the amount in use
// survives a missing parameter.
double GetDouble(IParamTransfer& params, int code)
{
    double value = 0.0;
    return params.GetParameterValueDouble(code, value) ? value : 0.0;
}

// A failed lookup gives 0, which the callers decode like a stored word of 0: coordinate system 0,
// custom units off, unit code 0.
int GetWord(IParamTransfer& params, int code)
{
    int value = 0;
    return params.GetParameterValueInt(code, value) ? value : 0;
}

// An amount as the User Units page shows it ("%g").
std::string FormatAmount(double value)
{
    // Six significant digits at most, so 1234567 reads 1.23457e+06; the longest such text fits
    // well within 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Distance divided by time.
Unit Quotient(const Unit* distance, const Unit* time)
{
    // With either part missing, the default-constructed unit is returned, so the callers have a
    // Unit to pass on in any case.
    Unit result;
    if (distance != nullptr && time != nullptr)
        distance->Divide(result, *time);
    return result;
}

}  // namespace working_units_transfer
}  // namespace

WorkingUnitsTransfer::WorkingUnitsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetSoftware().GetWorkingUnits()),
      m_edited(&editedModel_->GetSoftware().GetWorkingUnits())
{
}

int WorkingUnitsTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(working_units_transfer::kTransferClass, classes);
}

// Decides whether distance codes are read as linear or rotary units. The coordinate kind is the
// fallback; a calibration on the feedback slot overrides it with the dimension of its output unit.
// For example, kind 0 with a position calibration that puts out millimetres still gives a linear
// position. Position and velocity are judged separately and may differ.
void WorkingUnitsTransfer::LinearFlags(DriveModel& model, int kind, bool* position, bool* velocity)
{
    *position = kind != 0;
    *velocity = kind != 0;
    if (const Calibration* calibration =
            model.FindSourceCalibration(kSlotPositionFeedback, working_units_transfer::kSharedSlots)) {
        const Unit* output = calibration->GetUnit(1);
        const Unit* metre = UnitRegistry::Instance().GetQuantityUnit(kDimensionLength);
        *position = output != nullptr && metre != nullptr && output->HasSameDimension(*metre);
    }
    if (const Calibration* calibration =
            model.FindSourceCalibration(kSlotVelocityFeedback, working_units_transfer::kSharedSlots)) {
        const Unit* output = calibration->GetUnit(1);
        const Unit* metrePerSecond = UnitRegistry::Instance().GetQuantityUnit(kDimensionVelocity);
        *velocity = output != nullptr && metrePerSecond != nullptr && output->HasSameDimension(*metrePerSecond);
    }
}

// The per-parameter flag is ignored: the units go out as one class write in either mode.
bool WorkingUnitsTransfer::WriteToDrive(bool, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    IParamTransfer& params = *paramTransfer;
    bool ok = true;

    // Without a table there is nothing to write of positions and velocities.
    if (const UnitConversionTable* table = m_edited->GetConversionTable()) {
        // kind alone decides linear or rotary for table side 0, while side 1 uses the flags from
        // LinearFlags. ReadIntoModel must decode with the same split, or a code would come back as
        // a different unit.
        const int kind = table->GetKind();
        bool positionLinear = false;
        bool velocityLinear = false;
        LinearFlags(*editedModel, kind, &positionLinear, &velocityLinear);

        int distance = 0;
        int time = 0;
        // The call stands to the left of && ok here and below, so a failure is remembered but does
        // not stop the remaining parameters from being set.
        ok = SetUnitByte(params, working_units_transfer::kDistanceUnit, working_units_transfer::kSetOne,
                         DistanceCodeOf(table->GetUnit(1, 0), positionLinear)) &&
             ok;
        VelocityCodesOf(table->GetUnit(1, 1), velocityLinear, &distance, &time);
        ok = SetUnitByte(params, working_units_transfer::kVelocityDistanceUnit, working_units_transfer::kSetOne,
                         distance) &&
             ok;
        ok =
            SetUnitByte(params, working_units_transfer::kVelocityTimeUnit, working_units_transfer::kSetOne, time) && ok;
        // Side 0 of the table goes into set two of the same parameters that took side 1 in set
        // one, so SetUnitByte is called twice for each of these three codes.
        ok = SetUnitByte(params, working_units_transfer::kDistanceUnit, working_units_transfer::kSetTwo,
                         DistanceCodeOf(table->GetUnit(0, 0), kind != 0)) &&
             ok;
        // distance and time are reused from side 1, so this call has to come before the two writes
        // that follow.
        VelocityCodesOf(table->GetUnit(0, 1), kind != 0, &distance, &time);
        ok = SetUnitByte(params, working_units_transfer::kVelocityDistanceUnit, working_units_transfer::kSetTwo,
                         distance) &&
             ok;
        ok =
            SetUnitByte(params, working_units_transfer::kVelocityTimeUnit, working_units_transfer::kSetTwo, time) && ok;

        double numerator = 0.0;
        double denominator = 0.0;
        // The first amount belongs to the pre-scale parameter and the second to the scale factor.
        // ReadIntoModel passes them to SetScale in the same order; swapping them on one side alone
        // would invert the ratio.
        table->GetScale(0, numerator, denominator);
        ok = params.SetParameterValueDouble(working_units_transfer::kPositionScale, denominator) && ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kPositionPreScale, numerator) && ok;
        table->GetScale(1, numerator, denominator);
        ok = params.SetParameterValueDouble(working_units_transfer::kVelocityScale, denominator) && ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kVelocityPreScale, numerator) && ok;

        std::string positionName;
        std::string velocityName;
        double positionNumerator = 0.0;
        double positionDenominator = 0.0;
        double velocityNumerator = 0.0;
        double velocityDenominator = 0.0;
        table->GetUserUnit(0, positionName, positionNumerator, positionDenominator);
        table->GetUserUnit(1, velocityName, velocityNumerator, velocityDenominator);
        // Both labels share one string parameter; JoinUnitLabels and SplitUnitLabels have to agree
        // on how it is divided.
        ok = params.SetParameterString(working_units_transfer::kUserLabels,
                                       JoinUnitLabels(positionName, velocityName)) &&
             ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kUserPositionScale, positionDenominator) && ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kUserPositionPreScale, positionNumerator) && ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kUserVelocityScale, velocityDenominator) && ok;
        ok = params.SetParameterValueDouble(working_units_transfer::kUserVelocityPreScale, velocityNumerator) && ok;

        // Only the values 0 and 1 are sent, matching the single bit that ReadIntoModel keeps.
        ok = params.SetParameterValueInt(working_units_transfer::kCoordinateSystem, kind == 1 ? 1 : 0) && ok;
    } else {
        // A missing table makes the result false, yet the temperature and torque units below are
        // still set and the class is still sent.
        ok = false;
    }

    ok = SetUnitByte(params, working_units_transfer::kTemperatureUnit, working_units_transfer::kSetOne,
                     TemperatureCodeOf(m_edited->GetTemperatureUnit())) &&
         ok;
    int force = 0;
    int torqueDistance = 0;
    // Force and distance codes are set together, because ReadIntoModel needs both to tell
    // pound-foot from pound-inch.
    TorqueCodesOf(m_edited->GetTorqueUnit(), &force, &torqueDistance);
    ok = SetUnitByte(params, working_units_transfer::kTorqueForce, working_units_transfer::kSetOne, force) && ok;
    ok = SetUnitByte(params, working_units_transfer::kTorqueDistanceUnit, working_units_transfer::kSetOne,
                     torqueDistance) &&
         ok;

    if (const UnitConversionTable* table = m_edited->GetConversionTable())
        ok = params.SetParameterValueInt(working_units_transfer::kCustomValues, table->GetUserScaling() ? 1 : 0) && ok;

    ok = params.WriteParameterToDrive(WholeClassCode(working_units_transfer::kUnitClass), verified) && ok;
    // Refills the drive model from the parameter server whatever the write returned. This also
    // leaves selectEdited at 0 and starts the list of refused amounts afresh.
    ReadIntoModel(0);
    return ok;
}

bool WorkingUnitsTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    WorkingUnitSettings& settings = model.GetSoftware().GetWorkingUnits();
    IParamTransfer& params = *paramTransfer;

    // The amounts in use before this read: a refused amount keeps them.
    double kept[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    // Copied before ResetConversionTable below, since the amounts must outlast the old table. The
    // second index is the Amount enumerator, so its values have to stay within 0 to 3. A model
    // without a table keeps the initial 1s.
    if (const UnitConversionTable* before = settings.GetConversionTable()) {
        std::string name;
        for (int q = 0; q < 2; ++q) {
            before->GetScale(q, kept[q][UnitConversionTable::kFeedbackAmount],
                             kept[q][UnitConversionTable::kLoadAmount]);
            before->GetUserUnit(q, name, kept[q][UnitConversionTable::kCustomLoadAmount],
                                kept[q][UnitConversionTable::kCustomAmount]);
        }
    }
    // The list describes the latest read only; refusals not taken by then are dropped.
    m_refused.clear();

    // Bit 0 alone selects the kind, so a word of 3 gives kind 1.
    const int kind = working_units_transfer::GetWord(params, working_units_transfer::kCoordinateSystem) & 1;
    settings.ResetConversionTable(kind);
    // Depends on ResetConversionTable having left a table in place, as the pointer is not tested.
    UnitConversionTable& table = *settings.GetConversionTable();
    table.SetCalibration(0, model.FindSourceCalibration(kSlotPositionFeedback, working_units_transfer::kSharedSlots));
    table.SetCalibration(1, model.FindSourceCalibration(kSlotVelocityFeedback, working_units_transfer::kSharedSlots));
    bool positionLinear = false;
    bool velocityLinear = false;
    LinearFlags(model, kind, &positionLinear, &velocityLinear);

    const int distanceWord = working_units_transfer::GetWord(params, working_units_transfer::kDistanceUnit);
    // Set one fills side 1 of the table and set two side 0, the mirror of WriteToDrive.
    table.SetUnit(1, 0, DistanceUnitOfCode(UnitByte(distanceWord, working_units_transfer::kSetOne), positionLinear));
    table.SetUnit(0, 0, DistanceUnitOfCode(UnitByte(distanceWord, working_units_transfer::kSetTwo), kind != 0));
    const int velocityWord = working_units_transfer::GetWord(params, working_units_transfer::kVelocityDistanceUnit);
    const int timeWord = working_units_transfer::GetWord(params, working_units_transfer::kVelocityTimeUnit);
    // The drive holds a velocity unit as separate distance and time codes; the quotient joins
    // them, metre and second giving metre per second.
    const Unit second = working_units_transfer::Quotient(
        DistanceUnitOfCode(UnitByte(velocityWord, working_units_transfer::kSetOne), velocityLinear),
        TimeUnitOfCode(UnitByte(timeWord, working_units_transfer::kSetOne)));
    table.SetUnit(1, 1, &second);
    const Unit first = working_units_transfer::Quotient(
        DistanceUnitOfCode(UnitByte(velocityWord, working_units_transfer::kSetTwo), kind != 0),
        TimeUnitOfCode(UnitByte(timeWord, working_units_transfer::kSetTwo)));
    table.SetUnit(0, 1, &first);

    // Has to be known before the lambda below runs, since it decides whether the custom amounts
    // are checked.
    const bool custom = (working_units_transfer::GetWord(params, working_units_transfer::kCustomValues) & 1) != 0;
    table.SetUserScaling(custom);
    // An amount of 0 or below from the drive or a project is not taken: the
    // one in use stays (1 when that one is no better) and the refusal is
    // told (TakeRefusedAmounts). The custom amounts count only while custom
    // units are on.
    const auto amount = [&](int q, UnitConversionTable::Amount which, int code) {
        // With 4 in use and 0 arriving as the position load amount, 4 is returned and the refusal
        // records 0 as refused and 4 as kept. With custom units off, a custom amount of 0 passes
        // through unchanged and nothing is recorded.
        const double value = working_units_transfer::GetDouble(params, code);
        const bool checked =
            which == UnitConversionTable::kFeedbackAmount || which == UnitConversionTable::kLoadAmount || custom;
        if (!checked || UnitConversionTable::IsUsableAmount(value))
            return value;
        const double keep = UnitConversionTable::IsUsableAmount(kept[q][which]) ? kept[q][which] : 1.0;
        m_refused.push_back({q, which, value, keep});
        return keep;
    };
    // Taken in a statement of its own because C++ leaves the order of argument evaluation open;
    // two calls inside SetScale could record their refusals in either order and shuffle the
    // notice.
    const double positionFeedback =
        amount(0, UnitConversionTable::kFeedbackAmount, working_units_transfer::kPositionPreScale);
    table.SetScale(0, positionFeedback,
                   amount(0, UnitConversionTable::kLoadAmount, working_units_transfer::kPositionScale));
    const double velocityFeedback =
        amount(1, UnitConversionTable::kFeedbackAmount, working_units_transfer::kVelocityPreScale);
    table.SetScale(1, velocityFeedback,
                   amount(1, UnitConversionTable::kLoadAmount, working_units_transfer::kVelocityScale));

    std::string labels;
    params.GetParameterString(working_units_transfer::kUserLabels, labels);
    std::string positionName;
    std::string velocityName;
    SplitUnitLabels(labels, &positionName, &velocityName);
    // Split off for the same reason as the feedback amounts above.
    const double positionLoad =
        amount(0, UnitConversionTable::kCustomLoadAmount, working_units_transfer::kUserPositionPreScale);
    table.SetUserUnit(0, positionName, positionLoad,
                      amount(0, UnitConversionTable::kCustomAmount, working_units_transfer::kUserPositionScale));
    const double velocityLoad =
        amount(1, UnitConversionTable::kCustomLoadAmount, working_units_transfer::kUserVelocityPreScale);
    table.SetUserUnit(1, velocityName, velocityLoad,
                      amount(1, UnitConversionTable::kCustomAmount, working_units_transfer::kUserVelocityScale));

    settings.SetTemperatureUnit(TemperatureUnitOfCode(
        UnitByte(working_units_transfer::GetWord(params, working_units_transfer::kTemperatureUnit),
                 working_units_transfer::kSetOne)));

    int force = UnitByte(working_units_transfer::GetWord(params, working_units_transfer::kTorqueForce),
                         working_units_transfer::kSetOne);
    const int distance = UnitByte(working_units_transfer::GetWord(params, working_units_transfer::kTorqueDistanceUnit),
                                  working_units_transfer::kSetOne);
    // Codes above 3 fall back to 1. This matters for linear motors, where the code goes on to
    // ForceUnitOfCode; a rotary motor would end at newton-metre either way.
    if (force > 3)
        force = 1;
    const UnitRegistry& registry = UnitRegistry::Instance();
    // The motor of the selected model decides between force and torque units. A linear motor uses
    // the force code alone and the distance code is ignored.
    if (model.GetPowerStage().GetMotor().GetLinear() != 0) {
        settings.SetTorqueUnit(ForceUnitOfCode(force));
    } else if (force == 3) {
        settings.SetTorqueUnit(registry.GetUnit(working_units_transfer::kOunceInch));
    } else if (force == 2) {
        // Only force code 2 looks at the distance: 2 with 5 gives pound-foot, 2 with 6 pound-inch,
        // and 2 with another distance newton-metre.
        settings.SetTorqueUnit(registry.GetUnit(distance == 5   ? working_units_transfer::kPoundFoot
                                                : distance == 6 ? working_units_transfer::kPoundInch
                                                                : working_units_transfer::kNewtonMetre));
    } else {
        settings.SetTorqueUnit(registry.GetUnit(working_units_transfer::kNewtonMetre));
    }

    // Compares the two records whichever of them was just filled; true means that they differ.
    return !m_drive->Equals(*m_edited);
}

bool WorkingUnitsTransfer::TakeRefusedAmounts(std::string& notice)
{
    // The caller's text is replaced, not extended, so an empty notice and false mean that nothing
    // was refused.
    notice.clear();
    for (const RefusedAmount& refused : m_refused) {
        // The line break goes in front of each entry but the first, so the notice has no trailing
        // blank line.
        if (!notice.empty())
            notice += "\n";
        notice += UnitConversionTable::AmountName(refused.q, refused.amount);
        notice += " " + working_units_transfer::FormatAmount(refused.value) +
                  " is not taken: an amount must be greater than 0. " +
                  working_units_transfer::FormatAmount(refused.kept) +
                  " stays in use until another is entered on the User Units page.";
    }
    // Handing the refusals out empties the list, so a second call without a read in between
    // returns false.
    m_refused.clear();
    return !notice.empty();
}

bool WorkingUnitsTransfer::ReadFromDrive(bool verified)
{
    // Touches neither model; ReadIntoModel has to follow before the values show up in one.
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(working_units_transfer::kUnitClass), verified);
}

void WorkingUnitsTransfer::RevertEdits()
{
    // Restores the whole record from the drive side without asking the parameter server. Refusals
    // still waiting in m_refused are left alone.
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
