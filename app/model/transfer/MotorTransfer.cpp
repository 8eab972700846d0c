/*
 * Exchanges the motor record with the drive's parameters in classes 0x1E and 0x2D. The read into a
 * model takes the type word before the other motor data, since it decides whether the motor is
 * linear, how the pole count is converted and which dynamics are filled. The write is narrower: it
 * sets only the two names and four ratings, skips unchanged ones, and puts what the parameters
 * then hold back into both records.
 */
#include "app/model/transfer/MotorTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorIndPowerDynamics.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/model/MotorSettings.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace qvx_drive {

namespace {
namespace motor_transfer {

constexpr int kMotorClass = 0x1E;
constexpr int kMotorPageClass = 0x2D;

// Factors from the parameter's unit to the model's: 5 mH becomes 0.005, 1800 rev/min becomes 30
// and 90 per cent becomes 0.9.
constexpr double kInductanceScale = 0.001;      // mH
constexpr double kBaseSpeedScale = 1.0 / 60.0;  // rev/min
constexpr double kEfficiencyScale = 0.01;       // per cent

// The written ratings, in the order they are written.
struct RatingRow {
    int code;
    double (MotorSettings::*get)() const;
    void (MotorSettings::*set)(double);
};
// The order matters beyond the write: ReadIntoModel takes rows 0 to 2 by index, then the velocity
// unit, then row 3. A row added or moved must be matched there.
constexpr std::array<RatingRow, 4> kRatings = {{
    {0x1E0007, &MotorSettings::GetMaximumCurrent, &MotorSettings::SetMaximumCurrent},
    {0x1E000A, &MotorSettings::GetContinuousCurrent, &MotorSettings::SetContinuousCurrent},
    {0x1E0008, &MotorSettings::GetMaximumSpeed, &MotorSettings::SetMaximumSpeed},
    {0x2D004A, &MotorSettings::GetMaximumTemperature, &MotorSettings::SetMaximumTemperature},
}};

constexpr int kPitchQuantity = 2;
constexpr int32_t kRotaryPitchUnit = 13;         // rev
constexpr int32_t kDefaultLinearPitchUnit = 14;  // mm

// Velocity unit codes of 0x1D004B: distance (bits 8 to 15) by motor kind,
// and time (bits 0 to 7), as registry unit ids; 0 where a code names none.
constexpr std::array<int, 9> kLinearDistanceUnits = {0, 2, 15, 14, 0, 18, 17, 16, 12};
constexpr std::array<int, 4> kRotaryDistanceUnits = {0, 12, 13, 1};
constexpr std::array<int, 3> kTimeUnits = {0, 19, 4};

// A code past the table gives 0, the same as an entry without a unit, so callers have one case to
// handle: code 9 in the nine linear distances gives 0.
template <std::size_t N>
int UnitOfCode(const std::array<int, N>& table, int code)
{
    return code >= 0 && code < static_cast<int>(N) ? table[static_cast<std::size_t>(code)] : 0;
}

// A value a float parameter can carry.
bool FitsFloat(double value)
{
    // Guards the narrowing to float, which is undefined for a finite double outside the float
    // range; infinity and NaN are refused as well. 1e38 passes, 1e39 does not.
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace motor_transfer
}  // namespace

MotorTransfer::MotorTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetPowerStage().GetMotor()),
      m_edited(&editedModel_->GetPowerStage().GetMotor())
{
}

// Leaves the target alone when the parameter has no value, so an earlier reading survives.
// ReadDouble and ReadInt differ only in the type they ask for; the setter takes a double in all
// three.
template <class Target>
void MotorTransfer::ReadFloat(int code, Target& target, void (Target::*set)(double), double scale)
{
    float value = 0.0f;
    if (paramTransfer->GetParameterValueFloat(code, value))
        (target.*set)(static_cast<double>(value) * scale);
}

template <class Target>
void MotorTransfer::ReadDouble(int code, Target& target, void (Target::*set)(double), double scale)
{
    double value = 0.0;
    if (paramTransfer->GetParameterValueDouble(code, value))
        (target.*set)(value * scale);
}

template <class Target>
void MotorTransfer::ReadInt(int code, Target& target, void (Target::*set)(double), double scale)
{
    int value = 0;
    if (paramTransfer->GetParameterValueInt(code, value))
        (target.*set)(value * scale);
}

bool MotorTransfer::WriteToDrive(bool immediate, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    selectEdited = 1;

    struct TextRow {
        int code;
        const std::string& (MotorSettings::*get)() const;
        void (MotorSettings::*set)(const std::string&);
    };
    const TextRow texts[] = {
        {codes::kMotorManufacturer, &MotorSettings::GetManufacturer, &MotorSettings::SetManufacturer},
        {codes::kMotorModel, &MotorSettings::GetModel, &MotorSettings::SetModel}};
    for (const TextRow& row : texts) {
        if ((m_drive->*row.get)() == (m_edited->*row.get)())
            continue;
        paramTransfer->SetParameterString(row.code, (m_edited->*row.get)());
        // In immediate mode each changed parameter is sent on its own; otherwise it goes out with
        // the class writes at the end. The write stands before the && so that an earlier failure
        // does not stop it.
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(row.code, verified) && ok;
        // Reading back gives both records the text as the parameter holds it, so the field no
        // longer counts as an edit.
        std::string text;
        if (paramTransfer->GetParameterString(row.code, text)) {
            (m_drive->*row.set)(text);
            (m_edited->*row.set)(text);
        }
    }

    for (const motor_transfer::RatingRow& row : motor_transfer::kRatings) {
        const double edited = (m_edited->*row.get)();
        if ((m_drive->*row.get)() == edited)
            continue;
        // Like any field the drive cannot hold, a value beyond a float is
        // not sent.
        if (!motor_transfer::FitsFloat(edited / GetScale(row.code))) {
            ok = false;
            continue;
        }
        paramTransfer->SetParameterValueFloat(row.code, static_cast<float>(edited / GetScale(row.code)));
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(row.code, verified) && ok;
        // The value was narrowed on the way out, so 0.1 comes back as about 0.1000000015. Storing
        // the value read in both records keeps them equal to each other and to the parameter.
        float value = 0.0f;
        if (paramTransfer->GetParameterValueFloat(row.code, value)) {
            (m_drive->*row.set)(static_cast<double>(value) * GetScale(row.code));
            (m_edited->*row.set)(static_cast<double>(value) * GetScale(row.code));
        }
    }

    if (immediate)
        return ok;
    // Both classes are written before the results are joined, so a failure of the first does not
    // hold back the second.
    const bool motorWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(motor_transfer::kMotorClass), verified);
    const bool pageWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(motor_transfer::kMotorPageClass), verified);
    return motorWritten && pageWritten;
}

