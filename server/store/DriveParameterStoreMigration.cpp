// Project value migration and the derived values of the store: values of
// an older firmware moved to where a newer one expects them, the
// corrections before a project write, and the packed commutation words.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

#include "server/params/TextUtilities.h"
#include "server/store/DriveParameterStore.h"

namespace {
namespace drive_parameter_store_migration {

// The leading decimal number of a text ("2.3" of "2.3B"); 0 when there is
// none.
double LeadingNumber(const std::string& text)
{
    double value = 0.0;
    // The fixed format reads no exponent, and parsing stops at the first character that cannot
    // continue the number, so a trailing letter does no harm. Text that does not start with a
    // number, or a number out of range, gives 0.0, which MigrateProjectData takes as "no dotted
    // version".
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
}

// The version number of a version text: the number after its last blank,
// cut before the last '.' when there are two or more ("X 2.3.1" gives
// 2.3, "X 5.21" 5.21).
double VersionNumber(const std::string& text)
{
    const std::size_t blank = text.rfind(' ');
    std::string tail = blank == std::string::npos ? text : text.substr(blank + 1);
    if (std::count(tail.begin(), tail.end(), '.') >= 2)
        tail.erase(tail.rfind('.'));
    return LeadingNumber(tail);
}

// The release number of a version text: the decimal number after its first
// blank (the second of a numeric text "0 20 1 0"); 0 when no number stands
// there, nothing when the text has no blank.
std::optional<uint32_t> ReleaseNumber(const std::string& text)
{
    std::size_t at = text.find(' ');
    // Nothing and 0 mean different things to the caller: nothing fails every release test, while 0
    // passes them as the oldest release.
    if (at == std::string::npos)
        return std::nullopt;
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos)
        return 0u;
    // The parse stops at the first non-digit, so "2304.0" gives 2304.
    uint32_t value = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // A number too large for the word must count as newer than every bound. Returning 0 here would
    // run all the old-release steps on it.
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<uint32_t>::max();
    return result.ec == std::errc() ? value : 0u;
}

// Reads a word of a block by id, without unit scaling. The value starts at 0, so an id for which
// the block fills in nothing reads as 0.
uint32_t Word(CParameterData& block, uint32_t id)
{
    uint32_t value = 0;
    block.PeekRawValue(id, value);
    return value;
}

// Writes a word by id as a raw value. The block gets a default-built scaling table, not the
// store's own, so callers must pass values already in the drive's raw form.
void SetWord(CParameterData& block, uint32_t id, uint32_t value)
{
    block.SetRawValue(id, value, UnitScalingTable{});
}

// The source word keeps its value, so after a copy both ids hold the same number. Both must belong
// to the same block.
void CopyWord(CParameterData& block, uint32_t target, uint32_t source)
{
    SetWord(block, target, Word(block, source));
}

// The selection codes of the drive configuration block.
namespace config {
// Bits 16 and up of an id are the block index, here 0x2F; the low half tells the words of that
// block apart.
constexpr uint32_t kCurrentLoopSource = 0x2F0000;
constexpr uint32_t kVelocityLoopSource = 0x2F0002;
constexpr uint32_t kVelocityLoopFeedback = 0x2F0003;
constexpr uint32_t kTrajectoryGeneratorSource = 0x2F0004;
constexpr uint32_t kPositionLoopSource = 0x2F0005;
constexpr uint32_t kPositionLoopFeedback = 0x2F0006;
constexpr uint32_t kDB = 0x2F0012;
constexpr uint32_t kVLFC = 0x2F0013;
constexpr uint32_t kPLFC = 0x2F0017;
constexpr uint32_t kCSC = 0x2F001B;
constexpr uint32_t kPSC = 0x2F001F;
constexpr uint32_t kDCM = 0x2F0027;
constexpr uint32_t kDCMC0 = 0x2F0047;
}  // namespace config

// The two factors of the control-mode word of step 5.21, from P_S_C.
uint32_t ModeFactorA(uint32_t x)
{
    // Codes up to 29 whose low three bits are 2 or 3 give 2. The other listed codes give 4. Of the
    // rest, those up to 31 give 1 and larger ones 3: 8 gives 1, 33 gives 3. The caller multiplies
    // the result by 16.
    switch (x) {
    case 2:
    case 3:
    case 10:
    case 11:
    case 18:
    case 19:
    case 26:
    case 27:
        return 2;
    case 4:
    case 5:
    case 12:
    case 20:
    case 21:
    case 28:
    case 29:
        return 4;
    default:
        return x <= 31 ? 1 : 3;
    }
}

uint32_t ModeFactorB(uint32_t x)
{
    // The caller multiplies this result by 256, so it lands above ModeFactorA's part of the word.
    // Codes not listed, 0 among them, give 1.
    switch (x) {
    case 1:
    case 3:
    case 5:
    case 33:
        return 2;
    case 8:
    case 10:
        return 3;
    case 9:
    case 11:
    case 13:
    case 41:
        return 4;
    case 16:
    case 18:
    case 48:
        return 5;
    case 17:
    case 19:
    case 21:
    case 49:
        return 6;
    case 24:
    case 26:
    case 28:
    case 56:
        return 7;
    case 25:
    case 27:
    case 29:
    case 57:
        return 8;
    default:
        return 1;
    }
}

// Marks a synchronization angle that was never set. A feedback counts as available only when both
// angles of its pair differ from this value.
constexpr uint32_t kUnsetAngle = 0xFFFF;

}  // namespace drive_parameter_store_migration
}  // namespace

