// The control-loop modes of the drive: the loop structure and command source
// a mode value selects in each generation of the control-loop configuration
// block, the two stored drive mode configurations, the active drive mode
// (through the selection request and status blocks, or through the CiA 402
// modes of operation on the links that carry CANopen objects) and the mode
// the cached configuration describes.
//
// Cached members change under the store's lock, since the communication
// thread unpacks replies into the same members; no wait and no request is
// made while it is held. The second control word changes through the
// amplifier enable block, so that each write of it carries its own word.

#include <mutex>

#include "server/blocks/AmplifierEnableData.h"
#include "server/link/TicketStatus.h"
#include "server/session/DriveModeTables.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"

namespace {

// Blocks, as whole requests.
constexpr uint32_t kConfigurationBlock = 0x402F0000;
// A selection is written to this block, while the mode the drive really runs comes back in the
// status block below. A write here therefore does not change what GetActiveDriveMode answers until
// the status is read again.
constexpr uint32_t kSelectionRequestBlock = 0x40700000;
constexpr uint32_t kActiveModeStatusBlock = 0x40710000;
constexpr uint32_t kModeOfOperationId = 0x470006;

// The control-loop configuration codes.
constexpr uint32_t kCurrentLoopSource = 0x2F0000;                      // C_L_S
constexpr uint32_t kMotorTempFeedback = 0x2F0001;                      // M_T_F
constexpr uint32_t kVelocityLoopSource = 0x2F0002;                     // V_L_S
constexpr uint32_t kPositionLoopSource = 0x2F0005;                     // P_L_S
constexpr uint32_t kCurrentLimitSource = 0x2F000E;                     // C_LMT_S
constexpr uint32_t kInputSwitches = 0x2F0011;                          // P_H_A
constexpr uint32_t kDeadBandSource = 0x2F0012;                         // D_B
constexpr uint32_t kOlderCommandSource = 0x2F001B;                     // C_S_C
// Availability is tested over all of these codes, but the value is read and written through the
// first one only.
constexpr uint32_t kProfilerCodes[] = {0x2F001F, 0x2F0023, 0x2F0041};  // P_S_C, P_S_C_E: one member
constexpr uint32_t kOlderLoopWord = 0x2F0027;                          // D_C_M
constexpr uint32_t kOlderTorqueOffset = 0x2F0045;                      // D_C_T_C_O_S
constexpr uint32_t kOlderVelocityOffset = 0x2F0046;                    // D_C_V_O_S
constexpr uint32_t kConfigurationWord0 = 0x2F0047;                     // D_C_M_C0

// The members of each stored configuration: configuration 0, configuration 1.
struct ConfigurationIds {
    uint32_t word, velocityFeedback, positionFeedback, commandSource;
    // The order must match the filter lists in GetDriveModeConfiguration and
    // SetDriveModeConfiguration, which pair entries by index.
    uint32_t filters[6];  // velocity and position feedback, command source, current, velocity, position loop input
    uint32_t summationOffset, torqueOffset, velocityOffset, positionOffset;
};
// Indexed directly with the configuration's value, so callers must first check that it is
// Configuration0 or Configuration1.
constexpr ConfigurationIds kConfigurations[2] = {
    {0x2F0047,
     0x2F0049,
     0x2F004B,
     0x2F004D,
     {0x2F004F, 0x2F0051, 0x2F0053, 0x2F0055, 0x2F0057, 0x2F0059},
     0x2F005B,
     0x2F005D,
     0x2F005F,
     0x2F0061},
    {0x2F0048,
     0x2F004A,
     0x2F004C,
     0x2F004E,
     {0x2F0050, 0x2F0052, 0x2F0054, 0x2F0056, 0x2F0058, 0x2F005A},
     0x2F005C,
     0x2F005E,
     0x2F0060,
     0x2F0062},
};

// DRIVE_CONTROL_LOOP_MODES bits.
constexpr uint32_t kVelocityBit = 1;
// A mode value is the sum of these bits: 13 is profile 8, position 4 and velocity 1, and 14 is the
// same profile with position 4 over torque 2.
constexpr uint32_t kTorqueBit = 2;
constexpr uint32_t kPositionBit = 4;
constexpr uint32_t kProfileBit = 8;
constexpr uint32_t kPvtBit = 16;
constexpr uint32_t kSCurveBit = 32;
constexpr uint32_t kDeadBandBit = 64;
constexpr uint32_t kCammingBit = 128;
constexpr uint32_t kGearingBit = 256;
constexpr uint32_t kSummationBit = 512;
constexpr uint32_t kCyclicSyncBit = 1024;

// COMMAND_SOURCE_INPUT values.
constexpr uint32_t kPwmInput = 16;
constexpr uint32_t kPwmAndDirection = 17;
constexpr uint32_t kPvtInput = 19;
constexpr uint32_t kInternalCommandedInput = 28;
constexpr uint32_t kWaveformGenerator = 1;
constexpr uint32_t kVelocityLoopOutput = 3;
constexpr uint32_t kCommandProfilerOutput = 5;
constexpr uint32_t kPositionLoopOutput = 6;
constexpr uint32_t kSCurveProfilerOutput = 32;
constexpr uint32_t kSuppliedIqOffset = 36;

// P_H_A: PWM input and PWM direction.
constexpr uint32_t kPwmInputBits = 0x30;

// Modes of operation "none" (written as an unsigned byte).
constexpr uint32_t kNoModeOfOperation = 255;
// The drive's own mode that runs configuration 0, and the one of
// configuration 1.
constexpr int8_t kRunConfiguration0 = -98;
// Unsigned because it is compared with the cached byte, whereas the code for configuration 0 is
// signed because it is assigned to a signed mode code and becomes 158 in the cache.
constexpr uint8_t kRunConfiguration1 = 238;

// Takes no lock itself; each caller holds the store's lock, so several members can be read as one
// consistent set.
uint32_t Value(CParameterData& block, uint32_t id)
{
    uint32_t value = 0;
    block.GetRawValue(id, value);
    return value;
}

// Changes the cached member only, also under the caller's lock. These codes are selectors and bit
// words, so no unit scaling is applied.
void Set(CParameterData& block, uint32_t id, uint32_t value)
{
    block.SetRawValue(id, value, UnitScalingTable{});
}

uint32_t PackConfigurationWord(const Stored_Drive_Mode& mode)
{
    // Bits 1 to 3 hold the loops, 4 to 7 the profiler, 8 to 12 the modifier and 13 to 15 the
    // mapped sets; bit 0 stays 0. Loops 4 with profiler 2 and gain set 1 gives 0x08 | 0x20 |
    // 0x2000 = 0x2028.
    return (static_cast<uint32_t>(mode.ActiveModeSelect) & 0x7) << 1 |
           (static_cast<uint32_t>(mode.CommandProfilerSelection) & 0xF) << 4 |
           (static_cast<uint32_t>(mode.SourceModifierSelection) & 0x1F) << 8 | (mode.MapGainSet1 != 0 ? 1u : 0u) << 13 |
           (mode.MapProfilerParameterSet1 != 0 ? 1u : 0u) << 14 |
           (mode.MapSourceModifierParameterSet1 != 0 ? 1u : 0u) << 15;
}

// The reverse of the packing above; bit 0 is ignored.
Stored_Drive_Mode UnpackConfigurationWord(uint32_t word)
{
    Stored_Drive_Mode mode{};
    mode.ActiveModeSelect = static_cast<ControlLoopConfigurations>((word >> 1) & 0x7);
    mode.CommandProfilerSelection = static_cast<CommandProfilerSelect>((word >> 4) & 0xF);
    mode.SourceModifierSelection = static_cast<SourceModifierSelect>((word >> 8) & 0x1F);
    mode.MapGainSet1 = static_cast<int32_t>((word >> 13) & 1);
    mode.MapProfilerParameterSet1 = static_cast<int32_t>((word >> 14) & 1);
    mode.MapSourceModifierParameterSet1 = static_cast<int32_t>((word >> 15) & 1);
    return mode;
}

uint32_t PackFilters(const EnableBiquadStage& stage)
{
    // Stage 1 goes to bit 0 and stage 6 to bit 5; any state other than disabled sets its bit.
    // Stages 1 and 3 give 0x05.
    const BiquadStates bits[6] = {stage.Biquad1, stage.Biquad2, stage.Biquad3,
                                  stage.Biquad4, stage.Biquad5, stage.Biquad6};
    uint32_t word = 0;
    for (uint32_t n = 0; n < 6; ++n)
        if (bits[n] != DisableBiquad)
            word |= 1u << n;
    return word;
}

EnableBiquadStage UnpackFilters(uint32_t word)
{
    auto bit = [&](uint32_t n) { return static_cast<BiquadStates>((word >> n) & 1); };
    return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5)};
}