// Fills the fields that the record's present dynamics object has, found by casting: magnet first,
// then induction with its two variants. One resistance parameter serves them all: it becomes the
// resistance of the magnet or power model, or R1 of the circuit model.
void MotorTransfer::ReadDynamics(MotorSettings& record)
{
    Motor::Dynamics& dynamics = record.GetDynamics();
    ReadFloat(codes::kMotorNumberOfPoles, dynamics, &Motor::Dynamics::SetPoles);
    if (auto* magnet = dynamic_cast<Motor::MotorMagnetDynamics*>(&dynamics)) {
        ReadFloat(codes::kMotorResistance, *magnet, &Motor::MotorMagnetDynamics::SetResistance);
        ReadFloat(codes::kMotorInductance, *magnet, &Motor::MotorMagnetDynamics::SetInductance,
                  motor_transfer::kInductanceScale);
        ReadFloat(codes::kMotorBackEmfConstant, *magnet, &Motor::MotorMagnetDynamics::SetBackEmfConstant);
        ReadFloat(codes::kMotorTorqueConstant, *magnet, &Motor::MotorMagnetDynamics::SetTorqueConstant);
        return;
    }
    auto* induction = dynamic_cast<Motor::MotorInductionDynamics*>(&dynamics);
    if (!induction)
        return;
    ReadFloat(codes::kMotorPower, *induction, &Motor::MotorInductionDynamics::SetRatedPower);
    ReadFloat(codes::kRatedBusVoltage, *induction, &Motor::MotorInductionDynamics::SetRatedBusVoltage);
    ReadInt(codes::kRatedLineFrequency, *induction, &Motor::MotorInductionDynamics::SetRatedLineFrequency);
    ReadDouble(codes::kRatedLineCurrent, *induction, &Motor::MotorInductionDynamics::SetRatedLineCurrent);
    ReadInt(codes::kRatedRotorBaseSpeed, *induction, &Motor::MotorInductionDynamics::SetRatedBaseSpeed,
            motor_transfer::kBaseSpeedScale);
    ReadDouble(codes::kNoLoadMagnetizationCurrent, *induction, &Motor::MotorInductionDynamics::SetMagnetizingCurrent);
    if (auto* circuit = dynamic_cast<Motor::MotorIndECircDynamics*>(induction)) {
        ReadFloat(codes::kMotorResistance, *circuit, &Motor::MotorIndECircDynamics::SetR1);
        ReadFloat(codes::kModelR2, *circuit, &Motor::MotorIndECircDynamics::SetR2);
        ReadFloat(codes::kModelX1, *circuit, &Motor::MotorIndECircDynamics::SetX1);
        ReadFloat(codes::kModelX2, *circuit, &Motor::MotorIndECircDynamics::SetX2);
        ReadFloat(codes::kModelXm, *circuit, &Motor::MotorIndECircDynamics::SetXm);
    } else if (auto* power = dynamic_cast<Motor::MotorIndPowerDynamics*>(induction)) {
        ReadFloat(codes::kMotorResistance, *power, &Motor::MotorIndPowerDynamics::SetResistance);
        ReadFloat(codes::kMotorInductance, *power, &Motor::MotorIndPowerDynamics::SetInductance,
                  motor_transfer::kInductanceScale);
        ReadFloat(codes::kMotorPowerFactor, *power, &Motor::MotorIndPowerDynamics::SetPowerFactor);
        ReadFloat(codes::kMotorEfficiency, *power, &Motor::MotorIndPowerDynamics::SetEfficiency,
                  motor_transfer::kEfficiencyScale);
    }
}

