/*
 * Carries the motor feedback device and the commutation sensor between the parameter server and
 * the two models. The firmware's mode word selects the hardware kind, and that choice decides
 * which device class is built on reading, which presence bit counts and which write routine runs.
 * Reading replaces the devices of the selected model with new ones built from the server's values.
 * Writing compares the edited device with the drive's, sends the fields that differ and brings the
 * drive model into line. The resolution is handled apart from the other fields, because it exists
 * for each hardware kind and travels as four times the model's value.
 */
#include "app/model/transfer/FeedbackTransfer.h"

#include "app/model/CommutationSensor.h"
#include "app/model/CreateDevice.h"
#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/DriveModel.h"
#include "app/model/Encoder.h"
#include "app/model/LinearCalibration.h"
#include "app/model/Resolver.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <array>
#include <cmath>
#include <limits>

namespace qvx_drive {

namespace {
namespace feedback_transfer {

constexpr int kDependencies[] = {8, 9, 26};
constexpr int kPhaseDetectClass = 0x42;
constexpr int kMotorPageClass = 0x2D;

// A bit mask: ReadIntoModel tests bit value 1 for either encoder kind, 2 for the commutation
// sensor and 4 for a resolver.
constexpr int kFeedbackDevice = 0x2D0003;
constexpr int kEncoderDirection = 0x30012;
constexpr int kIndexCount = 0x2D0049;
constexpr int kInterpolation = 0x420007;
constexpr int kStepsPerSinePeriod = 0x420008;
constexpr int kResolverResolution = 0x420005;
constexpr int kResolverCycles = 0x2D0077;
constexpr int kResolverMultiSpeed = 0x2D0078;
constexpr int kWiringPolarity = 0x420000;
constexpr int kResolutionFloat = 0x180016;
constexpr int kResolutionInt = 0x180000;

// The absolute encoder's parts, in the order they are written.
struct AbsoluteRow {
    int code;
    int32_t part;
    // Getter and setter share one signature for the three kinds of value, so reading and writing
    // can both run over the same table and cannot disagree about which code belongs to which part.
    int32_t (DigitalAbsoluteEncoder::*get)(int32_t) const;
    void (DigitalAbsoluteEncoder::*set)(int32_t, int32_t);
};
constexpr std::array<AbsoluteRow, 6> kAbsoluteRows = {{
    {0x420016, 0, &DigitalAbsoluteEncoder::GetFormatBits, &DigitalAbsoluteEncoder::SetFormatBits},
    {0x420019, 0, &DigitalAbsoluteEncoder::GetFormatFlag, &DigitalAbsoluteEncoder::SetFormatFlag},
    {0x420014, 0, &DigitalAbsoluteEncoder::GetResolutionBits, &DigitalAbsoluteEncoder::SetResolutionBits},
    {0x420017, 1, &DigitalAbsoluteEncoder::GetFormatBits, &DigitalAbsoluteEncoder::SetFormatBits},
    {0x420018, 1, &DigitalAbsoluteEncoder::GetFormatFlag, &DigitalAbsoluteEncoder::SetFormatFlag},
    {0x420011, 1, &DigitalAbsoluteEncoder::GetResolutionBits, &DigitalAbsoluteEncoder::SetResolutionBits},
}};

// Firmware feedback hardware by mode word.
enum class Hardware { kEncoder, kAbsoluteEncoder, kResolver };

// Mode words without a case count as encoders, 2 and 3 among them; BuildFeedback then makes those
// two interpolated encoders. Reading and writing both go through this mapping, so a new mode word
// has to be placed here first.
Hardware HardwareOf(int32_t modeWord)
{
    switch (modeWord) {
    case 1:
    case 4:
    case 5:
        return Hardware::kResolver;
    case 6:
    case 7:
        return Hardware::kAbsoluteEncoder;
    default:
        return Hardware::kEncoder;
    }
}

// Resolver bit widths by mode word; {0, 0} keeps the defaults.
std::array<int32_t, 2> ResolverBitWidths(int32_t modeWord)
{
    if (modeWord == 4)
        return {10, 12};
    if (modeWord == 5)
        return {14, 16};
    // Mode word 1, the remaining resolver mode, ends here, and BuildFeedback then leaves the
    // widths the new device came with.
    return {0, 0};
}

constexpr int kSharedList = 2;
constexpr int kRateQuantity = 9;
constexpr int kCountRateUnitId = 22;
constexpr int kSecondUnitId = 4;

const ControlSource kHallSource(kSourceHallSensors, 0);
const ControlSource kMotorFeedbackSource(kSourceMotorFeedback, 0);

// Two null pointers count as equal and a single null as a difference; Equals is reached only when
// both devices exist.
bool DevicePairDiffers(const Device* a, const Device* b)
{
    if (!a || !b)
        return a != b;
    return !a->Equals(*b);
}

}  // namespace feedback_transfer
}  // namespace

FeedbackTransfer::FeedbackTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_models{driveModel_, editedModel_}
{
}

// A null `classes` asks for the count alone. The list handed out is the static table itself, so
// the caller must not free it.
int FeedbackTransfer::GetDependencies(const int** classes)
{
    if (classes)
        *classes = feedback_transfer::kDependencies;
    return static_cast<int>(std::size(feedback_transfer::kDependencies));
}

bool FeedbackTransfer::DevicesDiffer() const
{
    return feedback_transfer::DevicePairDiffers(driveModel->GetPowerStage().GetMotorFeedback(),
                                                editedModel->GetPowerStage().GetMotorFeedback());
}

bool FeedbackTransfer::CommutationSensorsDiffer() const
{
    return feedback_transfer::DevicePairDiffers(driveModel->GetPowerStage().GetDevices().FindDeviceForSource(
                                                    feedback_transfer::kHallSource, feedback_transfer::kSharedList),
                                                editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
                                                    feedback_transfer::kHallSource, feedback_transfer::kSharedList));
}