// Loops, profiler and modifier sit in the same bits as in the stored configuration word, which
// lets GetActiveDriveMode unpack either one. Here bit 0 names the configuration and bits 13 and 14
// the loop offset source. Configuration 1 with loops 4 and profiler 2 gives 0x29.
uint32_t PackActiveModeWord(const ActiveDriveMode& mode)
{
    return (static_cast<uint32_t>(mode.LoopConfiguration) & 0x1) |
           (static_cast<uint32_t>(mode.ControlLoopConfiguration) & 0x7) << 1 |
           (static_cast<uint32_t>(mode.CommandProfilerSelection) & 0xF) << 4 |
           (static_cast<uint32_t>(mode.SourceModifierSelection) & 0x1F) << 8 |
           (static_cast<uint32_t>(mode.LoopOffsetSourceSelection) & 0x3) << 13;
}

// Fills only the five selections carried by the word; the command source, the status and the
// parameter sets are left for the caller.
void UnpackActiveModeWord(uint32_t word, ActiveDriveMode* mode)
{
    mode->LoopConfiguration = static_cast<LoopConfigurations>(word & 0x1);
    mode->ControlLoopConfiguration = static_cast<ControlLoopConfigurations>((word >> 1) & 0x7);
    mode->CommandProfilerSelection = static_cast<CommandProfilerSelect>((word >> 4) & 0xF);
    mode->SourceModifierSelection = static_cast<SourceModifierSelect>((word >> 8) & 0x1F);
    mode->LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>((word >> 13) & 0x3);
}

