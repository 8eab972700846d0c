/*
 * Builds the control board's record, its list of signals and the current-sensor device from the
 * parameter server. ReadIntoModel first settles which of two functionality layouts the board uses,
 * since the code tables and ReadEntry depend on that choice. It then makes a candidate for each
 * optional signal, fills its slots through FillSlot, and hands it to Keep if its pin test passes.
 * Keep preserves objects already listed, so pointers held elsewhere survive a repeated read.
 * Nothing is written to the drive; RevertEdits brings the edited model back to the drive's record.
 */
#include "app/model/transfer/ControlBoardTransfer.h"

#include "app/model/CaptureInput.h"
#include "app/model/CommutationInput.h"
#include "app/model/CommutationTiming.h"
#include "app/model/CreateDevice.h"
#include "app/model/CurrentSense.h"
#include "app/model/CurrentSensor.h"
#include "app/model/DriveModel.h"
#include "app/model/EncoderInput.h"
#include "app/model/EncoderOutput.h"
#include "app/model/ExtenderBus.h"
#include "app/model/IndexInput.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/StepAndDirInput.h"
#include "app/model/ThermistorInput.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitRegistry.h"

#include <array>
#include <string>

namespace qvx_drive {

namespace {
namespace control_board_transfer {

constexpr int kBoardClass = 0x23;
// Class 9 is the firmware transfer; ReadIntoModel consults the firmware record of the same model
// to decide whether to list the commutation input, so that record has to be filled first.
constexpr int kDependencies[] = {9, 33};

constexpr int kSerialNumber = 0x230011;
// I/O counts of types 0 to 3; 0xFFFF counts as none.
constexpr std::array<int, 4> kIoCounts = {0x230008, 0x230009, 0x230006, 0x230007};
constexpr int kNoIoCount = 0xFFFF;
// Storage area sizes 0 to 3; -1 counts as none.
constexpr std::array<int, 4> kStorageSizes = {0x23001D, 0x23001E, 0x23001F, 0x230015};

// The newer functionality layout is offered when this code is.
constexpr int kNewerLayoutProbe = 0x4E008C;

// Functionality entries by layout: {older, newer}; 0 where a layout has none.
struct EntryCodes {
    int older;
    int newer;
    // A result of 0 means the layout has no such entry; IsOffered and ReadEntry both answer false
    // for it, so callers can pass it on unchecked.
    int Of(bool newerLayout) const { return newerLayout ? newer : older; }
};
constexpr EntryCodes kAuxEncoderA = {0x4E000B, 0x4E00B3};
constexpr EntryCodes kAuxEncoderB = {0x4E0010, 0};
constexpr EntryCodes kAuxEncoderIndex = {0x4E0015, 0x4E00DA};
constexpr EntryCodes kHallVelocity = {0x4E0029, 0x4E01EB};
constexpr EntryCodes kCaptureUnit = {0x4E003D, 0x4E0101};
constexpr std::array<EntryCodes, 3> kCaptures = {{{0x4E001A, 0x4E0128}, {0x4E001F, 0x4E014F}, {0x4E0024, 0x4E0176}}};
constexpr EntryCodes kEncoderEmulation = {0x4E002E, 0x4E0212};
// This is the channel's code below plus kNewerSupported, so the probe tests the same flag that
// ReadEntry checks for the channel in the newer layout.
constexpr int kExtenderBusProbe = 0x4E023A;
constexpr int kExtenderChannel = 0x4E0239;
// Adding kNewerSupported to these gives 0x4E0399, 0x4E0435 and 0x4E0261, the bank 0 codes from
// which the firmware transfer counts types 0, 1 and 6.
constexpr std::array<int, 3> kExtenderBanks = {0x4E0398, 0x4E0434, 0x4E0260};
constexpr EntryCodes kPwmInput = {0x4E0056, 0x4E019D};
constexpr EntryCodes kPwmDirection = {0x4E005B, 0x4E01C4};
constexpr EntryCodes kStep = {0x4E0001, 0x4E008C};
constexpr EntryCodes kDirection = {0x4E0006, 0};
constexpr EntryCodes kThermistor = {0x4E0060, 0x4E0084};

// Offsets of an entry's values from its code, by layout.
constexpr int kOlderInputs = 1, kOlderShared = 2, kOlderSettingA = 3, kOlderSettingB = 4;
// For the PWM input at 0x4E019D, the supported flag is at 0x4E019E, the shared resource at
// 0x4E01A1, the inputs at 0x4E01A2 and the outputs at 0x4E01B3. In the older layout its entry at
// 0x4E0056 is itself the flag and the values follow in the next four codes.
constexpr int kNewerSupported = 1, kNewerSettingB = 2, kNewerShared = 4, kNewerInputs = 5, kNewerOutputs = 22;

constexpr int kCurrentQuantity = 4;
constexpr int kCountUnitId = 12;
constexpr int kAmpereUnitId = 5;
constexpr int kSharedList = 2;

}  // namespace control_board_transfer
}  // namespace

ControlBoardTransfer::ControlBoardTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControlBoard().GetBoard()),
      m_edited(&editedModel_->GetControlBoard().GetBoard())
{
}