int32_t CDriveParameterStore::MigrateProjectData(std::string projectText, std::string targetText)
{
    std::lock_guard guard(storeLock);
    // Both texts are private copies. Upper case makes the comparison of the two texts in step 2.3
    // ignore letter case.
    MakeUpper(projectText);
    MakeUpper(targetText);
    const bool dotted = projectText.find('.') != std::string::npos;
    double p = drive_parameter_store_migration::VersionNumber(projectText);
    const double t = drive_parameter_store_migration::VersionNumber(targetText);
    // Two kinds of project text are told apart here. "X 5.21" has a dotted version, so p = 5.21
    // decides. "0 20 1 0" has no dot, and "QVX300 2304.0 0" ends in 0, so both take the release
    // path, with r = 20 and r = 2304.
    const bool releasePath = !dotted || p == 0.0;
    // A project text without a blank names no release: no step that asks
    // for one runs.
    std::optional<uint32_t> r;
    if (releasePath) {
        r = drive_parameter_store_migration::ReleaseNumber(projectText);
        // On the release path the text's last number is no version: "0 20 1 5" would otherwise
        // leave p = 5.
        p = 0.0;
    }
    // A numeric target text such as "39 39 0 0" gives t = 0, so many steps accept the control
    // board's release number as a second sign of a new enough target.
    const uint32_t d = controlBoardFirmwareValues.releaseNumber;
    // True only when r holds a value, so code behind this test may dereference r. A release of 0
    // passes for every bound.
    const auto releaseBelow = [&](uint32_t bound) { return releasePath && r && *r < bound; };
    // Zero does not count as a named release, so a dotted text whose release reads 0 still takes
    // steps 2.8 and 3.0.
    const bool namesRelease = releasePath && r && *r > 0;

    CCurrentLoopControlData& loop = currentLoopControlData;
    CCommutationParameters& commutation = commutationParameters;
    CStoredSetupSoftwareData& setup = storedSetupSoftwareData;
    CDriveConfigurationData& configuration = driveConfigurationData;

    // 2.3: the commutation values moved into the current loop block.
    if (projectText != targetText && dotted && p > 0.0 && p < 2.3 && t >= 2.3) {
        loop.synchronizationMode = commutation.currentLoopSynchronizationMode;
        loop.encoderDirection = commutation.currentLoopEncoderDirection;
        loop.motorType = commutation.currentLoopMotorType;
        loop.auxiliaryCommutationMode = commutation.auxiliaryCommutationMode;
        loop.encoderCountsPerElectricalCycle = commutation.encoderCountsPerElectricalCycle;
        loop.nullTorqueHallSynchronizationAngle1 = commutation.nullTorqueHallSynchronizationAngle1;
        loop.nullTorqueHallSynchronizationAngle2 = commutation.nullTorqueHallSynchronizationAngle2;
        loop.nullTorqueIndexSynchronizationAngle1 = commutation.nullTorqueIndexSynchronizationAngle1;
        loop.nullTorqueIndexSynchronizationAngle2 = commutation.nullTorqueIndexSynchronizationAngle2;
        loop.nullTorqueAngleAtEncoderZero = commutation.nullTorqueAngleAtEncoderZero;
        // Unlike their neighbours, these two gains come from the current loop block's own older
        // fields, not from the commutation block.
        loop.fluxRefProportionalGain = loop.fluxGainA;
        loop.fluxRefIntegralGain = loop.fluxGainB;
        loop.maxSynchronizationPhaseAngleError = commutation.maxSynchronizationPhaseAngleError;
        loop.maxSynchronizationPhaseAngleAdjustment = commutation.maxSynchronizationPhaseAngleAdjustment;
        loop.electricalCycleAdjustCount = commutation.electricalCycleAdjustCount;
        loop.encoderCountsAdjustAmount = commutation.encoderCountsAdjustAmount;
        loop.validHallStateMask = commutation.validHallStateMask;
        std::copy(std::begin(commutation.hallAngles), std::end(commutation.hallAngles), std::begin(loop.hallAngles));
        // Bit 0 of the availability word stands for the Hall angle pair and bit 1 for the index
        // angle pair. The bits are added to what the word already holds.
        if (commutation.nullTorqueHallSynchronizationAngle1 != drive_parameter_store_migration::kUnsetAngle &&
            commutation.nullTorqueHallSynchronizationAngle2 != drive_parameter_store_migration::kUnsetAngle)
            setup.feedbackAvailability |= 1;
        if (commutation.nullTorqueIndexSynchronizationAngle1 != drive_parameter_store_migration::kUnsetAngle &&
            commutation.nullTorqueIndexSynchronizationAngle2 != drive_parameter_store_migration::kUnsetAngle)
            setup.feedbackAvailability |= 2;
    }

    // 2.8: the analog output sources split into halves. A project text that
    // names a release by its number ("QVX300 2304.0 0") comes from firmware
    // that has them split already.
    if (dotted && !namesRelease && p < 2.8 && t >= 2.8) {
        CAnalogOutputData& outputs = analogOutputData;
        // The combined word keeps its value; the halves are derived from it. 0x00120034 gives an
        // upper half of 0x12 and a lower half of 0x34.
        outputs.outputOneSourceUpper = outputs.outputOneSource >> 16;
        outputs.outputOneSourceLower = outputs.outputOneSource & 0xFFFF;
        outputs.outputTwoSourceLower = outputs.outputTwoSource & 0xFFFF;
        outputs.outputTwoSourceUpper = outputs.outputTwoSource >> 16;
    }

    // 3.0: which feedback the project's synchronization angles show.
    if (dotted && !namesRelease && p < 3.0 && t >= 3.0 && setup.feedbackAvailability == 0) {
        // The angles are read from the current loop block, where step 2.3 puts them for older
        // projects. The word is known to be 0 here, so the Hall pair may assign it; the index pair
        // must add its bit, giving 3 when both pairs are set.
        if (loop.nullTorqueHallSynchronizationAngle1 != drive_parameter_store_migration::kUnsetAngle &&
            loop.nullTorqueHallSynchronizationAngle2 != drive_parameter_store_migration::kUnsetAngle)
            setup.feedbackAvailability = 1;
        if (loop.nullTorqueIndexSynchronizationAngle1 != drive_parameter_store_migration::kUnsetAngle &&
            loop.nullTorqueIndexSynchronizationAngle2 != drive_parameter_store_migration::kUnsetAngle)
            setup.feedbackAvailability |= 2;
    }

    // 4.2: one set of change limits per command mode.
    if (t >= 4.2 && (releasePath ? r && *r <= 10 : p < 4.2)) {
        double* limits = commandProfilerParameters.changeLimits;
        // Set 0 holds the project's four limits and is copied to sets 1 to 4, entries 4 to 19, so
        // the array must hold at least 20 values.
        for (int set = 1; set <= 4; ++set)
            std::copy(limits, limits + 4, limits + 4 * set);
    }

    // 3.6: the loop sources become the control structure selectors.
    if (t > 3.6 && (releasePath ? r && *r <= 15 : p <= 3.6)) {
        const uint32_t c = drive_parameter_store_migration::Word(
            configuration, drive_parameter_store_migration::config::kCurrentLoopSource);
        const uint32_t v = drive_parameter_store_migration::Word(
            configuration, drive_parameter_store_migration::config::kVelocityLoopSource);
        const uint32_t position = drive_parameter_store_migration::Word(
            configuration, drive_parameter_store_migration::config::kPositionLoopSource);
        // The selector is built from two conditions: 2 when any of the three loop sources is 5,
        // plus 1 when the DB word is not zero. Both together give 3.
        uint32_t s = (position == 5 || v == 5 || c == 5) ? 2 : 0;
        if (drive_parameter_store_migration::Word(configuration, drive_parameter_store_migration::config::kDB) != 0)
            s = s == 2 ? 3 : 1;
        // Follows the loop chain outward to the source that really commands the drive. A current
        // loop source of 3 leads to the velocity loop's source, and a 6 leads on to the position
        // loop's. With c = 3, v = 6 and position = 5, mode is 3 and source is 5. The c = 3, v = 6
        // case must be tested first, or the plain c = 3 case would take it with mode 1.
        uint32_t mode = 0;
        uint32_t source = c;
        if (c == 3 && v == 6) {
            mode = 3;
            source = position;
        } else if (c == 3) {
            mode = 1;
            source = v;
        } else if (c == 6) {
            mode = 2;
            source = position;
        }
        // Source 5 stands for the trajectory generator, so the generator's own source is stored in
        // its place.
        if (source == 5)
            source = drive_parameter_store_migration::Word(
                configuration, drive_parameter_store_migration::config::kTrajectoryGeneratorSource);
        // Step 5.21 reads this word and the next one back, so this step has to stay ahead of it.
        // Mode goes in from bit 6 up: mode 3 is stored as 192.
        drive_parameter_store_migration::SetWord(configuration, drive_parameter_store_migration::config::kPSC, s);
        drive_parameter_store_migration::SetWord(configuration, drive_parameter_store_migration::config::kDCM,
                                                 mode * 64);
        drive_parameter_store_migration::SetWord(configuration, drive_parameter_store_migration::config::kCSC, source);
        drive_parameter_store_migration::CopyWord(configuration, drive_parameter_store_migration::config::kVLFC,
                                                  drive_parameter_store_migration::config::kVelocityLoopFeedback);
        drive_parameter_store_migration::CopyWord(configuration, drive_parameter_store_migration::config::kPLFC,
                                                  drive_parameter_store_migration::config::kPositionLoopFeedback);
    }

    // 4.6: the user disable and auxiliary disable events take over from the
    // inhibit and dynamic brake inputs.
    if (releasePath && r && *r <= 18 && (t > 4.6 || d > 18)) {
        CFaultHandlerParamData& actions = faultHandlerParamData;
        CDigitalInputData& inputs = digitalInputData;
        // The new events first inherit the settings of the old ones. The input masks further down
        // then replace some of the copied actions, so the copies must come first.
        drive_parameter_store_migration::CopyWord(actions, 0x280037, 0x280003);
        drive_parameter_store_migration::CopyWord(actions, 0x280038, 0x280032);
        drive_parameter_store_migration::CopyWord(faultHandlerDelayParamData, 0x350029, 0x350004);
        drive_parameter_store_migration::CopyWord(faultHandlerDelayParamData, 0x35002A, 0x35000F);
        drive_parameter_store_migration::SetWord(faultRecoveryTimeData, 0x30002C,
                                                 faultRecoveryTimeData.GetInhibitRecoveryTime());
        drive_parameter_store_migration::SetWord(faultRecoveryTimeData, 0x30002D,
                                                 faultRecoveryTimeData.GetBrakeRecoveryTime());
        drive_parameter_store_migration::SetWord(faultElapsedTimeData, 0x310026,
                                                 faultElapsedTimeData.GetInhibitTimeoutWindow());
        drive_parameter_store_migration::SetWord(faultElapsedTimeData, 0x310027,
                                                 faultElapsedTimeData.GetDynamicBrakeTimeoutWindow());
        drive_parameter_store_migration::CopyWord(faultRetryParamData, 0x2B0030, 0x2B0008);
        drive_parameter_store_migration::CopyWord(faultRetryParamData, 0x2B0031, 0x2B0012);
        drive_parameter_store_migration::CopyWord(programmableStatusParameters, 0x4C0055, 0x4C000F);
        drive_parameter_store_migration::CopyWord(programmableStatusParameters, 0x4C0056, 0x4C0010);
        drive_parameter_store_migration::CopyWord(programmableStatusParameters, 0x4C0057, 0x4C001B);
        drive_parameter_store_migration::CopyWord(inputs, 0x120012, 0x120001);
        if (drivePowerUpData.startUpSequenceControl & 0x2) {
            amplifierEnableData.QueueEnableBit(true);
            drive_parameter_store_migration::SetWord(actions, 0x280036, 4);
        }
        // Bit 15 is left out of the inhibit test because PrepareProjectForWrite sets it whether or
        // not an input is assigned; a word of 0x8000 therefore means no inhibit input. Inhibit
        // 0x0001 with brake 0x0004 fills both events, with actions 1 and 4.
        const uint32_t inhibitMask = drive_parameter_store_migration::Word(inputs, 0x120001);
        const uint32_t brakeMask = drive_parameter_store_migration::Word(inputs, 0x120006);
        if (inhibitMask & 0x7FFF) {
            drive_parameter_store_migration::SetWord(inputs, 0x120012, inhibitMask);
            drive_parameter_store_migration::SetWord(actions, 0x280037, 1);
            if (brakeMask != 0) {
                drive_parameter_store_migration::SetWord(inputs, 0x120013, brakeMask);
                drive_parameter_store_migration::SetWord(actions, 0x280038, 4);
            }
        } else if (brakeMask != 0) {
            // With no inhibit input the brake inputs take the first event instead of the second:
            // inhibit 0x8000 and brake 0x0004 put 4 in 0x120012 and action 4 in 0x280037.
            drive_parameter_store_migration::SetWord(inputs, 0x120012, brakeMask);
            drive_parameter_store_migration::SetWord(actions, 0x280037, 4);
        }
    }

    // 3.4: phase detection faults disable the bridge.
    if (!releasePath && p <= 3.4 && d >= 4)
        drive_parameter_store_migration::SetWord(faultHandlerParamData, 0x280033, 1);

    // Release steps 5.0 to 5.1.
    if (releaseBelow(22) && (t > 5.0 || d > 21))
        loop.ratedLineFrequencyVariable = loop.ratedLineFrequency == 1 ? 50 : 60;
    // A delay above 0x7FFF is reset to 0; 0x7FFF itself is kept.
    if (releaseBelow(25) && (t > 5.2 || d > 24) &&
        drive_parameter_store_migration::Word(faultHandlerDelayParamData, 0x350011) > 0x7FFF)
        drive_parameter_store_migration::SetWord(faultHandlerDelayParamData, 0x350011, 0);
    if (releaseBelow(27) && (t > 5.4 || d > 26))
        canOpenParameters.canOptions |= 0x2;
    if (releaseBelow(31) && (t >= 5.6 || d >= 31))
        applyBrakeParameters.quickStopDecelerationLimitVelocityMode = applyBrakeParameters.quickStopDecelerationLimit;
    if (releaseBelow(33) && (t >= 5.7 || d >= 33))
        setup.orvaneOption = 0;
    if (releaseBelow(39) && (t >= 5.1 || d >= 39)) {
        amplifierTemperatureData.thermistorConfigurationOption = 0;
        amplifierTemperatureData.thermistorDisableResistance = 0xFFFF;
        amplifierTemperatureData.thermistorEnableResistance = 0xFFFF;
    }

    // 2.6: the node id word of older CANopen firmware.
    if (!releasePath && p < 2.6 && t >= 2.6)
        canOpenParameters.nodeId = 0xFFFF0000;
    else if (firmwareBurnData.IsDataQueued())
        canOpenParameters.nodeId |= 0xFF000000;

    // 5.21: the control-mode word and the signed auxiliary output counts.
    if (releaseBelow(1024) && (t >= 5.21 || d >= 1024)) {
        // For projects of release 15 or older, these words may have been written by step 3.6 just
        // above.
        const uint32_t x =
            drive_parameter_store_migration::Word(configuration, drive_parameter_store_migration::config::kPSC);
        const uint32_t dcm =
            drive_parameter_store_migration::Word(configuration, drive_parameter_store_migration::config::kDCM);
        // Three parts are added: twice the mode plus 2, factor A times 16 and factor B times 256.
        // With dcm = 192 and x = 3 that is 6 + 2 + 32 + 512 = 552. Modes 0 to 3 keep the first
        // part between 2 and 8, below the factor A part.
        drive_parameter_store_migration::SetWord(configuration, drive_parameter_store_migration::config::kDCMC0,
                                                 ((dcm >> 5) & 0x1FE) + 2 +
                                                     drive_parameter_store_migration::ModeFactorA(x) * 16 +
                                                     drive_parameter_store_migration::ModeFactorB(x) * 256);
        const auto counts = static_cast<int32_t>(auxiliaryInputs.auxiliaryOutputOneCounts);
        // The input polarity becomes the sign of the count: 500 counts with a nonzero polarity are
        // stored as -500.
        auxiliaryInputs.auxiliaryOutputOneCountsMode1 = auxiliaryInputs.auxiliaryInputPolarity != 0 ? -counts : counts;
        // Resolves the same source chain as step 3.6 and overwrites its result. Here a final
        // source of 5 is stored as it is, not replaced by the trajectory generator's source.
        if (*r <= 15) {
            uint32_t source = drive_parameter_store_migration::Word(
                configuration, drive_parameter_store_migration::config::kCurrentLoopSource);
            if (source == 3)
                source = drive_parameter_store_migration::Word(
                    configuration, drive_parameter_store_migration::config::kVelocityLoopSource);
            if (source == 6)
                source = drive_parameter_store_migration::Word(
                    configuration, drive_parameter_store_migration::config::kPositionLoopSource);
            drive_parameter_store_migration::SetWord(configuration, drive_parameter_store_migration::config::kCSC,
                                                     source);
        }
    }

    // 5.23: paired event values and the brake control switch.
    if (releaseBelow(1536) && (t >= 5.23 || d >= 1536)) {
        ResetPairedFields();
        if (faultHandlerParamData.UsesExtendedEventActions())
            setup.gainConfigSwitchStateWord |= 0x4;
        else
            setup.gainConfigSwitchStateWord &= ~0x4u;
        // Runs last, once the paired fields are reset and the switch bit is settled.
        UpdateDerivedValues();
    }

    // 7.0: the encoder resolution as a float.
    if (releaseBelow(1537) && (t >= 7.0 || d >= 1536))
        encoderData.encoderResF = static_cast<float>(encoderData.encoderResolution);

    // 7.1: user units and analog feedback of the loop feedback selection.
    if (releaseBelow(1792) && t < 7.1 && d >= 1592) {
        // Bit 3 of the motor type alone decides: type 8 gives 1, type 7 gives 0.
        const uint32_t linear = (loop.motorType >> 3) & 1;
        const uint32_t positionFeedback =
            drive_parameter_store_migration::Word(configuration, drive_parameter_store_migration::config::kPLFC);
        // The result is kept and tested only after the encoder selection and the support words are
        // updated, so those two are done even when the migration ends here with 0.
        const int32_t normalized = storedUserUnits.NormalizeUnits(positionFeedback, linear, setup.GetAuxEncoderLabel());
        encoderData.UpdateFeedbackSelection(
            linear, positionFeedback,
            drive_parameter_store_migration::Word(configuration, drive_parameter_store_migration::config::kVLFC));
        functionalityIdValues.PackSupportWords();
        if (normalized == 0)
            return 0;
    }

    // A firmware update for another feedback sensor.
    const uint32_t feedback = controlBoardFirmwareValues.word0C;
    // Applies only while firmware burn data is queued and the board's feedback code differs from
    // the one remembered for the project. The defaults set here replace values that earlier steps
    // migrated, so this section comes last.
    if (feedback != projectConfigurationWord && firmwareBurnData.IsDataQueued()) {
        loop.ApplyFeedbackDefaults(feedback);
        setup.auxEncoderPresent = 0;
        const bool serial = feedback == 2 || feedback == 6 || feedback == 7;
        // Replaces the whole word, dropping bits set by steps 2.3 and 3.0. Codes 2, 6 and 7 give
        // index only, 3 gives both, and the others Hall only.
        setup.feedbackAvailability = serial ? 2 : feedback == 3 ? 3 : 1;
        storedMotorData2.SetFeedbackDeviceFromType(feedback);
        if (serial) {
            drivePowerUpData.startUpSequenceControl |= 0x4;
            drivePowerUpData.startUpPhaseDetectConfig = 0;
        } else if (feedback == 0 || feedback == 3) {
            // Clears bit 2, which the serial codes set, and also everything above bit 15. Codes
            // outside both branches leave the start-up word alone.
            drivePowerUpData.startUpSequenceControl &= 0xFFFB;
        }
        motorFeedbackParameters.ApplySerialEncoderDefaults(feedback);
        encoderData.SetResolutionFromFeedbackType(feedback);
    }
    return 1;
}