// The newest generation's changes of configuration 0 for a mode value.
void ApplyModeToConfiguration(uint32_t mode, DriveModeConfiguration* configuration)
{
    // A reference into the caller's record: whatever the mode value does not decide, such as
    // feedback sources and filters, keeps its stored value.
    Stored_Drive_Mode& stored = configuration->StoredDriveMode;
    const bool position = (mode & kPositionBit) != 0;
    const bool velocity = (mode & kVelocityBit) != 0;
    // The torque bit is not looked at: with neither position nor velocity the loops are torque
    // only, and position without velocity is position around torque.
    stored.ActiveModeSelect = position && velocity ? PositionAroundVelocityAroundTorque
                              : position           ? PositionAroundTorque
                              : velocity           ? VelocityAroundTorque
                                                   : TorqueOnly;
    // At most one profiler is chosen. If several bits are set, the profile bit wins over the
    // S-curve bit and that one over camming.
    stored.CommandProfilerSelection = (mode & kProfileBit) != 0   ? CommandProfilerSelectFirstDiffRateLimiter
                                      : (mode & kSCurveBit) != 0  ? CommandProfilerSelectAccelDecel
                                      : (mode & kCammingBit) != 0 ? CommandProfilerSelectCamming
                                                                  : CommandProfilerSelectNone;
    const bool deadBand = (mode & kDeadBandBit) != 0;
    const bool gearing = (mode & kGearingBit) != 0;
    const bool summation = (mode & kSummationBit) != 0;
    // The widest combination is tested first, since the narrower tests below would also match it.
    // Dead band with summation, for one, is true for all three bits together.
    if (deadBand && gearing && summation)
        stored.SourceModifierSelection = SourceModifierDeadbandIntoGearingIntoSummationNode;
    else if (deadBand && summation)
        stored.SourceModifierSelection = SourceModifierDeadbandIntoSummationNode;
    else if (deadBand && gearing)
        stored.SourceModifierSelection = SourceModifierDeadIntoGearing;
    else if (deadBand)
        stored.SourceModifierSelection = SourceModifierDeadBand;
    else if (gearing && summation)
        stored.SourceModifierSelection = SourceModifierGearingIntoSummationNode;
    else if (summation)
        stored.SourceModifierSelection = SourceModifierSummationNodeOnly;
    else if (gearing)
        stored.SourceModifierSelection = SourceModifierGearing;
    // Set for PVT, otherwise left as stored. The torque offset source below is handled the same
    // way for cyclic synchronous modes.
    if ((mode & kPvtBit) != 0)
        configuration->CommandSource = static_cast<COMMAND_SOURCE_INPUT>(kPvtInput);
    if ((mode & kCyclicSyncBit) != 0)
        configuration->TorqueCurrentLoopOffsetSource = static_cast<COMMAND_SOURCE_INPUT>(kSuppliedIqOffset);
}

// The mode value the oldest generation's three loop sources describe.
uint32_t ModeOfSourceWords(uint32_t current, uint32_t velocity, uint32_t position, bool deadBand)
{
    // Dead band adds 64 to most of the values below, so a plain 13 becomes 77.
    const uint32_t d = deadBand ? kDeadBandBit : 0;
    // The current loop is fed by the velocity loop, so velocity bit 1 is in each result; the
    // velocity and position sources then tell what lies outside it.
    if (current == kVelocityLoopOutput) {
        if (velocity == kPositionLoopOutput) {
            // 21 is PVT 16, position 4 and velocity 1.
            if (position == kPvtInput)
                return 21;
            if (position == kCommandProfilerOutput)
                return d + 13;
            // 37 is S-curve 32, position 4 and velocity 1; with no known profiler in front, 5
            // remains.
            if (position == kSCurveProfilerOutput)
                return d + 37;
            return d + 5;
        }
        return velocity == kCommandProfilerOutput ? d + 9 : d + 1;
    }
    // The position loop feeds the current loop directly, so the velocity source is not looked at:
    // 14 is profile 8, position 4 and torque 2.
    if (current == kPositionLoopOutput) {
        if (position == kCommandProfilerOutput)
            return d + 14;
        if (position == kSCurveProfilerOutput)
            return d + 38;
        return 68;
    }
    // Without an outer loop the mode is torque: 10 with the profiler in front, 2 for any other
    // source.
    if (current == kCommandProfilerOutput)
        return d + 10;
    return d + 2;
}

}  // namespace