// Creates the device type the mode word calls for and fills it with the values paramTransfer
// returns, without issuing a read from the drive. A field whose get fails keeps what the new
// device came with. The result is null when CreateDevice yields no Feedback; otherwise the caller
// owns it.
std::unique_ptr<Feedback> FeedbackTransfer::BuildFeedback(int32_t modeWord, DriveModel& model)
{
    const feedback_transfer::Hardware hardware = feedback_transfer::HardwareOf(modeWord);
    int32_t type = kFeedbackEncoder;
    if (hardware == feedback_transfer::Hardware::kResolver)
        type = kFeedbackResolver;
    else if (hardware == feedback_transfer::Hardware::kAbsoluteEncoder)
        type = kFeedbackDigitalAbsolute;
    else if (modeWord == 2 || modeWord == 3)
        type = kFeedbackInterpolatedEncoder;
    std::unique_ptr<Device> device = CreateDevice(kDeviceMotorFeedback, type, 0, model);
    // For a moment both pointers hold the same object, so release() has to follow at once or it
    // would be deleted twice. When the cast fails, `device` is still the owner and destroys the
    // object on return.
    std::unique_ptr<Feedback> feedback(dynamic_cast<Feedback*>(device.get()));
    if (!feedback)
        return nullptr;
    device.release();

    int value = 0;
    // The calls share `value`, so it means something only directly after a get that returned true.
    auto get = [&](int code) { return paramTransfer->GetParameterValueInt(code, value); };
    if (auto* encoder = dynamic_cast<Encoder*>(feedback.get())) {
        if (get(feedback_transfer::kEncoderDirection))
            encoder->SetPolarity(value & 1);
        if (get(feedback_transfer::kIndexCount))
            encoder->SetIndexCount(value);
        // Only mode words 2 and 3 take the shift from the parameter; for the other encoders it is
        // forced to 0, whatever the parameter holds.
        if (type == kFeedbackInterpolatedEncoder) {
            if (get(feedback_transfer::kInterpolation))
                encoder->SetInterpolationShift(value);
        } else {
            encoder->SetInterpolationShift(0);
        }
        if (paramTransfer->IsAvailable(feedback_transfer::kStepsPerSinePeriod) &&
            get(feedback_transfer::kStepsPerSinePeriod))
            encoder->SetStepsPerSinePeriod(value);
    } else if (auto* absolute = dynamic_cast<DigitalAbsoluteEncoder*>(feedback.get())) {
        for (const feedback_transfer::AbsoluteRow& row : feedback_transfer::kAbsoluteRows) {
            if (get(row.code))
                (absolute->*row.set)(row.part, value);
        }
        if (driveModel->GetControlBoard().GetFirmware().CompareVersion(7, 3, 0, 0) < 0)
            absolute->SetInterpolationShift(0);
        else if (get(feedback_transfer::kInterpolation))
            absolute->SetInterpolationShift(value);
    } else if (auto* resolver = dynamic_cast<Resolver*>(feedback.get())) {
        const std::array<int32_t, 2> widths = feedback_transfer::ResolverBitWidths(modeWord);
        if (widths[0] != 0) {
            resolver->SetBitWidth(0, widths[0]);
            resolver->SetBitWidth(1, widths[1]);
        }
        if (get(feedback_transfer::kResolverResolution))
            resolver->SelectResolution(value != 0 ? 1 : 0);
        // The order matters, because both gets write `value`: it is first the multi-speed flag and
        // then, if that is not 0, the cycle count. A flag of 0 leaves the multiplier alone even
        // when a cycle count is stored.
        if (get(feedback_transfer::kResolverMultiSpeed) && value != 0 && get(feedback_transfer::kResolverCycles))
            resolver->SetMultiplier(value);
        if (get(feedback_transfer::kWiringPolarity))
            resolver->SetWiringPolarity(value == 1 ? 1 : 0);
    }

    feedback->SetUnit(driveModel->GetPowerStage().GetMotor().GetPitchUnit());
    double resolution = feedback->GetResolution();
    float lines = 0.0f;
    // The float parameter is preferred whenever the drive has it; if its get fails, the device
    // keeps its own resolution and the integer one is not tried. Either parameter holds four times
    // the model's value, so 4096 becomes 1024.
    if (paramTransfer->IsAvailable(feedback_transfer::kResolutionFloat)) {
        if (paramTransfer->GetParameterValueFloat(feedback_transfer::kResolutionFloat, lines))
            resolution = static_cast<double>(lines) * 0.25;
    } else if (get(feedback_transfer::kResolutionInt)) {
        resolution = value / 4;
    }
    // A resolution of 0 is replaced by 1.0, so a device built here does not carry a zero
    // resolution on to its users.
    feedback->SetResolution(resolution == 0.0 ? 1.0 : resolution);
    return feedback;
}