// Splits the word into a distance code and a time code and takes their quotient as the unit. For a
// linear motor 0x0302 picks distance id 14, the mm, and time id 4. The same distance code on a
// rotary motor gives id 1, so the record's linear flag must be up to date before this runs.
void MotorTransfer::ReadVelocityUnit(MotorSettings& record, int word)
{
    const int distanceCode = (word >> 8) & 0xFF;
    const int timeCode = word & 0xFF;
    const int distanceId = record.GetLinear() != 0
                               ? motor_transfer::UnitOfCode(motor_transfer::kLinearDistanceUnits, distanceCode)
                               : motor_transfer::UnitOfCode(motor_transfer::kRotaryDistanceUnits, distanceCode);
    const int timeId = motor_transfer::UnitOfCode(motor_transfer::kTimeUnits, timeCode);
    const UnitRegistry& registry = UnitRegistry::Instance();
    const Unit* distance = distanceId != 0 ? registry.GetUnit(distanceId) : nullptr;
    const Unit* time = timeId != 0 ? registry.GetUnit(timeId) : nullptr;
    // A code that names no unit leaves the motor without a velocity unit.
    if (!distance || !time) {
        record.SetVelocityUnit(nullptr);
        return;
    }
    Unit velocity;
    distance->Divide(velocity, *time);
    record.SetVelocityUnit(&velocity);
}