int ControlBoardTransfer::GetDependencies(const int** classes)
{
    // The caller may pass null to learn the count alone. The array is static, so the pointer
    // handed out stays valid and must not be freed.
    if (classes)
        *classes = control_board_transfer::kDependencies;
    return static_cast<int>(std::size(control_board_transfer::kDependencies));
}

bool ControlBoardTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool ControlBoardTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(control_board_transfer::kBoardClass), verified);
}

// A failed get, a value of 0 and a code of 0 all count as not offered, and a code of 0 never
// reaches the server.
bool ControlBoardTransfer::IsOffered(int code)
{
    int value = 0;
    return code != 0 && paramTransfer->GetParameterValueInt(code, value) && value != 0;
}

// Relies on m_newerLayout, which ReadIntoModel sets before any entry is read. The assignment may
// be used only when the answer is true.
bool ControlBoardTransfer::ReadEntry(int code, PinAssignment& assignment)
{
    if (code == 0)
        return false;
    // A value that cannot be read becomes 0, so one failed get does not discard the rest of the
    // entry.
    auto get = [this](int valueCode) -> uint32_t {
        int value = 0;
        return paramTransfer->GetParameterValueInt(valueCode, value) ? static_cast<uint32_t>(value) : 0u;
    };
    // Clearing first matters because each layout fills only part of the structure: the newer one
    // sets no settingA and the older one no outputMask, and those keep their defaults.
    assignment = PinAssignment{};
    if (m_newerLayout) {
        if (!IsOffered(code + control_board_transfer::kNewerSupported))
            return false;
        assignment.inputMask = get(code + control_board_transfer::kNewerInputs);
        assignment.outputMask = get(code + control_board_transfer::kNewerOutputs);
        assignment.sharedResource = get(code + control_board_transfer::kNewerShared);
        assignment.settingB = get(code + control_board_transfer::kNewerSettingB);
    } else {
        if (!IsOffered(code))
            return false;
        assignment.inputMask = get(code + control_board_transfer::kOlderInputs);
        assignment.sharedResource = get(code + control_board_transfer::kOlderShared);
        assignment.settingA = get(code + control_board_transfer::kOlderSettingA);
        assignment.settingB = get(code + control_board_transfer::kOlderSettingB);
    }
    return true;
}

// When the entry is absent the slot is left undefined rather than set to zeros. The pin tests in
// ReadIntoModel and the slot copy in Keep build on that difference.
void ControlBoardTransfer::FillSlot(DigitalSignal& signal, int slot, int code)
{
    PinAssignment assignment;
    if (ReadEntry(code, assignment))
        signal.SetAssignment(slot, assignment.inputMask, assignment.outputMask, assignment.sharedResource,
                             assignment.settingA, assignment.settingB);
}

ControlSignal* ControlBoardTransfer::Keep(ControlBoardSettings& record, std::unique_ptr<ControlSignal> signal)
{
    // Kind and index together identify a signal, which is why the two encoder inputs, 0 and 1, can
    // stand in the list side by side.
    ControlSignal* listed = record.FindSignal(signal->GetKind(), signal->GetIndex());
    if (!listed) {
        // The raw pointer is taken before the move, because the unique_ptr is empty once the
        // record owns the signal.
        listed = signal.get();
        record.AddSignal(std::move(signal));
        return listed;
    }
    // A read again: the object devices already refer to stays, with the
    // wiring the board now reports.
    auto* fresh = dynamic_cast<DigitalSignal*>(signal.get());
    // Signals that are not digital have no pin assignments to carry over; for them either cast
    // gives null and the listed object is returned unchanged.
    auto* kept = dynamic_cast<DigitalSignal*>(listed);
    if (fresh && kept) {
        for (int slot = 0; slot < static_cast<int>(fresh->GetAssignmentCount()); ++slot) {
            // Slots the new reading did not define are passed over, so the listed object keeps its
            // own values there.
            if (!fresh->IsAssignmentDefined(slot))
                continue;
            const PinAssignment* a = fresh->GetAssignment(slot);
            kept->SetAssignment(slot, a->inputMask, a->outputMask, a->sharedResource, a->settingA, a->settingB);
        }
    }
    return listed;
}

