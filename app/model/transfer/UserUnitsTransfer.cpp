/*
 * Converts the two unit sets, user units and load units, between the settings records and the
 * drive's unit parameters. Each set is a definition of four quantities, each with a unit, a label
 * and two scales. The units of both sets share words, one byte per set, while labels and scales
 * have their own codes per set. Writing sets all parameters, sends the class as a whole and then
 * reads the values back into a model. Reading rebuilds each definition from its codes and
 * afterwards attaches the feedback calibrations, so the motor and feedback source records of that
 * model must be filled in first.
 */
#include "app/model/transfer/UserUnitsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UserUnitSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/UnitCodes.h"
#include "app/units/UnitRegistry.h"

#include <array>
#include <string>

namespace qvx_drive {

namespace {
namespace user_units_transfer {

// The transfer class number, 45, is used for the dependency lookup; kUnitClass is the parameter
// class whose codes begin with 0x1D. The two numberings are unrelated.
constexpr int kTransferClass = 45;
constexpr int kUnitClass = 0x1D;
constexpr int kSharedSlots = 2;

// Each of these unit words serves both sets and is changed one byte at a time through SetUnitByte,
// so that writing one set keeps the other's code.
constexpr int kDistanceUnit = 0x1D0003;
constexpr int kVelocityDistanceUnit = 0x1D0004;
constexpr int kVelocityTimeUnit = 0x1D0005;
constexpr int kTorqueForce = 0x1D0006;
constexpr int kAccelerationDistanceUnit = 0x1D0007;
constexpr int kAccelerationVelocityTimeUnit = 0x1D0008;
constexpr int kAccelerationTimeUnit = 0x1D0009;
constexpr int kTorqueDistanceUnit = 0x1D000B;
constexpr int kTemperatureUnit = 0x1D0010;
constexpr int kCoordinateSystem = 0x1D0002;  // bit 0: set 1 is linear
constexpr int kCustomValues = 0x1D0029;      // bit 8: set 0's custom values, bit 0: set 1's

// These are registry unit ids, not stored codes: the foot is id 18 here but distance code 5 in the
// drive.
constexpr int kSecond = 4;
constexpr int kMetre = 2;
constexpr int kFoot = 18;
constexpr int kInch = 17;

// The label and scale codes of one set, in the order they are written and
// read: labels 0 and 1, scale 0, pre-scale 0, scale 1, pre-scale 1, labels 2
// and 3, scale 2, pre-scale 2, scale 3, pre-scale 3.
struct SetCodes {
    int labels01;
    int scale0;
    int preScale0;
    int scale1;
    int preScale1;
    int labels23;
    int scale2;
    int preScale2;
    int scale3;
    int preScale3;
};

// The array index is the set number, and the values are matched to the SetCodes members by
// position alone. In set 0 scale0 is 0x1D0030 and preScale0 is 0x1D002C; exchanging such a pair
// would compile and swap the two scales.
constexpr std::array<SetCodes, 2> kSetCodes = {{
    // "User_Units_Position_And_Velocity_Labels", "User_Position_Scale_Factor", ...
    {0x1D002A, 0x1D0030, 0x1D002C, 0x1D0031, 0x1D002D, 0x1D002B, 0x1D0032, 0x1D002E, 0x1D0033, 0x1D002F},
    // "Load_Units_distance_and_velocity_labels", "Load_Distance_Scale_Factor", ...
    {0x1D001A, 0x1D000C, 0x1D0023, 0x1D000D, 0x1D0024, 0x1D001B, 0x1D000E, 0x1D0025, 0x1D000F, 0x1D0026},
}};

// A value that cannot be read counts as 0.0, with no sign of the failure to the caller.
double GetDouble(IParamTransfer& params, int code)
{
    double value = 0.0;
    return params.GetParameterValueDouble(code, value) ? value : 0.0;
}

// A failed read gives 0. As a unit word that is code 0 for both sets, which the code lookups turn
// into their fallback units; as the coordinate word it means rotary, and as the custom word it
// means no custom values.
int GetWord(IParamTransfer& params, int code)
{
    int value = 0;
    return params.GetParameterValueInt(code, value) ? value : 0;
}

}  // namespace user_units_transfer
}  // namespace

UserUnitsTransfer::UserUnitsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetSoftware().GetUserUnits()),
      m_edited(&editedModel_->GetSoftware().GetUserUnits())
{
}

int UserUnitsTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(user_units_transfer::kTransferClass, classes);
}

// Sets the parameters of one set without sending the class to the drive; WriteToDrive does that
// once for everything. Each call stands before ok, so a failure is remembered while the remaining
// values are still set. The set must be 0 or 1, as it indexes kSetCodes.
bool UserUnitsTransfer::WriteUnitSet(int set, const UnitDefinition& definition)
{
    IParamTransfer& params = *paramTransfer;
    // The kind chooses the code table, because the same number means different units: distance
    // code 2 is cm in a linear set and rev in a rotary one.
    const bool linear = definition.IsLinear();
    bool ok =
        SetUnitByte(params, user_units_transfer::kDistanceUnit, set, DistanceCodeOf(definition.GetUnit(0), linear));

    int distance = 0;
    int time = 0;
    VelocityCodesOf(definition.GetUnit(1), linear, &distance, &time);
    ok = SetUnitByte(params, user_units_transfer::kVelocityDistanceUnit, set, distance) && ok;
    ok = SetUnitByte(params, user_units_transfer::kVelocityTimeUnit, set, time) && ok;

    int time2 = 0;
    // The variables distance and time are used again here, so the velocity codes have to be set
    // before this call overwrites them.
    AccelerationCodesOf(definition.GetUnit(2), linear, &distance, &time, &time2);
    ok = SetUnitByte(params, user_units_transfer::kAccelerationDistanceUnit, set, distance) && ok;
    ok = SetUnitByte(params, user_units_transfer::kAccelerationVelocityTimeUnit, set, time) && ok;
    ok = SetUnitByte(params, user_units_transfer::kAccelerationTimeUnit, set, time2) && ok;

    int force = 0;
    TorqueCodesOf(definition.GetUnit(3), &force, &distance);
    ok = SetUnitByte(params, user_units_transfer::kTorqueForce, set, force) && ok;
    ok = SetUnitByte(params, user_units_transfer::kTorqueDistanceUnit, set, distance) && ok;

    const user_units_transfer::SetCodes& codes = user_units_transfer::kSetCodes[static_cast<std::size_t>(set)];
    // Two labels share one 32-character parameter, so a label longer than 16 characters is cut and
    // cannot run into its neighbour.
    ok =
        params.SetParameterString(codes.labels01, JoinUnitLabels(definition.GetLabel(0), definition.GetLabel(1))) && ok;
    ok = params.SetParameterValueDouble(codes.scale0, definition.GetScale(0)) && ok;
    ok = params.SetParameterValueDouble(codes.preScale0, definition.GetPreScale(0)) && ok;
    ok = params.SetParameterValueDouble(codes.scale1, definition.GetScale(1)) && ok;
    ok = params.SetParameterValueDouble(codes.preScale1, definition.GetPreScale(1)) && ok;
    ok =
        params.SetParameterString(codes.labels23, JoinUnitLabels(definition.GetLabel(2), definition.GetLabel(3))) && ok;
    ok = params.SetParameterValueDouble(codes.scale2, definition.GetScale(2)) && ok;
    ok = params.SetParameterValueDouble(codes.preScale2, definition.GetPreScale(2)) && ok;
    ok = params.SetParameterValueDouble(codes.scale3, definition.GetScale(3)) && ok;
    ok = params.SetParameterValueDouble(codes.preScale3, definition.GetPreScale(3)) && ok;
    return ok;
}