// Both links carry the modes of operation. Where the two must differ, as in
// SetDriveControlLoopMode, the interface type is tested again.
bool CDriveSession::UsesCanOpenModes()
{
    const int32_t type = manager_->GetInterfaceType();
    return type == CAN_KVASER || type == POWER_LINK;
}

bool CDriveSession::LookupCanOpenModeOfOperation(uint32_t activeModeWord, uint32_t commandSourceControl, int8_t* code)
{
    return CDriveModeTables::LookupCanOpenModeOfOperation(activeModeWord, commandSourceControl, code);
}

bool CDriveSession::LookupActiveModeWord(uint8_t code, uint32_t* activeModeWord)
{
    return CDriveModeTables::LookupActiveModeWord(code, activeModeWord);
}

// The generation of the configuration block is told by which codes are available, newest first,
// and decides how the mode value is turned into members. The cache is changed first and then
// written without waiting, so the result tells whether the mode value was accepted, not whether
// the drive took it.
int32_t CDriveSession::SetDriveControlLoopMode(uint32_t mode)
{
    const int32_t type = manager_->GetInterfaceType();
    const bool newest = IsAvailable(kConfigurationWord0);
    bool middle = false;
    for (const uint32_t id : kProfilerCodes)
        middle = middle || IsAvailable(id);
    const bool deadBandSource = IsAvailable(kDeadBandSource);

    int32_t result = PARAMETER_OK;
    // 0 means that no mode of operation stands for the mode value. The newest generation leaves it
    // at 0, so on CAN its configuration block is written.
    int8_t modeOfOperation = 0;
    if (newest) {
        DriveModeConfiguration configuration{};
        // Starts from the cached configuration 0, so that members the mode value does not cover
        // are carried over.
        GetDriveModeConfiguration(UseCurrentValues, Configuration0, &configuration);
        ApplyModeToConfiguration(mode, &configuration);
        // This option only updates the cache and answers 0, so the answer is not used; the block
        // is sent further down.
        SetDriveModeConfiguration(Configuration0, configuration, UseCurrentValues);
    } else if (middle) {
        const std::optional<CDriveModeTables::MiddleRow> row = CDriveModeTables::FindMiddleRow(mode);
        CDriveConfigurationData& block = store_->driveConfigurationData;
        std::lock_guard guard(store_->StoreLock());
        if (row) {
            // The present word is passed along with the row's loops, so the new word is built from
            // both.
            Set(block, kOlderLoopWord, CDriveModeTables::LoopWord(Value(block, kOlderLoopWord), row->loops));
            modeOfOperation = row->modeOfOperation;
        } else {
            result = INVALID_PARAMETER;
        }
        // A mode value without a row sets these four members to 0 and leaves the loop word as it
        // is.
        Set(block, kProfilerCodes[0], row ? row->code : 0);
        Set(block, kOlderCommandSource, row ? row->commandSource : 0);
        Set(block, kOlderTorqueOffset, row ? row->torqueOffset : 0);
        Set(block, kOlderVelocityOffset, row ? row->velocityOffset : 0);
    } else if ((mode & kDeadBandBit) != 0 && !deadBandSource) {
        // Dead band needs a source code of its own in the oldest generation; without that code the
        // mode cannot be set, and the sources keep their values.
        result = INVALID_PARAMETER;
    } else if (const std::optional<CDriveModeTables::OldestRow> row = CDriveModeTables::FindOldestRow(mode)) {
        CDriveConfigurationData& block = store_->driveConfigurationData;
        std::lock_guard guard(store_->StoreLock());
        // A row lists six sources, and an entry marked as kept leaves the cached one in place, so
        // a mode changes only the sources it needs.
        for (std::size_t n = 0; n < 6; ++n)
            if (row->sources[n] != CDriveModeTables::kKeep)
                Set(block, CDriveModeTables::kOldestSourceIds[n], static_cast<uint32_t>(row->sources[n]));
        modeOfOperation = row->modeOfOperation;
    } else {
        result = INVALID_PARAMETER;
    }

    if (type == CAN_KVASER) {
        {
            std::lock_guard guard(store_->StoreLock());
            // Stored as an unsigned byte, so a negative mode does not spread into the upper bits
            // of the member; 0 is replaced by 255.
            store_->canOpenParameters.modeOfOperation =
                modeOfOperation != 0 ? static_cast<uint8_t>(modeOfOperation) : kNoModeOfOperation;
        }
        QueueWrite(kModeOfOperationId);
        // A mode of operation selects the loops by itself, so the block follows only when there is
        // none. Links other than CAN, Powerlink included, get the block every time.
        if (modeOfOperation == 0)
            QueueWrite(kConfigurationBlock);
    } else {
        QueueWrite(kConfigurationBlock);
    }
    return result;
}