// Builds a sensor whose linear calibration turns a count rate into the motor's pitch unit per
// second. The model's motor settings must already be filled in, since both unit and gain come from
// them. It does not look for an existing sensor, so the caller removes the old one first.
void FeedbackTransfer::AddCommutationSensor(DriveModel& model)
{
    std::unique_ptr<Device> device = CreateDevice(kDeviceCommutationSensor, 0, 0, model);
    auto* sensor = dynamic_cast<CommutationSensor*>(device.get());
    if (!sensor)
        return;
    const MotorSettings& motor = model.GetPowerStage().GetMotor();
    const UnitRegistry& registry = UnitRegistry::Instance();
    sensor->SetUnit(feedback_transfer::kRateQuantity);
    auto calibration = std::make_unique<LinearCalibration>();
    calibration->SetUnit(0, registry.GetUnit(feedback_transfer::kCountRateUnitId));
    const Unit* pitch = registry.GetUnit(motor.GetPitchUnit());
    const Unit* second = registry.GetUnit(feedback_transfer::kSecondUnitId);
    // When either unit is unknown, the calibration's output unit and the sensor's dimension are
    // not set here, but the gain below still is.
    if (pitch && second) {
        Unit output;
        pitch->Divide(output, *second);
        calibration->SetUnit(1, &output);
        int unitDimension = registry.GetUnitDimension(motor.GetPitchUnit());
        sensor->SetOutputUnit(unitDimension == kDimensionLength ? kDimensionVelocity : kDimensionAngularVelocity);
    }
    // Six counts per pole: a pole quantity of 4 gives 24 and a gain of 1/24, so 240 counts per
    // second read as 10 pitch units per second. A pole rate of 0, or one that is not finite, gives
    // a gain of 0 instead of a division.
    const double poleRate = motor.GetPoleQuantity() * 6.0;
    calibration->SetGain(poleRate != 0.0 && std::isfinite(poleRate) ? 1.0 / poleRate : 0.0);
    calibration->SetOffset(0.0);
    // The sensor is completed before `device`, which owns it, is moved into the list.
    sensor->SetCalibration(std::move(calibration));
    model.GetPowerStage().GetDevices().AddDevice(std::move(device), feedback_transfer::kSharedList);
}