// The first argument is ignored: the unit class is always written as a whole. When the records are
// equal nothing is set or sent and the result is true.
bool UserUnitsTransfer::WriteToDrive(bool, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    IParamTransfer& params = *paramTransfer;
    const UnitDefinition* set0 = m_edited->GetDefinition(0);
    const UnitDefinition* set1 = m_edited->GetDefinition(1);

    // A set the edited settings do not hold is not written.
    bool ok = set0 != nullptr && set1 != nullptr;
    if (set0 != nullptr)
        ok = WriteUnitSet(0, *set0) && ok;
    if (set1 != nullptr) {
        // The coordinate word tells the reader which table to use for set 1's codes, so it has to
        // be stored together with them. Set 0 has no such bit here; its kind comes from the motor
        // when it is read.
        ok = params.SetParameterValueInt(user_units_transfer::kCoordinateSystem, set1->GetKind() == 1 ? 1 : 0) && ok;
        ok = WriteUnitSet(1, *set1) && ok;
    }
    // The temperature unit belongs to the settings as a whole, not to a set. It is kept in the
    // high byte, the place of set 0, and ReadIntoModel looks for it there.
    ok = SetUnitByte(params, user_units_transfer::kTemperatureUnit, 0,
                     TemperatureCodeOf(m_edited->GetTemperatureUnit())) &&
         ok;
    if (set0 != nullptr && set1 != nullptr) {
        // Both flags go into one word that is written whole, which is why both definitions must be
        // present. Custom values in set 0 only give 0x100, in both sets 0x101.
        const int custom = (set0->GetCustomValues() ? 0x100 : 0) | (set1->GetCustomValues() ? 1 : 0);
        ok = params.SetParameterValueInt(user_units_transfer::kCustomValues, custom) && ok;
    }

    ok = params.WriteParameterToDrive(WholeClassCode(user_units_transfer::kUnitClass), verified) && ok;
    // Reading back puts the stored form into the model chosen by select 0: a label cut at 16
    // characters or a unit that was written as a fallback code appears there as the drive's
    // parameters hold it.
    ReadIntoModel(0);
    return ok;
}

// Rebuilds one definition from its parameters; kind 1 means linear and selects the distance table
// and the force-only form of the last quantity. The set must be 0 or 1.
void UserUnitsTransfer::ReadUnitSet(UserUnitSettings& settings, int set, int kind)
{
    IParamTransfer& params = *paramTransfer;
    // The reset comes before the reference is taken, so everything below fills the definition of
    // the new kind.
    settings.ResetDefinition(set, kind);
    UnitDefinition& definition = *settings.GetDefinition(set);
    const bool linear = kind == 1;
    const UnitRegistry& registry = UnitRegistry::Instance();
    const Unit* second = registry.GetUnit(user_units_transfer::kSecond);

    definition.SetUnit(
        0, DistanceUnitOfCode(UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kDistanceUnit), set),
                              linear));

    const Unit* distance = DistanceUnitOfCode(
        UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kVelocityDistanceUnit), set), linear);
    const Unit* time =
        TimeUnitOfCode(UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kVelocityTimeUnit), set));
    // If either unit is missing, the quantity keeps what the reset gave it. Codes 2 and 1 in a
    // rotary set give rev divided by min.
    if (distance != nullptr && time != nullptr) {
        Unit velocity;
        distance->Divide(velocity, *time);
        definition.SetUnit(1, &velocity);
    }

    distance = DistanceUnitOfCode(
        UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kAccelerationDistanceUnit), set), linear);
    time = TimeUnitOfCode(
        UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kAccelerationVelocityTimeUnit), set));
    // Only the first time unit is read from the drive; the second is always the second. This
    // agrees with the write side, where AccelerationCodesOf gives 2 (s) for the last time in both
    // of its cases. Codes 2 and 1 in a rotary set thus give rev/min/s.
    if (distance != nullptr && time != nullptr && second != nullptr) {
        Unit acceleration;
        distance->Divide(acceleration, *time);
        acceleration.DivideBy(*second);
        definition.SetUnit(2, &acceleration);
    }

    // A rotary set's torque is its force times the distance that goes with
    // the force: lb-ft, oz-in, N-m.
    const int forceCode = UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kTorqueForce), set);
    const Unit* force = ForceUnitOfCode(forceCode);
    if (force != nullptr && linear) {
        definition.SetUnit(3, force);
    } else if (force != nullptr) {
        // The arm follows from the force code, so the stored torque distance is not read.
        // TorqueCodesOf writes the same pairs: force 2 with distance 5 (ft), force 3 with 6 (in),
        // otherwise 1 with 1 (m).
        const Unit* arm = registry.GetUnit(forceCode == 2   ? user_units_transfer::kFoot
                                           : forceCode == 3 ? user_units_transfer::kInch
                                                            : user_units_transfer::kMetre);
        if (arm != nullptr) {
            Unit torque;
            force->Multiply(torque, *arm);
            definition.SetUnit(3, &torque);
        }
    }

    const user_units_transfer::SetCodes& codes = user_units_transfer::kSetCodes[static_cast<std::size_t>(set)];
    std::string labels;
    std::string first;
    std::string secondLabel;
    params.GetParameterString(codes.labels01, labels);
    SplitUnitLabels(labels, &first, &secondLabel);
    const double scale0 = user_units_transfer::GetDouble(params, codes.scale0);
    const double preScale0 = user_units_transfer::GetDouble(params, codes.preScale0);
    const double scale1 = user_units_transfer::GetDouble(params, codes.scale1);
    const double preScale1 = user_units_transfer::GetDouble(params, codes.preScale1);
    definition.SetLabelAndScales(0, first, preScale0, scale0);
    definition.SetLabelAndScales(1, secondLabel, preScale1, scale1);

    // Emptied so that, if the next read fails and leaves the text alone, quantities 2 and 3 do not
    // take over the labels of 0 and 1.
    labels.clear();
    params.GetParameterString(codes.labels23, labels);
    SplitUnitLabels(labels, &first, &secondLabel);
    const double scale2 = user_units_transfer::GetDouble(params, codes.scale2);
    const double preScale2 = user_units_transfer::GetDouble(params, codes.preScale2);
    const double scale3 = user_units_transfer::GetDouble(params, codes.scale3);
    const double preScale3 = user_units_transfer::GetDouble(params, codes.preScale3);
    definition.SetLabelAndScales(2, first, preScale2, scale2);
    definition.SetLabelAndScales(3, secondLabel, preScale3, scale3);
}