int32_t CDriveSession::GetDriveModeConfiguration(DriveUpdateOptions option, LoopConfigurations configuration,
                                                 DriveModeConfiguration* out)
{
    // Only this option waits and can fail. On failure the method returns before the caller's
    // record is touched.
    if (option == ReadValuesFromTheDrive) {
        uint32_t ticket = 0;
        int32_t status = 0;
        if (!QueueVerifiedRead(kConfigurationBlock, &ticket) || !WaitForTicket(ticket, &status) ||
            status != ticket_status::kSuccess)
            return 0;
    } else if (option == UseCurrentValuesAndRefresh) {
        // The reply arrives in the background, so the record answered now may still hold the
        // earlier values.
        manager_->QueueRead(kConfigurationBlock);
    }

    DriveModeConfiguration record{};
    {
        CDriveConfigurationData& block = store_->driveConfigurationData;
        std::lock_guard guard(store_->StoreLock());
        // These two sources belong to neither configuration in particular and are answered for
        // both.
        record.MotorOverTemperatureSource = static_cast<COMMAND_SOURCE_INPUT>(Value(block, kMotorTempFeedback));
        record.DQCurrentLimitScalingSource = static_cast<COMMAND_SOURCE_INPUT>(Value(block, kCurrentLimitSource));
        // Guards the index into the table. For any other value the record holds just the two
        // common sources, with the rest zero, and the answer is still 1.
        if (configuration == Configuration0 || configuration == Configuration1) {
            const ConfigurationIds& ids = kConfigurations[configuration];
            auto source = [&](uint32_t id) { return static_cast<COMMAND_SOURCE_INPUT>(Value(block, id)); };
            record.StoredDriveMode = UnpackConfigurationWord(Value(block, ids.word));
            record.VelocityFeedbackSource = source(ids.velocityFeedback);
            record.PositionFeedbackSource = source(ids.positionFeedback);
            record.CommandSource = source(ids.commandSource);
            // Paired by index with the filter codes, velocity feedback first and position loop
            // input last.
            EnableBiquadStage* filters[6] = {&record.VelocityFeedbackFilterSelect, &record.PositionFeedbackFilterSelect,
                                             &record.CommandSourceFilterSelect,    &record.CurentLoopInputFilter,
                                             &record.VelocityLoopInputFilter,      &record.PositionLoopInputFilter};
            for (std::size_t n = 0; n < 6; ++n)
                *filters[n] = UnpackFilters(Value(block, ids.filters[n]));
            record.SummationNodeOffsetSource = source(ids.summationOffset);
            record.TorqueCurrentLoopOffsetSource = source(ids.torqueOffset);
            record.VelocityLoopOffsetSource = source(ids.velocityOffset);
            record.PositionLoopOffsetSource = source(ids.positionOffset);
        }
    }
    *out = record;
    return 1;
}

int32_t CDriveSession::SetDriveModeConfiguration(LoopConfigurations configuration, const DriveModeConfiguration& in,
                                                 DriveUpdateOptions option)
{
    {
        CDriveConfigurationData& block = store_->driveConfigurationData;
        std::lock_guard guard(store_->StoreLock());
        // Stored whichever configuration is named, so setting configuration 1 also replaces these
        // for configuration 0.
        Set(block, kMotorTempFeedback, static_cast<uint32_t>(in.MotorOverTemperatureSource));
        Set(block, kCurrentLimitSource, static_cast<uint32_t>(in.DQCurrentLimitScalingSource));
        if (configuration == Configuration0 || configuration == Configuration1) {
            const ConfigurationIds& ids = kConfigurations[configuration];
            auto source = [&](uint32_t id, COMMAND_SOURCE_INPUT value) {
                Set(block, id, static_cast<uint32_t>(value));
            };
            Set(block, ids.word, PackConfigurationWord(in.StoredDriveMode));
            source(ids.velocityFeedback, in.VelocityFeedbackSource);
            source(ids.positionFeedback, in.PositionFeedbackSource);
            source(ids.commandSource, in.CommandSource);
            // Same order as in the getter; a change in one list needs the same change in the other
            // and in the table.
            const EnableBiquadStage* filters[6] = {&in.VelocityFeedbackFilterSelect, &in.PositionFeedbackFilterSelect,
                                                   &in.CommandSourceFilterSelect,    &in.CurentLoopInputFilter,
                                                   &in.VelocityLoopInputFilter,      &in.PositionLoopInputFilter};
            for (std::size_t n = 0; n < 6; ++n)
                Set(block, ids.filters[n], PackFilters(*filters[n]));
            source(ids.summationOffset, in.SummationNodeOffsetSource);
            source(ids.torqueOffset, in.TorqueCurrentLoopOffsetSource);
            source(ids.velocityOffset, in.VelocityLoopOffsetSource);
            source(ids.positionOffset, in.PositionLoopOffsetSource);

            // The PWM inputs follow the command source.
            uint32_t switches = Value(block, kInputSwitches) & ~kPwmInputBits;
            // Both PWM bits were cleared above, and the other switches in the word are kept. From
            // 0x35, source 16 gives 0x15, source 17 gives 0x35 and any other source 0x05.
            if (static_cast<uint32_t>(in.CommandSource) == kPwmInput)
                switches |= 0x10;
            else if (static_cast<uint32_t>(in.CommandSource) == kPwmAndDirection)
                switches |= kPwmInputBits;
            Set(block, kInputSwitches, switches);
        }
    }

    // The lock is released before anything is sent. A failed or refused write does not take back
    // the cached values.
    if (option == WriteValuesToTheDrive) {
        if (!manager_->IsConnected())
            return 0;
        uint32_t ticket = 0;
        int32_t status = 0;
        return QueueVerifiedWrite(kConfigurationBlock, &ticket) && WaitForTicket(ticket, &status) &&
                       status == ticket_status::kSuccess
                   ? 1
                   : 0;
    }
    if (option == WriteValuesToTheDriveDoNotVerify)
        return QueueWrite(kConfigurationBlock) ? 1 : 0;
    // An option that sends nothing answers 0 although the cache has changed. Callers must not take
    // that for a failure: SetActiveDriveMode looks at the option as well.
    return 0;
}