// Replaces both devices rather than updating them, so settings that are not among the parameters
// read here do not survive a read. The result compares the two models afterwards, whichever of
// them was filled.
bool FeedbackTransfer::ReadIntoModel(int select)
{
    int devices = 0;
    // A failed get counts as no devices fitted, so both are then removed from the selected model.
    if (!paramTransfer->GetParameterValueInt(feedback_transfer::kFeedbackDevice, devices))
        devices = 0;
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    const int32_t modeWord = model.GetControlBoard().GetFirmware().GetModeWord();
    // A resolver is announced by its own bit. With a resolver mode word and a device word of 1, no
    // feedback device is built.
    const int presentBit = feedback_transfer::HardwareOf(modeWord) == feedback_transfer::Hardware::kResolver ? 4 : 1;
    std::unique_ptr<Feedback> feedback;
    if ((devices & presentBit) != 0)
        feedback = BuildFeedback(modeWord, model);
    // A null pointer is passed when the presence bit is clear, which takes the old device out of
    // the section. The local pointer keeps ownership of a new device and destroys it on return.
    model.GetPowerStage().SetMotorFeedback(feedback.get());

    // Removed first in any case, so that repeated reads do not pile up sensors and a cleared bit
    // leaves none behind.
    model.GetPowerStage().GetDevices().RemoveDeviceForSource(feedback_transfer::kHallSource);
    if ((devices & 2) != 0)
        AddCommutationSensor(model);
    return DevicesDiffer() || CommutationSensorsDiffer();
}

template <class D>
bool FeedbackTransfer::WriteField(int code, D* drive, D& edited, int32_t (D::*get)() const, void (D::*set)(int32_t),
                                  bool immediate, bool verified)
{
    // Equal values cost no traffic. Without a drive device there is nothing to compare with, so
    // the field is sent.
    if (drive && (drive->*get)() == (edited.*get)())
        return true;
    paramTransfer->SetParameterValueInt(code, (edited.*get)());
    bool ok = true;
    if (immediate)
        ok = paramTransfer->WriteParameterToDrive(code, verified);
    // Both devices take what the server returns instead of the number that was set, so they agree
    // on this field afterwards. If the get fails, both keep their values.
    int value = 0;
    if (paramTransfer->GetParameterValueInt(code, value)) {
        if (drive)
            (drive->*set)(value);
        (edited.*set)(value);
    }
    return ok;
}

// Polarity is handled apart from the other three fields because it shares its word with other
// bits, so the word has to be read, changed and set again.
bool FeedbackTransfer::WriteEncoder(Encoder* drive, Encoder& edited, bool immediate, bool verified)
{
    bool ok = true;
    if (!drive || drive->GetPolarity() != edited.GetPolarity()) {
        int direction = 0;
        // Bit 0 of the direction word is the polarity; its other bits stay.
        if (paramTransfer->GetParameterValueInt(feedback_transfer::kEncoderDirection, direction)) {
            // With polarity 1, a direction word of 6 becomes 7; with polarity 0, a 7 becomes 6.
            direction = (direction & ~1) | (edited.GetPolarity() & 1);
            if (paramTransfer->SetParameterValueInt(feedback_transfer::kEncoderDirection, direction)) {
                // Written even when `immediate` is false. The code's prefix is 0x3, so it belongs
                // to neither of the two blocks that WriteToDrive sends at its end.
                ok = paramTransfer->WriteParameterToDrive(feedback_transfer::kEncoderDirection, verified);
                if (drive)
                    drive->SetPolarity(edited.GetPolarity());
            } else {
                ok = false;
            }
        } else {
            ok = false;
        }
    }
    // WriteField stands before "&& ok" here and below, so that one failed field does not keep the
    // following ones from being sent.
    ok = WriteField(feedback_transfer::kIndexCount, drive, edited, &Encoder::GetIndexCount, &Encoder::SetIndexCount,
                    immediate, verified) &&
         ok;
    ok = WriteField(feedback_transfer::kInterpolation, drive, edited, &Encoder::GetInterpolationShift,
                    &Encoder::SetInterpolationShift, immediate, verified) &&
         ok;
    ok = WriteField(feedback_transfer::kStepsPerSinePeriod, drive, edited, &Encoder::GetStepsPerSinePeriod,
                    &Encoder::SetStepsPerSinePeriod, immediate, verified) &&
         ok;
    return ok;
}