// Fills the selected model's settings and returns whether the drive and edited records now differ.
// Parameters that cannot be read do not show in the result; they arrive as zeros, fallback units
// or empty labels.
bool UserUnitsTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    UserUnitSettings& settings = model.GetSoftware().GetUserUnits();
    IParamTransfer& params = *paramTransfer;

    // The unit block does not hold the kind of set 0. It is taken from the selected model's motor,
    // so reading the units before the motor would decode the distance codes with the wrong table.
    ReadUnitSet(settings, 0, model.GetPowerStage().GetMotor().GetLinear() != 0 ? 1 : 0);
    settings.SetTemperatureUnit(TemperatureUnitOfCode(
        UnitByte(user_units_transfer::GetWord(params, user_units_transfer::kTemperatureUnit), 0)));
    // Set 1 has its own kind in bit 0 of the coordinate word, so one set can be linear while the
    // other is rotary.
    ReadUnitSet(settings, 1, user_units_transfer::GetWord(params, user_units_transfer::kCoordinateSystem) & 1);

    const int custom = user_units_transfer::GetWord(params, user_units_transfer::kCustomValues);
    settings.GetDefinition(0)->SetCustomValues((custom & 0x100) != 0);
    settings.GetDefinition(1)->SetCustomValues((custom & 1) != 0);

    // Both calibrations, 0 for position and 1 for velocity, are cleared in both sets first.
    // Otherwise a calibration could stay behind after its source was removed or the position one
    // moved to the other set.
    for (int set = 0; set < UserUnitSettings::kSetCount; ++set) {
        settings.GetDefinition(set)->SetCalibration(0, nullptr);
        settings.GetDefinition(set)->SetCalibration(1, nullptr);
    }
    // The position feedback's calibration belongs to the load units when an
    // analog input or the auxiliary encoder closes the position loop.
    if (const Calibration* position =
            model.FindSourceCalibration(kSlotPositionFeedback, user_units_transfer::kSharedSlots)) {
        const ControlSource* source = model.GetControl().GetDriveConfiguration().GetSource(kSlotPositionFeedback);
        // Without a source the kind is kSourceNone, which puts the calibration in set 0.
        const int32_t kind = source != nullptr ? source->GetKind() : kSourceNone;
        const int set = kind == kSourceAnalogInput || kind == kSourceAuxiliaryEncoder ? 1 : 0;
        settings.GetDefinition(set)->SetCalibration(0, position);
    }
    // The velocity calibration goes to the user units whatever the kind of its source, unlike the
    // position one above.
    if (const Calibration* velocity =
            model.FindSourceCalibration(kSlotVelocityFeedback, user_units_transfer::kSharedSlots))
        settings.GetDefinition(0)->SetCalibration(1, velocity);

    return !m_drive->Equals(*m_edited);
}

bool UserUnitsTransfer::ReadFromDrive(bool verified)
{
    // Asks only for the parameters to be fetched from the drive; the settings records do not
    // change until ReadIntoModel is called.
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(user_units_transfer::kUnitClass), verified);
}

void UserUnitsTransfer::RevertEdits()
{
    // Discards the edits by copying the drive record over them; no parameter is read or written.
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