// Multiplies the five position loop gains and all change limits by a / b; 2000 and 1000 double
// them. Returns false, with nothing changed, when the factor is unusable.
bool CDriveParameterStore::RescaleValues(double a, double b)
{
    // The division comes before the test on b; a zero b gives an infinity or NaN, which is
    // rejected on the next line. A finite factor of 0, from a = 0, is accepted and sets the values
    // to 0.
    const double factor = a / b;
    if (b == 0.0 || !std::isfinite(factor))
        return false;
    std::lock_guard guard(storeLock);
    CPositionLoopData& gains = positionLoopData;
    for (double* gain : {&gains.proportionalGain, &gains.integralGain, &gains.derivativeGain,
                         &gains.velocityFeedForwardGain, &gains.accelerationFeedForwardGain})
        *gain *= factor;
    for (double& limit : commandProfilerParameters.changeLimits)
        limit *= factor;
    return true;
}

// Corrects stored values just before a project is sent. Each result depends on words this method
// leaves stable, so calling it twice gives the same values as calling it once.
void CDriveParameterStore::PrepareProjectForWrite()
{
    const ParameterEntry commutationResponse = GetRequestDescriptor(1, 0x35000C);
    std::lock_guard guard(storeLock);
    // The two input words get opposite treatment of bit 15: 0x8001 in 0x120000 becomes 0x0001,
    // while 0x0001 in 0x120001 becomes 0x8001. The first mask also drops anything above bit 15.
    drive_parameter_store_migration::SetWord(
        digitalInputData, 0x120000, drive_parameter_store_migration::Word(digitalInputData, 0x120000) & 0x7FFF);
    drive_parameter_store_migration::SetWord(
        digitalInputData, 0x120001, drive_parameter_store_migration::Word(digitalInputData, 0x120001) | 0x8000);

    // The square of a tenth of the bus over-voltage; beyond the word's range
    // it stays at the largest word.
    const double x = static_cast<double>(powerBoardValues.busOverVoltage) * 0.1;
    // An over-voltage word of 1234 is 123.4, whose square 15227.56 is cut to 15227. The limit is
    // tested before the cast because converting a double beyond the target's range is undefined.
    const double square = std::trunc(x * x);
    voltageProtectionData.externalShuntResistance =
        square >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(square);

    // Without a response time of its own the nonsinusoidal commutation fault
    // follows the phase detect fault, with the actions that firmware knows.
    if (commutationResponse.address == 0 && commutationResponse.subIndex == 0) {
        // Action 12 becomes 10 and 15 becomes 1; other actions carry over unchanged. Only the copy
        // for the commutation fault is altered, and the phase detect fault keeps its own action.
        uint32_t action = drive_parameter_store_migration::Word(faultHandlerParamData, 0x280033);
        if (action == 12)
            action = 10;
        else if (action == 15)
            action = 1;
        drive_parameter_store_migration::SetWord(faultHandlerParamData, 0x28000D, action);
    }
}