// Sends the rows that differ, in table order. After the first failure no further row is set or
// written. Unlike WriteField it reads nothing back: the drive device takes the edited value
// directly.
bool FeedbackTransfer::WriteAbsoluteEncoder(DigitalAbsoluteEncoder* drive, DigitalAbsoluteEncoder& edited,
                                            bool immediate, bool verified)
{
    bool ok = true;
    for (const feedback_transfer::AbsoluteRow& row : feedback_transfer::kAbsoluteRows) {
        const int32_t value = (edited.*row.get)(row.part);
        if (drive && (drive->*row.get)(row.part) == value)
            continue;
        if (ok && !paramTransfer->SetParameterValueInt(row.code, value))
            ok = false;
        if (immediate && ok)
            ok = paramTransfer->WriteParameterToDrive(row.code, verified);
        if (drive)
            (drive->*row.set)(row.part, value);
    }
    return ok;
}

// The multiplier travels as two parameters, a multi-speed flag and the cycle count, which
// BuildFeedback joins again on reading.
bool FeedbackTransfer::WriteResolver(Resolver* drive, Resolver& edited, bool immediate, bool verified)
{
    bool ok = WriteField(feedback_transfer::kResolverResolution, drive, edited, &Resolver::GetSelectedResolution,
                         &Resolver::SelectResolution, immediate, verified);
    const int32_t driveMultiplier = drive ? drive->GetMultiplier() : 1;
    // The flag changes only when the multiplier moves to or from 1. Going from 1 to 3 sends flag 1
    // and then 3 cycles; going from 3 to 4 sends the cycles alone. A missing drive device counts
    // as multiplier 1. This must be worked out before the cycles are written, because WriteField
    // overwrites the drive's multiplier.
    const bool multiSpeedChanged =
        drive ? (driveMultiplier == 1) != (edited.GetMultiplier() == 1) : edited.GetMultiplier() != 1;
    if (multiSpeedChanged && ok) {
        if (!paramTransfer->SetParameterValueInt(feedback_transfer::kResolverMultiSpeed,
                                                 edited.GetMultiplier() != 1 ? 1 : 0))
            ok = false;
        else if (immediate)
            ok = paramTransfer->WriteParameterToDrive(feedback_transfer::kResolverMultiSpeed, verified);
    }
    ok = WriteField(feedback_transfer::kResolverCycles, drive, edited, &Resolver::GetMultiplier,
                    &Resolver::SetMultiplier, immediate, verified) &&
         ok;
    ok = WriteField(feedback_transfer::kWiringPolarity, drive, edited, &Resolver::GetWiringPolarity,
                    &Resolver::SetWiringPolarity, immediate, verified) &&
         ok;
    return ok;
}