// Gathers the record from two places: the selections from the active mode word or the mode of
// operation, and the command source, status and parameter sets from the status block. The caller's
// record is written only at the end, so a failed read leaves it as it was.
int32_t CDriveSession::GetActiveDriveMode(ActiveDriveMode* mode, DriveUpdateOptions option)
{
    // Option 1 reads first and answers 0 when the read fails; option 3
    // refreshes in the background.
    auto refresh = [&](uint32_t code) {
        if (option == ReadValuesFromTheDrive)
            return ReadConfirmed(code);
        if (option == UseCurrentValuesAndRefresh)
            manager_->QueueRead(code);
        return true;
    };
    // Needed on every link, since the command source and the parameter sets come from this block
    // even when the mode is told by the mode of operation.
    if (!refresh(kActiveModeStatusBlock))
        return 0;

    uint32_t word = 0;
    if (UsesCanOpenModes()) {
        if (!refresh(kModeOfOperationId))
            return 0;
        // Copied out under the lock and looked up after it, because the fallback may have to read
        // from the drive.
        uint8_t code = 0;
        {
            std::lock_guard guard(store_->StoreLock());
            code = static_cast<uint8_t>(store_->canOpenParameters.modeOfOperation & 0xFF);
        }
        if (!LookupActiveModeWord(code, &word)) {
            // A mode the table does not know runs one of the stored
            // configurations: the drive's configuration word tells it.
            if (!ReadConfirmed(kConfigurationBlock))
                return 0;
            std::lock_guard guard(store_->StoreLock());
            // Code 238 takes the word of configuration 1, any other unknown code that of
            // configuration 0. Loops, profiler and modifier have the same bit places in both kinds
            // of word.
            word = Value(store_->driveConfigurationData, kConfigurations[code == kRunConfiguration1 ? 1 : 0].word);
        }
    } else {
        std::lock_guard guard(store_->StoreLock());
        word = store_->activeModeStatus.activeModeWord;
    }

    uint32_t source = 0;
    uint32_t status = 0;
    uint32_t sets = 0;
    {
        std::lock_guard guard(store_->StoreLock());
        source = store_->activeModeStatus.commandSourceWord;
        status = store_->activeModeStatus.activeModeStatusWord;
        // The word holds the sets inverted, with a clear bit meaning set 1, so it is turned round
        // here. A word of 0x04 gives gain set 1, profiler set 0 and modifier set 1.
        sets = ~store_->activeModeStatus.parameterSetWord;
    }
    UnpackActiveModeWord(word, mode);
    mode->CommandSourceControl = static_cast<CommandSourceControls>(source);
    mode->ActiveModeStatus = static_cast<ActiveModeStatuses>(status);
    mode->GainSet = static_cast<ActiveConfigurationStatuses>(sets & 0x1);
    mode->ProfilerParameterSet = static_cast<ActiveConfigurationStatuses>((sets >> 2) & 0x1);
    mode->SourceModifierParameterSet = static_cast<ActiveConfigurationStatuses>((sets >> 4) & 0x1);
    return 1;
}

