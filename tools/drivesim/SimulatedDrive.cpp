#include "tools/drivesim/SimulatedDrive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/Cia402Drive.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/EventCounters.h"
#include "tools/drivesim/FactoryMotor.h"
#include "tools/drivesim/FaultLog.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/PvtGenerator.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace drivesim {

namespace {
namespace simulated_drive {

// The stored user parameters: seven 32-byte texts (the drive's name first),
// then sixteen words, the last the CRC word the simulator seals.
constexpr std::uint16_t kUserParametersIndex = 0x0B;
constexpr std::size_t kUserTexts = 7;
constexpr std::size_t kUserTextBytes = 32;
constexpr std::size_t kUserWords = 16;
// The level from which the second text is the firmware's name.
constexpr std::uint32_t kFirmwareNameLevel = 14;

// The serial link block: RS-232 address and baud code, RS-485 address and
// baud code, 16 bits each.
constexpr std::uint16_t kSerialLinkIndex = 0x05;

// The current loop block holds the motor type from level 3 on: field 16,
// field 15 from level 28 (which drops the pole pairs before it).
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
// The stored motor data: manufacturer and model texts, then nine 32-bit
// ratings, the maximum current the sixth and the continuous current the
// ninth.
constexpr std::uint16_t kMotorDataIndex = 0xE3;
constexpr std::uint8_t kMotorMaximumCurrentField = 8;
constexpr std::uint8_t kMotorContinuousCurrentField = 11;
constexpr std::uint16_t kMotorData2Index = 0xE4;
constexpr std::uint16_t kHomingIndex = 0x3A;
constexpr std::uint16_t kEncoderDataIndex = 0xE5;
constexpr std::uint16_t kSetupDataIndex = 0xE1;
constexpr std::uint16_t kUserUnitsIndex = 0xE2;
constexpr std::uint16_t kVoltageProtectionIndex = 0x33;
// The power bridge readings: the bus voltage first.
constexpr std::uint16_t kPowerBridgeIndex = 0x0F;
constexpr std::uint16_t kVelocityLoopIndex = 0x36;
constexpr std::uint16_t kVelocityLimitsIndex = 0x37;
constexpr std::uint16_t kPositionLoopIndex = 0x38;
constexpr std::uint16_t kPositionLimitsIndex = 0x39;
// Per analog input a 16-bit offset and a 32-bit scale factor, a set of four
// inputs per configuration (the second set from level 29).
constexpr std::uint16_t kAnalogInputsIndex = 0x44;

void PutWord(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t value)
{
    if (image.size() < at + 2)
        image.resize(at + 2, 0);
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Writes into the fields of block `index` as the level lays it out
// (`put` takes each field's bytes and its sub-index), sealing its CRC word;
// a field the level does not have is left out.
template <class Value, class Put>
void PutEach(DriveSimulator& sim, std::uint16_t index, std::uint32_t level,
             std::initializer_list<std::pair<std::uint8_t, Value>> values, Put put)
{
    const std::optional<CatalogBlock> block = FindCatalogBlock(index);
    const CatalogLayout* layout = block ? block->LayoutAt(level) : nullptr;
    if (layout == nullptr)
        return;
    std::vector<std::uint8_t> image = sim.GetBlockImage(index).value_or(PowerUpImage(*layout));
    for (const auto& [subIndex, value] : values) {
        const std::optional<CatalogField> field = FieldAt(*layout, subIndex);
        if (field && image.size() >= field->offset + field->bytes)
            put(std::span<std::uint8_t>(image.data() + field->offset, field->bytes), value);
    }
    SealChecksum(*layout, image);
    sim.SetBlockImage(index, std::move(image));
}

// Fields of 16 or 32 bits (others are left out).
void PutFields(DriveSimulator& sim, std::uint16_t index, std::uint32_t level,
               std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> fields)
{
    PutEach(sim, index, level, fields, [](std::span<std::uint8_t> bytes, std::uint32_t value) {
        if (bytes.size() == 2 || bytes.size() == 4)
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    });
}

void SetMotorType(DriveSimulator& sim, std::uint32_t level, std::uint16_t type)
{
    if (level < 3)
        return;
    PutFields(sim, kCurrentLoopIndex, level, {{static_cast<std::uint8_t>(level >= 28 ? 15 : 16), type}});
}

std::uint32_t SingleBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The current limits are the power board's own: peak and continuous current
// at its ratings, the peak held for the longest time the board allows, and
// the fold-back to the continuous current over the longest transition it
// allows (milliseconds). The drive's current unit: 2^14 counts are twice
// the rated peak current. The oldest firmware has the torque and flux
// offsets before the limits; from level 3 the flux offset is gone. The
// motor is rated for them: its maximum and continuous currents (amperes,
// IEEE single bits) are the same ratings.
void SetCurrentLimits(DriveSimulator& sim, std::uint32_t level, const DriveProfile& profile)
{
    if (profile.ratedPeakCurrent == 0)
        return;
    constexpr double kCountsAtRatedPeak = 8192.0;
    const double continuous =
        std::min(kCountsAtRatedPeak * profile.ratedContinuousCurrent / profile.ratedPeakCurrent, 32767.0);
    const std::uint8_t peakField = level >= 3 ? 4 : 5;
    PutFields(sim, kCurrentLoopIndex, level,
              {{peakField, static_cast<std::uint32_t>(kCountsAtRatedPeak)},
               {static_cast<std::uint8_t>(peakField + 1), DriveProfile::kMaximumPeakCurrentTime},
               {static_cast<std::uint8_t>(peakField + 2), static_cast<std::uint32_t>(continuous)},
               {static_cast<std::uint8_t>(peakField + 3), DriveProfile::kMaximumPeakToContinuousTime}});
    PutFields(sim, kMotorDataIndex, level,
              {{kMotorMaximumCurrentField, SingleBits(profile.ratedPeakCurrent * 0.1f)},
               {kMotorContinuousCurrentField, SingleBits(profile.ratedContinuousCurrent * 0.1f)}});
}

// Text fields, NUL padded to their width.
void PutTexts(DriveSimulator& sim, std::uint16_t index, std::uint32_t level,
              std::initializer_list<std::pair<std::uint8_t, std::string>> texts)
{
    PutEach(sim, index, level, texts, [](std::span<std::uint8_t> bytes, const std::string& text) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    });
}

// The factory drive: the motor FactoryMotor describes, its encoder and
// halls as the motor feedback, a bus inside the board's range, and loop
// gains for that motor on the board.
// The firmware's option word and the motor set's feedback device bits
// (encoder 1, halls 2, resolver 4) of each feedback.
struct FeedbackCodes {
    std::uint16_t option;
    std::uint32_t device;
};
FeedbackCodes CodesOf(MotorFeedback feedback)
{
    switch (feedback) {
    case MotorFeedback::Resolver:
        return {1, 4};
    case MotorFeedback::Biss:
        return {6, 1};
    case MotorFeedback::EnDat:
        return {7, 1};
    case MotorFeedback::Halls:
        return {0, 2};
    case MotorFeedback::Encoder:
        break;
    }
    return {0, FactoryMotor::kFeedbackDevice};
}

// The functionality table: from level 52 two capability words, then for
// each of 28 hardware groups its support word (bit 0: supported), its
// consumed inputs and its consumed outputs; below, five flags a function
// (supported, then the inputs it consumes).
constexpr std::uint16_t kFunctionalityIndex = DriveProfile::kFunctionalityIndex;
struct Hardware {
    std::size_t group;     // from 1, in the word table
    std::size_t function;  // in the flag table
    std::uint16_t inputs;
    std::uint16_t outputs;
};

void PutHardware(DriveSimulator& sim, std::uint32_t level, const Hardware& hardware)
{
    std::vector<std::uint8_t> image = sim.GetBlockImage(kFunctionalityIndex).value_or(std::vector<std::uint8_t>{});
    const auto put = [&image](std::size_t word, std::uint16_t value) {
        if (image.size() >= 2 * word + 2) {
            image[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
            image[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
    };
    if (level >= 52) {
        const std::size_t first = 2 + 3 * (hardware.group - 1);
        put(first, 1);
        put(first + 1, hardware.inputs);
        put(first + 2, hardware.outputs);
    } else {
        put(1 + 5 * hardware.function, 1);
        put(2 + 5 * hardware.function, hardware.inputs);
    }
    sim.SetBlockImage(kFunctionalityIndex, std::move(image));
}

// The digital input masks of the limit and home switches (the home switch's
// mask moved as the firmware dropped masks before it).
constexpr std::uint16_t kInputMasksIndex = 0x58;

void SetBoard(DriveSimulator& sim, std::uint32_t level, const BoardOptions& board)
{
    using B = BoardOptions;
    if (level >= 12) {
        if (board.auxiliaryEncoder) {
            PutHardware(sim, level, {2, 2, B::kAuxiliaryEncoderInputs, 0});
            PutHardware(sim, level, {3, 4, B::kAuxiliaryIndexInput, 0});
        }
        if (board.captureInput) {
            PutHardware(sim, level, {4, 12, 0, 0});
            PutHardware(sim, level, {5, 5, B::kCaptureInput, 0});
        }
        if (board.pwmInput) {
            PutHardware(sim, level, {8, 17, B::kPwmInput, 0});
            PutHardware(sim, level, {9, 18, B::kPwmDirectionInput, 0});
        }
        if (board.encoderOutput)
            PutHardware(sim, level, {11, 9, 0, B::kEncoderOutputs});
    }
    if (board.switches) {
        const auto home = static_cast<std::uint8_t>(level >= 45 ? 10 : level >= 4 ? 11 : 13);
        PutFields(sim, kInputMasksIndex, level,
                  {{3, B::kPositiveLimitInput}, {4, B::kNegativeLimitInput}, {home, B::kHomeInput}});
    }
}

void SetFactoryMotor(DriveSimulator& sim, std::uint32_t level, std::uint16_t busVoltageLimit, MotorFeedback feedback)
{
    using F = FactoryMotor;
    PutTexts(sim, kMotorDataIndex, level,
             {{1, F::kMaker}, {2, F::kModel}, {12, F::kFeedbackModel}, {15, "A and B"}, {16, "V/Krpm"}});
    PutFields(sim, kMotorDataIndex, level,
              {{3, SingleBits(static_cast<float>(F::kBackEmfVoltsPerKrpm))},
               {4, SingleBits(static_cast<float>(F::kTorqueConstant))},
               {5, SingleBits(static_cast<float>(F::kResistanceOhms))},
               {6, SingleBits(static_cast<float>(F::kInductanceHenries * 1000.0))},
               {7, SingleBits(static_cast<float>(F::kThermalSeconds))},
               {9, SingleBits(static_cast<float>(F::kMaximumRpm))},
               {10, SingleBits(static_cast<float>(F::kCurrentAtMaximumSpeed))},
               {13, SingleBits(static_cast<float>(2 * F::kPolePairs))},
               {17, F::kPowerWatts}});
    // The encoder and the halls feed the motor. The encoder has no index
    // pulse (no synchronization counts, -1) and counts up as the motor
    // turns forward (bit 0 of the encoder direction, from level 28 the
    // current loop block's field 17), as the turning motor has it.
    PutFields(sim, kMotorData2Index, level, {{4, CodesOf(feedback).device}, {8, 0xFFFFFFFFu}, {9, 0xFFFFFFFFu}});
    if (level >= 28)
        PutFields(sim, kCurrentLoopIndex, level, {{17, 1}});
    // The encoder's resolution in counts a revolution: four a line.
    constexpr std::uint32_t kCounts = 4 * F::kEncoderLines;
    PutFields(sim, kEncoderDataIndex, level, {{1, level >= 51 ? SingleBits(static_cast<float>(kCounts)) : kCounts}});
    if (level >= 3)
        PutFields(sim, kCurrentLoopIndex, level,
                  {{1, F::kCurrentProportional},
                   {2, F::kCurrentIntegral},
                   {static_cast<std::uint8_t>(level >= 28 ? 19 : 20), 4 * F::kEncoderLines / F::kPolePairs}});
    PutFields(sim, kSetupDataIndex, level, {{1, SingleBits(static_cast<float>(F::kNominalBusVolts))}});
    if (busVoltageLimit != 0) {
        // Counts of 2^-14 of the drive's voltage range, 1.05 times the
        // board's over-voltage rating.
        const double range = 1.05 * busVoltageLimit * 0.1;
        const auto counts = [range](double volts) {
            return static_cast<std::uint32_t>(std::lround(volts / range * 16384.0));
        };
        PutFields(sim, kVoltageProtectionIndex, level,
                  {{1, counts(F::kOverVoltageVolts)}, {2, counts(F::kUnderVoltageVolts)}, {3, counts(F::kShuntVolts)}});
        // The bus the board measures, in the same counts: its nominal
        // voltage (the motor's model draws no more than the bus holds).
        PutFields(sim, kPowerBridgeIndex, level, {{1, counts(F::kNominalBusVolts)}});
    }
    // Degrees Celsius on the Motor page.
    if (level >= 29)
        PutFields(sim, kUserUnitsIndex, level, {{35, 0}});
    // The user units name degrees Celsius too, the unit the drive measures
    // temperatures in (the ninth unit code from level 24).
    if (level >= 24)
        PutFields(sim, kUserUnitsIndex, level, {{9, 0x202}});
    // The motor's temperature sensor on analog input 3 (the input the loop
    // configuration names): 10 mV a degree, 100 degrees a volt, in 2^-18 of
    // the input's 0.05 V reading steps, in both configurations' sets.
    constexpr std::uint32_t kTemperatureScale = 100u * 262144u * 20u;
    PutFields(sim, kAnalogInputsIndex, level, {{6, kTemperatureScale}});
    if (level >= 29)
        PutFields(sim, kAnalogInputsIndex, level, {{14, kTemperatureScale}});
    // A homing method the page offers, and speeds that suit the motor.
    PutFields(sim, kHomingIndex, level,
              {{1, F::kHomingFastSpeed}, {2, F::kHomingSlowSpeed}, {3, F::kHomingMethod}, {4, F::kHomingAcceleration}});
    // Gain set 0 and gain set 1 alike.
    PutFields(sim, kVelocityLoopIndex, level,
              {{3, F::kVelocityProportional},
               {4, F::kVelocityIntegral},
               {8, F::kVelocityProportional},
               {9, F::kVelocityIntegral}});
    PutFields(sim, kVelocityLimitsIndex, level,
              {{1, F::kOverSpeed},
               {2, F::kZeroSpeedWindow},
               {3, F::kAtSpeedWindow},
               {4, F::kVelocityFollowingError},
               {5, F::kVelocityLimit},
               {6, static_cast<std::uint32_t>(-static_cast<std::int64_t>(F::kVelocityLimit))}});
    PutFields(sim, kPositionLoopIndex, level,
              {{1, F::kPositionProportional},
               {4, F::kPositionVelocityFeedForward},
               {8, F::kPositionProportional},
               {11, F::kPositionVelocityFeedForward}});
    // A move ends in position within its window.
    PutFields(sim, kPositionLimitsIndex, level, {{6, F::kInPositionWindow}});
}
}  // namespace simulated_drive
}  // namespace

DriveSetup::DriveSetup()
{
    profile.operationalMode = kApplicationMode;
}

DriveSetup DriveSetup::Bare()
{
    DriveSetup setup;
    setup.behaviours = DriveBehaviours::None();
    return setup;
}

DriveSetup DriveSetup::ProfileOnly(DriveProfile profile, std::map<std::uint16_t, std::vector<std::uint8_t>> baseImages)
{
    DriveSetup setup = Bare();
    setup.profile = std::move(profile);
    setup.baseImages = std::move(baseImages);
    setup.name = std::nullopt;
    setup.linkBlock = false;
    setup.currentLimits = false;
    setup.factoryMotor = false;
    return setup;
}

std::vector<std::uint8_t> SimulatedDrive::UserParametersImage(const std::string& name, const std::string& firmwareName)
{
    std::vector<std::uint8_t> image;
    for (std::size_t text = 0; text < simulated_drive::kUserTexts; ++text) {
        const std::string none;
        const std::string& value = text == 0 ? name : (text == 1 ? firmwareName : none);
        // Each text ends in a NUL within its field.
        for (std::size_t i = 0; i < simulated_drive::kUserTextBytes; ++i)
            image.push_back(
                i + 1 < simulated_drive::kUserTextBytes && i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    }
    image.resize(image.size() + 2 * simulated_drive::kUserWords, 0);
    return image;
}

SimulatedDrive::SimulatedDrive(DriveSetup setup) : setup_(std::move(setup)), sim_(setup_.simulator)
{
    if (setup_.feedback != MotorFeedback::Encoder)
        setup_.profile.configurationWord = simulated_drive::CodesOf(setup_.feedback).option;
    if (setup_.board.Any())
        setup_.profile.digitalInputs = std::max<std::uint16_t>(setup_.profile.digitalInputs, 12);
    const DriveProfile& profile = setup_.profile;
    const std::uint32_t level = profile.featureLevel;
    if (!setup_.baseImages.empty())
        sim_.SetBlockImages(setup_.baseImages);
    profile.Apply(sim_);
    if (setup_.name)
        sim_.SetBlockImage(simulated_drive::kUserParametersIndex,
                           UserParametersImage(*setup_.name, level >= simulated_drive::kFirmwareNameLevel
                                                                 ? setup_.firmwareName
                                                                 : std::string()));

    if (setup_.linkBlock) {
        const std::uint16_t address = setup_.address.value_or(kDefaultDriveAddress);
        std::vector<std::uint8_t> link =
            sim_.GetBlockImage(simulated_drive::kSerialLinkIndex).value_or(std::vector<std::uint8_t>(8, 0));
        simulated_drive::PutWord(link, 0, address);
        simulated_drive::PutWord(link, 2, setup_.rs232BaudCode);
        simulated_drive::PutWord(link, 4, address);
        simulated_drive::PutWord(link, 6, setup_.rs485BaudCode);
        sim_.SetBlockImage(simulated_drive::kSerialLinkIndex, std::move(link));
    }
    if (setup_.address) {
        sim_.SetDriveAddress(setup_.address);
        // A new address written to the drive is the one it answers at next.
        sim_.FollowLinkBlock(setup_.simulator.rs485Echo ? DriveSimulator::LinkKind::Rs485
                                                        : DriveSimulator::LinkKind::Rs232);
    }
    if (setup_.motorType)
        simulated_drive::SetMotorType(sim_, level, *setup_.motorType);
    if (setup_.currentLimits)
        simulated_drive::SetCurrentLimits(sim_, level, profile);
    if (setup_.factoryMotor)
        simulated_drive::SetFactoryMotor(sim_, level, profile.busOverVoltage, setup_.feedback);
    simulated_drive::SetBoard(sim_, level, setup_.board);

    const DriveBehaviours& b = setup_.behaviours;
    if (b.storage)
        storage_ = std::make_unique<DriveStorage>(sim_, profile.fileStorageAreaSize,
                                                  profile.motionEngineStorageAreaSize, level);
    if (b.procedures)
        procedures_ = std::make_unique<DriveProcedures>(sim_, level);
    if (b.scope)
        scope_ = std::make_unique<ScopeTraceRecorder>(sim_, level);
    if (b.faultLog)
        faultLog_ = std::make_unique<FaultLog>(sim_, level);
    if (b.pvt)
        pvt_ = std::make_unique<PvtGenerator>(sim_, setup_.pvtStepsPerSecond);
    if (b.motor) {
        MovingMotor::Options options = *b.motor;
        options.switchingKilohertz = profile.outputSwitchingFrequency / 65536.0;
        options.featureLevel = level;
        if (profile.ratedPeakCurrent != 0)
            options.plant.peakAmps = profile.ratedPeakCurrent * 0.1;
        if (setup_.board.switches) {
            options.switches.positiveLimit = BoardOptions::kPositiveLimitInput;
            options.switches.negativeLimit = BoardOptions::kNegativeLimitInput;
            options.switches.home = BoardOptions::kHomeInput;
        }
        motor_ = std::make_unique<MovingMotor>(sim_, scope_.get(), options);
        // The engine's moves come from the drive's motion-engine storage,
        // and its runs last as long as they move.
        if (storage_)
            motor_->SetProgramSource([storage = storage_.get()] { return storage->MotionEngineArea(); });
        if (procedures_) {
            procedures_->SetMotionUnderWay([motor = motor_.get()] { return motor->EngineRunning(); });
            procedures_->SetMotorHoming([motor = motor_.get()] {
                return DriveProcedures::MotorHoming{motor->HomingUnderWay(), motor->HomingsCompleted()};
            });
            procedures_->SetExecutingStep([motor = motor_.get()] { return motor->EngineStep(); });
        }
    }
    // The fault log's counters count what the procedures and the motor show.
    if (b.faultLog)
        counters_ = std::make_unique<EventCounters>(sim_, level);
    if (b.bootLoader) {
        const bool inApplication = profile.operationalMode >= 4;
        boot_ =
            std::make_unique<BootLoader>(sim_, inApplication ? profile.operationalMode : DriveSetup::kApplicationMode);
        // A burned program comes back with the images the drive has now.
        boot_->CaptureFactoryImages();
    }
    // Last: the non-volatile copy holds the drive as built.
    if (b.nonVolatileMemory)
        memory_ = std::make_unique<NonVolatileMemory>(sim_, level);
}

SimulatedDrive::~SimulatedDrive()
{
    if (node_)
        node_->Stop();
    // The node's objects let go of the drive before its behaviours go.
    cia402_.reset();
    sim_.Stop();
    counters_.reset();
    if (procedures_) {
        procedures_->SetMotionUnderWay({});
        procedures_->SetMotorHoming({});
        procedures_->SetExecutingStep({});
    }
    motor_.reset();
    memory_.reset();
    boot_.reset();
    pvt_.reset();
    faultLog_.reset();
    scope_.reset();
    procedures_.reset();
    storage_.reset();
    // The fault log, the storage, the scope and the generator hand the
    // node's objects back as they go.
    node_.reset();
}

CanOpenNode* SimulatedDrive::StartCan(std::int32_t channel, std::int32_t bitRate, std::uint8_t nodeId)
{
    if (node_)
        return nullptr;
    auto node = std::make_unique<CanOpenNode>(&sim_, nodeId, setup_.profile.featureLevel);
    if (!node->Start(channel, bitRate))
        return nullptr;
    node_ = std::move(node);
    Serve(*node_);
    return node_.get();
}

CanOpenNode* SimulatedDrive::MakeCan(std::uint8_t nodeId)
{
    if (node_)
        return nullptr;
    node_ = std::make_unique<CanOpenNode>(&sim_, nodeId, setup_.profile.featureLevel);
    Serve(*node_);
    return node_.get();
}

void SimulatedDrive::Serve(CanOpenNode& node)
{
    node.PowerStateMachine().SetEnablesAtOnce(setup_.profile.cia402EnablesAtOnce);
    if (faultLog_)
        faultLog_->ServeCan(node);
    if (storage_)
        storage_->ServeCan(node);
    if (scope_)
        scope_->ServeCan(node);
    if (pvt_)
        pvt_->ServeCan(node);
    // The CiA 402 machine and the drive's own control word drive one power
    // stage, and the modes of operation run the drive's own modes: the
    // node's objects move this drive.
    cia402_ = std::make_unique<Cia402Drive>(sim_, node, motor_.get());
}

}  // namespace drivesim