bool MotorTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    MotorSettings& record = GetSelectedModel()->GetPowerStage().GetMotor();

    std::string text;
    if (paramTransfer->GetParameterString(codes::kMotorManufacturer, text))
        record.SetManufacturer(text);
    if (paramTransfer->GetParameterString(codes::kMotorModel, text))
        record.SetModel(text);

    int type = 0;
    // Bit 3 tells linear from rotary, bit 2 induction from magnet, and both low bits set mean not
    // commutated. Type 11 is thus a linear magnet motor that is not commutated, type 4 a
    // commutated rotary induction motor. Without a type word the poles, the pitch and the dynamics
    // all stay as they were.
    if (paramTransfer->GetParameterValueInt(codes::kMotorType, type)) {
        record.SetLinear((type >> 3) & 1);
        float poles = 2.0f;
        // Set again in case the failed call changed it; two poles give a rotary quantity of 1.
        if (!paramTransfer->GetParameterValueFloat(codes::kMotorNumberOfPoles, poles))
            poles = 2.0f;
        if (record.GetLinear() != 0) {
            int32_t pitchUnit = motor_transfer::kDefaultLinearPitchUnit;
            if (paramTransfer->GetParameterString(codes::kMotorPolePitchUnits, text)) {
                // Only the part before a slash names the unit, so MM/pole gives mm once lowered;
                // without a slash the whole text is used. A name that is not found leaves the
                // default, mm.
                std::string name = text.substr(0, text.find('/'));
                // The cast to unsigned char is needed because tolower is undefined for negative
                // characters.
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const int id = LookupUnitId(name, motor_transfer::kPitchQuantity);
                if (id >= 0)
                    pitchUnit = id;
            }
            record.SetPitchUnit(pitchUnit);
            // No pole pitch from a zero count.
            if (poles != 0.0f && std::isfinite(poles))
                record.SetPoleQuantity(1.0 / static_cast<double>(poles));
        } else {
            record.SetPitchUnit(motor_transfer::kRotaryPitchUnit);
            // Half the pole count, the number of pole pairs: 4 poles give 2. A linear motor stores
            // the reciprocal instead, 40 giving 0.025.
            record.SetPoleQuantity(static_cast<double>(poles) * 0.5);
        }
        record.SetCommutated((type & 3) == 3 ? 0 : 1);
        if ((type & 4) != 0) {
            int model = 0;
            if (!paramTransfer->GetParameterValueInt(codes::kInductionMotorModel, model))
                model = 0;
            // A missing or zero model parameter selects the circuit model, any other value the
            // power model.
            record.SetDynamicsKind(model != 0 ? Motor::kDynamicsInductionPower : Motor::kDynamicsInductionCircuit);
        } else {
            record.SetDynamicsKind(Motor::kDynamicsMagnet);
        }
        // Comes after the kind is set, since ReadDynamics picks its parameters by the class of the
        // dynamics object it finds.
        ReadDynamics(record);
    }

    for (std::size_t i = 0; i < 3; ++i)
        ReadFloat(motor_transfer::kRatings[i].code, record, motor_transfer::kRatings[i].set);
    int word = 0;
    if (paramTransfer->GetParameterValueInt(codes::kMotorPageVelocity, word))
        ReadVelocityUnit(record, word);
    ReadFloat(motor_transfer::kRatings[3].code, record, motor_transfer::kRatings[3].set);
    // Tells whether the records differ, not whether the read worked: parameters without a value
    // are passed over silently.
    return !m_drive->Equals(*m_edited);
}

bool MotorTransfer::ReadFromDrive(bool verified)
{
    const bool motorRead = paramTransfer->ReadParameterFromDrive(WholeClassCode(motor_transfer::kMotorClass), verified);
    const bool pageRead =
        paramTransfer->ReadParameterFromDrive(WholeClassCode(motor_transfer::kMotorPageClass), verified);
    return motorRead && pageRead;
}

void MotorTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

// The factor that turns a parameter into the model's value by multiplying; WriteToDrive divides by
// it. An inductance of 0.005 in the model stands for a parameter of 5. Codes not listed have the
// factor 1.
double MotorTransfer::GetScale(int code)
{
    switch (code) {
    case codes::kRatedRotorBaseSpeed:
        return motor_transfer::kBaseSpeedScale;
    case codes::kMotorInductance:
        return motor_transfer::kInductanceScale;
    case codes::kMotorEfficiency:
        return motor_transfer::kEfficiencyScale;
    default:
        return 1.0;
    }
}

void MotorTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    switch (code) {
    case codes::kRatedRotorBaseSpeed:
        r = 1.0;
        if (m_drive->GetDynamicsKind() != Motor::kDynamicsMagnet) {
            if (const auto* induction = dynamic_cast<const Motor::MotorInductionDynamics*>(&m_edited->GetDynamics()))
                hi = induction->GetMagnetizingCurrent();
        }
        break;
    case codes::kMotorResistance:
        r = 0.001;
        hi = 9999.0;
        break;
    case codes::kMotorInductance:
        r = 0.001;
        hi = 99999.0;
        break;
    default:
        // The base class fills the outputs itself, hence the return before the stores below.
        ClassTransfer::GetRange(code, resolution, minimum, maximum);
        return;
    }
    // Each output is optional: a null pointer is passed over.
    if (resolution)
        *resolution = r;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

}  // namespace qvx_drive