// Without mode objects the selection goes to the request block and the gain set to the second
// control word. With them it becomes a mode of operation or, where none fits, a rewritten
// configuration 0 together with the mode that runs it.
int32_t CDriveSession::SetActiveDriveMode(const ActiveDriveMode& mode, DriveUpdateOptions option)
{
    const uint32_t word = PackActiveModeWord(mode);
    const auto commandSourceControl = static_cast<uint32_t>(mode.CommandSourceControl);

    if (!UsesCanOpenModes()) {
        {
            // Both request words change under one lock, so a write cannot pack the word of one
            // selection with the source of another.
            std::lock_guard guard(store_->StoreLock());
            store_->activeModeSelectionRequest.requestWord1 = word;
            store_->activeModeSelectionRequest.requestWord2 = commandSourceControl;
        }
        {
            // The gain set leaves with its own write of the second control
            // word; its ticket is not awaited.
            std::lock_guard guard(VerifiedWriteLock());
            store_->amplifierEnableData.QueueSecondControlWordBits(0x1, mode.GainSet != 0 ? 0x1 : 0x0, true);
        }
        if (option == WriteValuesToTheDrive) {
            // Without a connection the selection stays in the cache and the answer is 1.
            if (!manager_->IsConnected())
                return 1;
            // The second write is tried only after the first was confirmed; 0 does not tell which
            // of them failed.
            if (!WriteConfirmed(kSelectionRequestBlock) || !WriteConfirmed(CAmplifierEnableData::kSecondControlWordId))
                return 0;
        } else if (option == WriteValuesToTheDriveDoNotVerify) {
            QueueWrite(kSelectionRequestBlock);
            QueueWrite(CAmplifierEnableData::kSecondControlWordId);
        }
        return 1;
    }

    int8_t code = 0;
    // The command source is part of the look-up, so the same loops can lead to another mode, or to
    // none, with another source.
    if (!LookupCanOpenModeOfOperation(word, commandSourceControl, &code)) {
        // No mode of its own: the drive runs the selection as configuration
        // 0, built from the configuration the record names.
        DriveModeConfiguration configuration{};
        // Read from the drive whatever the option, because the whole configuration is written back
        // and old cached members would go with it.
        if (GetDriveModeConfiguration(ReadValuesFromTheDrive, mode.LoopConfiguration, &configuration) != 1)
            return 0;
        // Only these three selections come from the record; sources, filters and offsets are those
        // of the named configuration. Configuration 0 is overwritten even when the record names
        // configuration 1.
        configuration.StoredDriveMode.ActiveModeSelect = mode.ControlLoopConfiguration;
        configuration.StoredDriveMode.CommandProfilerSelection = mode.CommandProfilerSelection;
        configuration.StoredDriveMode.SourceModifierSelection = mode.SourceModifierSelection;
        // A configuration the drive refused is not run: the mode stays.
        const bool writes = option == WriteValuesToTheDrive || option == WriteValuesToTheDriveDoNotVerify;
        if (SetDriveModeConfiguration(Configuration0, configuration, option) != 1 && writes)
            return 0;
        // The configuration comes first and the mode second, so the drive does not start on
        // configuration 0 before its new contents have been sent.
        code = kRunConfiguration0;
    }
    {
        std::lock_guard guard(store_->StoreLock());
        // Through an unsigned byte, so -98 is cached as 158 and matches what the getter compares.
        store_->canOpenParameters.modeOfOperation = static_cast<uint8_t>(code);
    }
    if (option == WriteValuesToTheDrive)
        return WriteConfirmed(kModeOfOperationId) ? 1 : 0;
    if (option == WriteValuesToTheDriveDoNotVerify)
        QueueWrite(kModeOfOperationId);
    return 1;
}