void ControlBoardTransfer::AddCurrentSensor(DriveModel& model)
{
    std::unique_ptr<Device> device = CreateDevice(kDeviceCurrentSensor, 0, 0, model);
    auto* sensor = dynamic_cast<CurrentSensor*>(device.get());
    // If CreateDevice yields nothing, or a device of another type, the model's device list stays
    // as it was.
    if (!sensor)
        return;
    sensor->SetOutputUnit(control_board_transfer::kCurrentQuantity);
    auto calibration = std::make_unique<LinearCalibration>();
    const UnitRegistry& registry = UnitRegistry::Instance();
    calibration->SetUnit(0, registry.GetUnit(control_board_transfer::kCountUnitId));
    calibration->SetUnit(1, registry.GetUnit(control_board_transfer::kAmpereUnitId));
    // The gain is twice the power board's rated peak current: a rating of 30 A gives 60, with an
    // offset of 0. The rating must therefore be in the model before this runs, or the sensor is
    // scaled from an outdated value.
    calibration->SetGain(2.0 * model.GetPowerStage().GetPowerBoard().GetRatedPeakCurrent());
    calibration->SetOffset(0.0);
    sensor->SetCalibration(std::move(calibration));
    // The device it replaces stays alive with the lists: devices and views
    // of the other model may still refer to it.
    model.GetPowerStage().GetDevices().AddDevice(std::move(device), control_board_transfer::kSharedList);
}

