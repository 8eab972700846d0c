#include "tools/drivesim/SimulatedDrive.h"

#include <algorithm>
#include <cstring>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveStorage.h"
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

// The serial link block: RS-232 address and baud code, RS-485 address and
// baud code, 16 bits each.
constexpr std::uint16_t kSerialLinkIndex = 0x05;
// The CiA 402 statusword's "operation enabled" bit.
constexpr std::uint16_t kOperationEnabledBit = 1u << 2;

// The current loop block holds the motor type from level 3 on: field 16,
// field 15 from level 28 (which drops the pole pairs before it).
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
// The stored motor data: manufacturer and model texts, then nine 32-bit
// ratings, the maximum current the sixth and the continuous current the
// ninth.
constexpr std::uint16_t kMotorDataIndex = 0xE3;
constexpr std::uint8_t kMotorMaximumCurrentField = 8;
constexpr std::uint8_t kMotorContinuousCurrentField = 11;

void PutWord(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t value)
{
    if (image.size() < at + 2)
        image.resize(at + 2, 0);
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Writes fields of 16 or 32 bits into block `index` as the level lays it
// out (sub-index, value), sealing its CRC word; a field the level does not
// have is left out.
void PutFields(DriveSimulator& sim, std::uint16_t index, std::uint32_t level,
               std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> fields)
{
    const std::optional<CatalogBlock> block = FindCatalogBlock(index);
    const CatalogLayout* layout = block ? block->LayoutAt(level) : nullptr;
    if (layout == nullptr)
        return;
    std::vector<std::uint8_t> image = sim.GetBlockImage(index).value_or(PowerUpImage(*layout));
    for (const auto& [subIndex, value] : fields) {
        const std::optional<CatalogField> field = FieldAt(*layout, subIndex);
        if (!field || (field->bytes != 2 && field->bytes != 4) || image.size() < field->offset + field->bytes)
            continue;
        for (std::size_t i = 0; i < field->bytes; ++i)
            image[field->offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    SealChecksum(*layout, image);
    sim.SetBlockImage(index, std::move(image));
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
    return setup;
}

std::vector<std::uint8_t> SimulatedDrive::UserParametersImage(const std::string& name)
{
    std::vector<std::uint8_t> image;
    for (std::size_t text = 0; text < simulated_drive::kUserTexts; ++text)
        for (std::size_t i = 0; i < simulated_drive::kUserTextBytes; ++i)
            image.push_back(text == 0 && i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    image.resize(image.size() + 2 * simulated_drive::kUserWords, 0);
    return image;
}

SimulatedDrive::SimulatedDrive(DriveSetup setup) : setup_(std::move(setup)), sim_(setup_.simulator)
{
    const DriveProfile& profile = setup_.profile;
    const std::uint32_t level = profile.featureLevel;
    if (!setup_.baseImages.empty())
        sim_.SetBlockImages(setup_.baseImages);
    profile.Apply(sim_);
    if (setup_.name)
        sim_.SetBlockImage(simulated_drive::kUserParametersIndex, UserParametersImage(*setup_.name));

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
        motor_ = std::make_unique<MovingMotor>(sim_, scope_.get(), options);
    }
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
    if (node_) {
        node_->Stop();
        node_->PowerStateMachine().SetStateObserver({});
    }
    sim_.Stop();
    motor_.reset();
    memory_.reset();
    boot_.reset();
    pvt_.reset();
    faultLog_.reset();
    scope_.reset();
    procedures_.reset();
    storage_.reset();
    // The fault log and the generator hand the node's objects back as they go.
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
    if (pvt_)
        pvt_->ServeCan(node);
    if (procedures_) {
        // The CiA 402 machine and the drive's own control word drive one
        // power stage: the bridge is on while the statusword shows
        // "operation enabled".
        DriveProcedures* procedures = procedures_.get();
        node.PowerStateMachine().SetStateObserver([procedures](Cia402StateMachine::State state) {
            procedures->SetPowerStage((Cia402StateMachine::StatusOf(state) & simulated_drive::kOperationEnabledBit) !=
                                      0);
        });
    }
}

}  // namespace drivesim