// Turns the cached configuration back into a mode value, the counterpart of
// SetDriveControlLoopMode, with the same split by available codes. It does not wait for the drive;
// in the newest generation it queues a refresh, so a change shows up in a later call.
int32_t CDriveSession::GetDriveModeState()
{
    if (IsAvailable(kConfigurationWord0)) {
        ActiveDriveMode active{};
        // The answer is not needed: the record starts at zero, and zero selections fall back to
        // the stored configuration below.
        GetActiveDriveMode(&active, UseCurrentValuesAndRefresh);
        DriveModeConfiguration configuration{};
        GetDriveModeConfiguration(UseCurrentValues,
                                  active.LoopConfiguration == Configuration1 ? Configuration1 : Configuration0,
                                  &configuration);
        const Stored_Drive_Mode& stored = configuration.StoredDriveMode;
        // A selection of 0 in the active mode means that the configuration decides, so its stored
        // value is used; the profiler and the modifier follow the same rule.
        const uint32_t loops =
            active.ControlLoopConfiguration != 0 ? active.ControlLoopConfiguration : stored.ActiveModeSelect;
        const uint32_t profiler =
            active.CommandProfilerSelection != 0 ? active.CommandProfilerSelection : stored.CommandProfilerSelection;
        const uint32_t modifier =
            active.SourceModifierSelection != 0 ? active.SourceModifierSelection : stored.SourceModifierSelection;
        uint32_t source = 0;
        // Brings the kind of command source to the numbers used for the stored source, so that PVT
        // can be tested once below. A kind not listed leaves 0, which is not PVT.
        switch (active.CommandSourceControl) {
        case UseCommandSourceInConfiguration:
            source = static_cast<uint32_t>(configuration.CommandSource);
            break;
        case UseDrivesWaveformGenerator:
            source = kWaveformGenerator;
            break;
        case UseCommunicationChannelSuppliedCommand:
            source = kInternalCommandedInput;
            break;
        case UseInterpolatedCommandGenerator:
            source = kPvtInput;
            break;
        default:
            break;
        }
        // Loops 4 are position and velocity, 4 + 1 = 5; loops 3 are position, loops 2 velocity,
        // and anything else torque. With profiler 2 and modifier 2 the result is 5 + 8 + 64 = 77.
        uint32_t state = loops == 4 ? 5 : loops == 3 ? 4 : loops == 2 ? 1 : 2;
        state += profiler == 2 ? kProfileBit : profiler == 4 ? kSCurveBit : profiler == 5 ? kCammingBit : 0;
        // The modifier names a combination, so one value can add several bits: 8 stands for all
        // three and adds 64 + 512 + 256 = 832.
        if (modifier == 2 || modifier == 4 || modifier == 6 || modifier == 8)
            state += kDeadBandBit;
        if (modifier == 5 || modifier == 6 || modifier == 7 || modifier == 8)
            state += kSummationBit;
        if (modifier == 3 || modifier == 4 || modifier == 7 || modifier == 8)
            state += kGearingBit;
        if (source == kPvtInput)
            state += kPvtBit;
        // Taken from the stored configuration, as the active mode record does not carry this
        // source.
        if (static_cast<uint32_t>(configuration.TorqueCurrentLoopOffsetSource) == kSuppliedIqOffset)
            state += kCyclicSyncBit;
        return static_cast<int32_t>(state);
    }

    CDriveConfigurationData& block = store_->driveConfigurationData;
    // Asked before the lock is taken. The middle generation is recognised here by its command
    // source code.
    if (IsAvailable(kOlderCommandSource)) {
        std::lock_guard guard(store_->StoreLock());
        // Only bits 6 to 11 tell the loops; a pattern not listed counts as torque.
        const uint32_t loops = Value(block, kOlderLoopWord) & 0xFC0;
        uint32_t state = loops == 0xC0 ? 5 : loops == 0x80 ? 4 : loops == 0x40 ? 1 : 2;
        // Bit 0 is dead band, bits 1 and 2 the profiler and bit 3 gearing. With loops for 5, a
        // code of 0x0B gives 5 + 8 + 64 + 256 = 333.
        const uint32_t code = Value(block, kProfilerCodes[0]) & 0x1F;
        const uint32_t profiler = (code >> 1) & 0x3;
        state += profiler == 1 ? kProfileBit : profiler == 2 ? kSCurveBit : profiler == 3 ? kCammingBit : 0;
        if ((code & 0x1) != 0)
            state += kDeadBandBit;
        if ((code & 0x8) != 0)
            state += kGearingBit;
        if (Value(block, kOlderCommandSource) == kPvtInput)
            state += kPvtBit;
        if (Value(block, kOlderTorqueOffset) == kSuppliedIqOffset)
            state += kCyclicSyncBit;
        return static_cast<int32_t>(state);
    }

    // Held to the end, so the mode and all the loop sources are read as one consistent set.
    std::lock_guard guard(store_->StoreLock());
    if (manager_->GetInterfaceType() == CAN_KVASER) {
        // The CiA 402 modes this generation knows; any other mode (and none)
        // is told by the loop sources, as on the other links.
        switch (store_->canOpenParameters.modeOfOperation & 0xFF) {
        case 1:
            // Profile 8, position 4 and velocity 1; the next two are profile velocity, 8 + 1, and
            // profile torque, 8 + 2.
            return 13;
        case 3:
            return 9;
        case 4:
            return 10;
        case 7:
            return 21;
        case 8:
            // The cyclic synchronous modes add 1024 to the loops they run: 5 for position, 1 for
            // velocity and 2 for torque.
            return 1029;
        case 9:
            return 1025;
        case 10:
            return 1026;
        default:
            break;
        }
    }
    // Any dead band source other than 0 counts as dead band.
    return static_cast<int32_t>(ModeOfSourceWords(Value(block, kCurrentLoopSource), Value(block, kVelocityLoopSource),
                                                  Value(block, kPositionLoopSource),
                                                  Value(block, kDeadBandSource) != 0));
}