// Devices missing from the edited model are first taken out of the drive model; then the fields
// that differ are sent, and the resolution last. With `immediate` each parameter is written as it
// is set; otherwise two whole blocks are written at the end.
bool FeedbackTransfer::WriteToDrive(bool immediate, bool verified)
{
    selectEdited = 1;
    const int32_t modeWord = driveModel->GetControlBoard().GetFirmware().GetModeWord();
    PowerStageSection& driveStage = driveModel->GetPowerStage();
    PowerStageSection& editedStage = editedModel->GetPowerStage();

    if (!editedStage.GetDevices().FindDeviceForSource(feedback_transfer::kHallSource, feedback_transfer::kSharedList))
        driveStage.GetDevices().RemoveDeviceForSource(feedback_transfer::kHallSource);
    // The motor feedback device goes through the section, so that the
    // section does not keep pointing at a destroyed device.
    if (!editedStage.GetDevices().FindDeviceForSource(feedback_transfer::kMotorFeedbackSource,
                                                      feedback_transfer::kSharedList) &&
        driveStage.GetDevices().FindDeviceForSource(feedback_transfer::kMotorFeedbackSource,
                                                    feedback_transfer::kSharedList))
        driveStage.SetMotorFeedback(nullptr);

    Feedback* edited = editedStage.GetMotorFeedback();
    Feedback* drive = driveStage.GetMotorFeedback();
    // Reached after the removals above, so a device deleted in the edited model is still dropped
    // from the drive model although nothing is sent.
    if (!edited || (drive && drive->Equals(*edited)))
        return true;

    bool ok = true;
    switch (feedback_transfer::HardwareOf(modeWord)) {
    case feedback_transfer::Hardware::kEncoder:
        // The casts tolerate a device that does not fit the firmware's hardware: a mismatched
        // edited device skips its fields, and a mismatched drive device is passed as null, so the
        // fields are compared with nothing.
        if (auto* e = dynamic_cast<Encoder*>(edited))
            ok = WriteEncoder(dynamic_cast<Encoder*>(drive), *e, immediate, verified);
        break;
    case feedback_transfer::Hardware::kAbsoluteEncoder:
        if (auto* e = dynamic_cast<DigitalAbsoluteEncoder*>(edited))
            ok = WriteAbsoluteEncoder(dynamic_cast<DigitalAbsoluteEncoder*>(drive), *e, immediate, verified);
        break;
    case feedback_transfer::Hardware::kResolver:
        if (auto* e = dynamic_cast<Resolver*>(edited))
            ok = WriteResolver(dynamic_cast<Resolver*>(drive), *e, immediate, verified);
        break;
    }

    // The reverse of the scaling in BuildFeedback: 1024 in the model is 4096 in the drive.
    const double counts = edited->GetResolution() * 4.0;
    int code = feedback_transfer::kResolutionInt;
    if (paramTransfer->IsAvailable(feedback_transfer::kResolutionFloat)) {
        code = feedback_transfer::kResolutionFloat;
        if (ok) {
            // Converting a double beyond the float range is undefined in C++, so the range is
            // tested before the cast; NaN and infinity are refused as well.
            const bool fits =
                std::isfinite(counts) && std::fabs(counts) <= static_cast<double>(std::numeric_limits<float>::max());
            ok = fits && paramTransfer->SetParameterValueFloat(code, static_cast<float>(counts));
        }
    } else if (ok) {
        ok = paramTransfer->SetParameterValueInt(code, ToParameterInt(counts));
    }
    if (immediate)
        ok = ok && paramTransfer->WriteParameterToDrive(code, verified);
    // An existing device needs only its resolution, since the routines above have already updated
    // its other fields.
    if (drive)
        drive->SetResolution(edited->GetResolution());
    else
        driveStage.SetMotorFeedback(edited);

    if (immediate)
        return ok;
    // Two separate results, so that the second block is sent even when the first one fails.
    const bool blockWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(feedback_transfer::kPhaseDetectClass), false);
    const bool pageWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(feedback_transfer::kMotorPageClass), false);
    return blockWritten && pageWritten;
}

// Requests only the 0x42 block. ReadIntoModel also uses codes with the prefixes 0x2D, 0x3 and
// 0x18, whose values this call does not refresh.
bool FeedbackTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(feedback_transfer::kPhaseDetectClass), verified);
}

void FeedbackTransfer::RevertEdits()
{
    PowerStageSection& driveStage = driveModel->GetPowerStage();
    PowerStageSection& editedStage = editedModel->GetPowerStage();
    if (DevicesDiffer())
        editedStage.SetMotorFeedback(driveStage.GetMotorFeedback());
    if (CommutationSensorsDiffer()) {
        // The edited sensor goes first in either case. If the drive model has none, the edited
        // model ends up without one too.
        editedStage.GetDevices().RemoveDeviceForSource(feedback_transfer::kHallSource);
        if (Device* sensor = driveStage.GetDevices().FindDeviceForSource(feedback_transfer::kHallSource,
                                                                         feedback_transfer::kSharedList)) {
            // The drive model keeps its own sensor, so the edited list, which takes ownership,
            // gets a separate object.
            auto copy = std::make_unique<CommutationSensor>();
            copy->AssignFrom(*sensor);
            editedStage.GetDevices().AddDevice(std::move(copy), feedback_transfer::kSharedList);
        }
    }
}

}  // namespace qvx_drive