bool ControlBoardTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    ControlBoardSettings& record = model.GetControlBoard().GetBoard();
    // This has to come before the first FillSlot or table lookup; a stale layout would send every
    // entry read to the wrong codes.
    m_newerLayout = paramTransfer->IsAvailable(control_board_transfer::kNewerLayoutProbe);

    std::string serial;
    if (paramTransfer->GetParameterString(control_board_transfer::kSerialNumber, serial))
        record.SetSerialNumber(serial);
    for (int type = 0; type < static_cast<int>(control_board_transfer::kIoCounts.size()); ++type) {
        int count = 0;
        if (paramTransfer->GetParameterValueInt(control_board_transfer::kIoCounts[static_cast<std::size_t>(type)],
                                                count))
            record.SetIoCount(type, count == control_board_transfer::kNoIoCount ? 0 : count);
    }

    // The current sense and encoder input 0 are listed without asking the server. On a repeated
    // read Keep finds them by kind and index, so they are not duplicated.
    Keep(record, std::make_unique<CurrentSense>());
    AddCurrentSensor(model);
    Keep(record, std::make_unique<EncoderInput>(0));
    if (model.GetControlBoard().GetFirmware().IsModeZeroOrThree())
        Keep(record, std::make_unique<CommutationInput>());

    // Auxiliary encoder and its index.
    {
        auto encoder = std::make_unique<EncoderInput>(1);
        FillSlot(*encoder, 0, control_board_transfer::kAuxEncoderA.Of(m_newerLayout));
        // The newer layout has no code for this slot, so it stays unfilled there and the encoder
        // goes into the test with slot 0 alone.
        FillSlot(*encoder, 1, control_board_transfer::kAuxEncoderB.Of(m_newerLayout));
        // The index is looked at only once its encoder is accepted, so index 1 is never added
        // without encoder 1. A candidate that fails its test is destroyed at the end of its block.
        if (encoder->UsesTwoInputs()) {
            Keep(record, std::move(encoder));
            auto index = std::make_unique<IndexInput>(1);
            FillSlot(*index, 0, control_board_transfer::kAuxEncoderIndex.Of(m_newerLayout));
            if (index->IsAssignmentExclusive(0))
                Keep(record, std::move(index));
        }
    }

    {
        auto timing = std::make_unique<CommutationTiming>();
        FillSlot(*timing, 0, control_board_transfer::kHallVelocity.Of(m_newerLayout));
        if (timing->IsAssignmentExclusive(0))
            Keep(record, std::move(timing));
    }

    const int captureUnit = control_board_transfer::kCaptureUnit.Of(m_newerLayout);
    if (IsOffered(captureUnit)) {
        for (int i = 0; i < static_cast<int>(control_board_transfer::kCaptures.size()); ++i) {
            auto capture = std::make_unique<CaptureInput>(i);
            // All three captures get the same unit entry in slot 0 and their own entry in slot 1.
            // Only slot 1 is tested for exclusive use, since slot 0 is common to them by design.
            FillSlot(*capture, 0, captureUnit);
            FillSlot(*capture, 1, control_board_transfer::kCaptures[static_cast<std::size_t>(i)].Of(m_newerLayout));
            if (capture->IsAssignmentExclusive(1))
                Keep(record, std::move(capture));
        }
    }

    const int emulation = control_board_transfer::kEncoderEmulation.Of(m_newerLayout);
    if (IsOffered(emulation)) {
        auto output = std::make_unique<EncoderOutput>();
        FillSlot(*output, 0, emulation);
        if (output->IsAssignmentExclusive(0))
            Keep(record, std::move(output));
    }

    if (IsOffered(control_board_transfer::kExtenderBusProbe)) {
        auto bus = std::make_unique<ExtenderBus>(0);
        FillSlot(*bus, 0, control_board_transfer::kExtenderChannel);
        // The banks depend on the bus: if its channel fails the test, none of them is examined.
        // The bus has index 0 and the banks take 1 to 3, which keeps them distinct for Keep.
        if (bus->IsAssignmentExclusive(0)) {
            Keep(record, std::move(bus));
            for (int i = 0; i < static_cast<int>(control_board_transfer::kExtenderBanks.size()); ++i) {
                auto bank = std::make_unique<ExtenderBus>(i + 1);
                FillSlot(*bank, 0, control_board_transfer::kExtenderBanks[static_cast<std::size_t>(i)]);
                if (bank->IsAssignmentExclusive(0))
                    Keep(record, std::move(bank));
            }
        }
    }

    {
        auto pwm = std::make_unique<PWMInput>();
        FillSlot(*pwm, 0, control_board_transfer::kPwmInput.Of(m_newerLayout));
        if (pwm->IsAssignmentExclusive(0)) {
            Keep(record, std::move(pwm));
            auto pwmDirection = std::make_unique<PWMDirInput>();
            // The direction signal repeats the PWM input's entry in slot 0 and adds its own in
            // slot 1, so it is tried only after the plain PWM input was accepted. When both pass,
            // both are listed.
            FillSlot(*pwmDirection, 0, control_board_transfer::kPwmInput.Of(m_newerLayout));
            FillSlot(*pwmDirection, 1, control_board_transfer::kPwmDirection.Of(m_newerLayout));
            if (pwmDirection->UsesTwoInputs())
                Keep(record, std::move(pwmDirection));
        }
    }

    {
        auto stepAndDirection = std::make_unique<StepAndDirInput>();
        FillSlot(*stepAndDirection, 0, control_board_transfer::kStep.Of(m_newerLayout));
        // As with the auxiliary encoder, the newer layout has no separate code here, and slot 1
        // stays unfilled.
        FillSlot(*stepAndDirection, 1, control_board_transfer::kDirection.Of(m_newerLayout));
        if (stepAndDirection->UsesTwoInputs())
            Keep(record, std::move(stepAndDirection));
    }

    // The thermistor is listed on the strength of its code alone; no pins are read for it.
    if (IsOffered(control_board_transfer::kThermistor.Of(m_newerLayout)))
        Keep(record, std::make_unique<ThermistorInput>());

    for (int i = 0; i < static_cast<int>(control_board_transfer::kStorageSizes.size()); ++i) {
        int size = 0;
        if (paramTransfer->GetParameterValueInt(control_board_transfer::kStorageSizes[static_cast<std::size_t>(i)],
                                                size))
            record.SetResourceCount(i, size == -1 ? 0 : size);
    }
    // The answer compares the board records only; the current-sensor device added above is not
    // itself part of this comparison.
    return !m_drive->Equals(*m_edited);
}

// Restores the board record, then makes sure the edited model has a current sensor if the drive's
// model has one. A sensor already in the edited list is left as it is.
void ControlBoardTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
    const ControlSource currentFeedback(kSourceCurrentSense, 0);
    Device* driveSensor = driveModel->GetPowerStage().GetDevices().FindDeviceForSource(
        currentFeedback, control_board_transfer::kSharedList);
    DeviceLists& editedDevices = editedModel->GetPowerStage().GetDevices();
    if (!driveSensor || editedDevices.FindDeviceForSource(currentFeedback, control_board_transfer::kSharedList))
        return;
    // The edited model gets a copy of its own instead of a pointer to the drive model's sensor,
    // because AddDevice takes over ownership of what it is given.
    auto copy = std::make_unique<CurrentSensor>();
    copy->AssignFrom(*driveSensor);
    editedDevices.AddDevice(std::move(copy), control_board_transfer::kSharedList);
}

}  // namespace qvx_drive