// Keeps the packed commutation words and their separate fields in step. Which side is the master
// depends on whether the current layout has an entry for the separate commutation mode.
void CDriveParameterStore::SyncDerivedMotorValues()
{
    const ParameterEntry separate = GetRequestDescriptor(1, CCommutationParameters::kCommutationModeId);
    std::lock_guard guard(storeLock);
    CCommutationParameters& c = commutationParameters;
    if (separate.subIndex == 0) {
        // No separate entry, so the packed words are the master. 0x25 gives commutation mode 5 and
        // synchronization mode 2; the option flag is bit 8 of its own word.
        c.commutationMode = c.packedCommutationMode & 0xF;
        c.synchronizationMode = (c.packedCommutationMode >> 4) & 0xF;
        c.commutationOptionFlag = (c.packedCommutationOptions >> 8) & 1;
    } else {
        // The reverse direction: 2 * 16 + 5 gives 0x25 again. The parts are added, so a
        // commutation mode above 15 would spill into the synchronization mode. The options word is
        // rebuilt whole and keeps no bit but the flag's.
        c.packedCommutationMode = c.synchronizationMode * 16 + c.commutationMode;
        c.packedCommutationOptions = c.commutationOptionFlag << 8;
    }
    // Applies in both directions: 5 is the largest type kept, and anything above falls back to 0.
    if (storedMotorData2.motorCommutationType > 5)
        storedMotorData2.motorCommutationType = 0;
}
