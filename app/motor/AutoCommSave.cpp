/*
 * Checks the accepted results first and only then writes them, so a refusal leaves the drive, the
 * server and the project as they were. After the checks the values are set one by one, and
 * parameter and block writes follow at fixed points between them. The helpers take the inputs or
 * the record and keep no state of their own; what they share is the set of server values behind
 * SetInt and GetInt. Once the record is handed back and the store offered, the transfers are read
 * again and the other pages refreshed, which is why that part comes last.
 */
#include "app/motor/AutoCommSave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/AutoCommEvaluation.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ResolutionLimit.h"
#include "app/motor/ServerCalls.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "server/guard/GuardValues.h"

namespace qvx_motor {

namespace {

constexpr LONG kSynchronizationMode = 0x3002C;
constexpr LONG kNullTorqueAngleAtEncoderZero = 0x30019;
constexpr LONG kEncoderWiringPolarity = 0x420000;
constexpr LONG kPositionPolarity0 = 0x1000C;
constexpr LONG kPositionPolarity1 = 0x1000D;
constexpr LONG kVelocityPolarity0 = 0x1F000B;
constexpr LONG kVelocityPolarity1 = 0x1F000C;
constexpr LONG kHallsClockwiseSync = 0x2D0005;
constexpr LONG kHallsCounterClockwiseSync = 0x2D0006;
constexpr LONG kHallSyncAngle1 = 0x30015;
constexpr LONG kHallSyncAngle2 = 0x30016;
constexpr LONG kIndexSyncAngle1 = 0x30017;
constexpr LONG kIndexSyncAngle2 = 0x30018;
constexpr LONG kStoreRequest = 0x0E0002;
constexpr LONG kFeedbackAvailability = 0x240005;
constexpr LONG kVelocityFeedback0 = 0x2F0049;
constexpr LONG kVelocityFeedback1 = 0x2F004A;
constexpr LONG kPositionFeedback0 = 0x2F004B;
constexpr LONG kPositionFeedback1 = 0x2F004C;

// Bit 28: the request is not merged with an equal one still queued.
constexpr LONG kStoreBlockUnmerged = 0x500E0000;

constexpr int kCurrentLoopTransfer = 11;
constexpr int kDriveConfigurationTransfer = 13;
constexpr int kFeedbackTransfer = 18;
constexpr int kMotorTransfer = 26;
// FindSourceSlot looks among the shared slots for a configuration above 1.
constexpr int kSharedSlots = 2;

// The motor encoder as a position or velocity loop source.
constexpr int kEncoderLoopSource = 7;
constexpr int kVelocityEncoderSource = 4;

// About 65536 / 360, a full turn being 16 bits wide. The factor lies slightly below the exact
// quotient, so with truncation 360 degrees gives 65535 and not 65536, and 90 degrees gives 16383.
constexpr double kAngleUnitsPerDegree = 182.04444;

// Electrical degrees as commutation angle units, truncated; a value that is
// not a number (a record read from the server holds any bytes) gives 0.
LONG AngleUnits(double degrees)
{
    return qvx_drive::ToParameterInt(degrees * kAngleUnitsPerDegree, qvx_drive::Rounding::kTruncate);
}

// The shared loop-feedback slots of the drive's values hold the motor
// encoder.
bool LoopFeedbackUsesMotorEncoder()
{
    // Without services, a transfer manager or a model the answer is false, so the caller does not
    // refuse the save on this ground.
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* transfers = services != nullptr ? services->GetTransferManager() : nullptr;
    if (transfers == nullptr)
        return false;
    // The configuration has to be loaded before the model is asked for its source slots.
    transfers->EnsureTransfer(kDriveConfigurationTransfer);
    qvx_drive::DriveModel* model = transfers->GetDriveModel();
    if (model == nullptr)
        return false;
    const qvx_drive::ControlSource encoder(qvx_drive::kSourceMotorFeedback, 0);
    // FindSourceSlot reports "not found" as kSourceSlotCount, so any other result means that a
    // slot holds the encoder.
    return model->GetControl().GetDriveConfiguration().FindSourceSlot(encoder, kSharedSlots) !=
           qvx_drive::kSourceSlotCount;
}

// The resolution field's range, as the motor page's own field for this
// feedback takes it: single-turn bits of a rotary motor's serial encoder
// (BiSS or EnDat), lines per length unit of a linear motor's, else counts
// per revolution; and never above the resolution at which the
// motor's maximum speed no longer fits the velocity limits.
void ResolutionRange(const AutoCommSaveInputs& inputs, double& low, double& high)
{
    // The lower limit is 1 for every kind of feedback; only the upper one depends on the option
    // code and the motor. A missing motor object counts as rotary.
    low = 1.0;
    const bool linear = inputs.motor != nullptr && inputs.motor->IsLinear();
    if (inputs.optionCode == 6)
        high = linear ? kBissLinearLinesMax : kBissSingleTurnBitsMax;
    else if (inputs.optionCode == 7)
        high = linear ? kEndatLinearLinesMax : kEndatSingleTurnBitsMax;
    else
        high = 2147483647.0;
    // Applied after the choice by option code, so the speed limit can only lower the upper end,
    // never raise it. Without a feedback object the field's own limit stands.
    if (inputs.feedback != nullptr)
        high = std::min(high, LargestResolutionForMaximumSpeed(*inputs.feedback));
}

// The proposed resolution as a whole number in the field's range, or the
// message that refuses it.
bool ReadResolution(const AutoCommSaveInputs& inputs, double& n, std::string& message)
{
    double value = 0.0;
    // Comparing with the truncated value refuses fractions such as 2048.5 and also a NaN, which is
    // unequal to everything. An infinity equals its own truncation and is stopped by the range
    // test further down.
    if (!ParseDouble(inputs.resolutionText, value) || value != std::trunc(value)) {
        message = kResolutionNotWhole;
        return false;
    }
    double low = 0.0;
    double high = 0.0;
    ResolutionRange(inputs, low, high);
    if (value < low) {
        char text[128];
        std::snprintf(text, sizeof text, "Resolution Value is Below the Minimum Range of %.0f", low);
        message = text;
        return false;
    }
    if (value > high) {
        message = ResolutionTooLargeMessage(high);
        return false;
    }
    // Set only on success: after a refusal the caller's number is unchanged and only the message
    // is filled in.
    n = value;
    return true;
}

// Needs a feedback object and a number that ReadResolution has accepted; neither is tested again
// here. What the number means depends on the option code and the motor, and each branch turns it
// into the Resolution field before the electrical cycle counts are written.
void WriteResolution(const AutoCommSaveInputs& inputs, double n)
{
    CMotorFeedbackObject& feedback = *inputs.feedback;
    if (inputs.optionCode == 6 || inputs.optionCode == 7) {
        const bool linear = inputs.motor != nullptr && inputs.motor->IsLinear();
        if (linear) {
            // Lines become counts by the factor 4: 1000 lines give 4000.
            feedback.Resolution = n * 4;
        } else {
            const int bits = qvx_drive::ToParameterInt(n, qvx_drive::Rounding::kTruncate);
            // Only a digital feedback object has a field for the bits; an object of another class
            // just gets the resulting Resolution.
            if (auto* digital = dynamic_cast<CMotorFeedbackDigitalObject*>(&feedback)) {
                digital->SingleTurnBits = bits;
                digital->WriteSingleTurnBits();
            }
            // The field holds bits here, so the resolution is a power of two: 13 bits give 8192
            // counts.
            feedback.Resolution = std::ldexp(1.0, bits);
        }
    } else {
        feedback.Resolution = n;
    }
    feedback.WriteElectricalCycleCounts();
}

// Position and velocity loops are treated differently. A position polarity is touched only when
// the motor encoder feeds that loop, while both velocity polarities are always written, with the
// slope's direction as the substitute. Only the low byte of positiveSlope decides that direction:
// zero gives polarity 1, anything else 0.
void WriteLoopPolarities(const AutoCommutationData& record)
{
    if (GetInt(kPositionFeedback0) == kEncoderLoopSource) {
        SetInt(kPositionPolarity0, record.encoderPolarity);
        WriteParameter(kPositionPolarity0);
    }
    if (GetInt(kPositionFeedback1) == kEncoderLoopSource) {
        SetInt(kPositionPolarity1, record.encoderPolarity);
        WriteParameter(kPositionPolarity1);
    }
    // A loop on another source follows the direction of the fitted slope.
    const LONG slopePolarity = (record.positiveSlope & 0xFF) == 0 ? 1 : 0;
    // The encoder has its own code in the velocity source words, 4, where the position source
    // words use 7, so the two constants are not interchangeable.
    for (const auto& [source, polarity] :
         {std::pair{kVelocityFeedback0, kVelocityPolarity0}, std::pair{kVelocityFeedback1, kVelocityPolarity1}}) {
        SetInt(polarity, GetInt(source) == kVelocityEncoderSource ? record.encoderPolarity : slopePolarity);
        WriteParameter(polarity);
    }
}

// Only sets values and writes no parameter itself; the caller sends the blocks afterwards. In the
// sync counts -1 stands for "no sync", whereas the matching angles fall back to 0.
void WriteSynchronisation(const AutoCommSaveInputs& inputs)
{
    const AutoCommutationData& record = inputs.record;
    const std::int32_t perCycle = record.countsPerCycle;
    if (inputs.indexTicked) {
        const LONG negative = ConvertCountsToCommutationAngle(record.negativeIndexSync, perCycle);
        const LONG positive = ConvertCountsToCommutationAngle(record.positiveIndexSync, perCycle);
        SetInt(kEncoderCounterClockwiseSyncCount, negative);
        SetInt(kIndexSyncAngle2, negative);
        SetInt(kEncoderClockwiseSyncCount, positive);
        SetInt(kIndexSyncAngle1, positive);
    } else {
        SetInt(kEncoderCounterClockwiseSyncCount, -1);
        SetInt(kEncoderClockwiseSyncCount, -1);
        SetInt(kIndexSyncAngle2, 0);
        SetInt(kIndexSyncAngle1, 0);
    }
    // Both counts start as "no sync" and are replaced below only for an edge that was found, so
    // nothing from an earlier save survives.
    SetInt(kHallsClockwiseSync, -1);
    SetInt(kHallsCounterClockwiseSync, -1);
    // A cycle of zero counts offers no scale for an angle, so the halls are then handled as if
    // they were not ticked.
    if (inputs.hallsTicked && perCycle != 0) {
        const LONG negative = ConvertCountsToCommutationAngle(record.negativeHallEdgeSync, perCycle);
        const LONG positive = ConvertCountsToCommutationAngle(record.positiveHallEdgeSync, perCycle);
        SetInt(kHallSyncAngle2, negative);
        SetInt(kHallSyncAngle1, positive);
        // An edge recorded as -1 was not found. Its count keeps the -1 set above, because a
        // converted angle would look like a real position.
        if (record.negativeHallEdgeSync != -1)
            SetInt(kHallsCounterClockwiseSync, negative);
        if (record.positiveHallEdgeSync != -1)
            SetInt(kHallsClockwiseSync, positive);
    } else {
        SetInt(kHallSyncAngle1, 0);
        SetInt(kHallSyncAngle2, 0);
    }
}

// Goes by what the record contains and not by the ticked boxes. Bit 0 stands for the halls and bit
// 1 for the index, and each needs its sync in both directions. The other bits are preserved: a
// present value of 7 with both hall edges but only one index sync becomes 4, then 5.
void WriteFeedbackAvailability(const AutoCommutationData& record)
{
    LONG availability = GetInt(kFeedbackAvailability) & ~LONG{3};
    if (record.positiveHallEdgeSync != -1 && record.negativeHallEdgeSync != -1)
        availability |= 1;
    if (record.positiveIndexSync != -1 && record.negativeIndexSync != -1)
        availability |= 2;
    SetInt(kFeedbackAvailability, availability);
    WriteParameter(kFeedbackAvailability);
}

}  // namespace

// The steps up to the second refusal only read and check; from SetProjectModified on there is no
// way back, and an exception leaves the earlier writes in place. Keep any new check above that
// point.
bool SaveAutoCommResults(const AutoCommSaveInputs& inputs)
{
    if (!inputs.encoderTicked && LoopFeedbackUsesMotorEncoder()) {
        GetMessageBoxService().Show(inputs.owner, kLoopFeedbackNeedsEncoder, "", MB_OK);
        return false;
    }
    // A resolver has no resolution to save, so its text is not even parsed, and without a feedback
    // object there is nowhere to put the number.
    const bool writesResolution = !inputs.resolver && inputs.feedback != nullptr;
    double resolution = 0.0;
    std::string refusal;
    if (writesResolution && !ReadResolution(inputs, resolution, refusal)) {
        GetMessageBoxService().Show(inputs.owner, refusal, "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    IEditingServices* editing = GetEditingServices();
    // Marked before the first write, so that a save cut short by an exception still leaves the
    // project flagged as changed.
    if (editing != nullptr)
        editing->SetProjectModified();

    const AutoCommutationData& record = inputs.record;
    CommutationModeInputs modes;
    modes.type = inputs.type;
    modes.sync = inputs.sync;
    modes.presentMotorType = inputs.presentMotorType;
    modes.indexTicked = inputs.indexTicked;
    modes.hallsTicked = inputs.hallsTicked;
    modes.resolver = inputs.resolver;
    int motorType = 0;
    int syncMode = 0;
    ComputeCommutationModes(modes, motorType, syncMode);
    SetInt(kSynchronizationMode, syncMode);
    SetInt(kMotorType, motorType);

    // For the remaining option codes the wiring angle and polarity keep their present values.
    if (inputs.optionCode2Or3 || inputs.optionCode == 6 || inputs.optionCode == 7) {
        SetInt(kNullTorqueAngleAtEncoderZero, AngleUnits(inputs.wiringOffsetAngle));
        SetInt(kEncoderWiringPolarity, inputs.wiringDirection);
        WriteParameter(kEncoderWiringPolarity);
    }
    if (writesResolution)
        WriteResolution(inputs, resolution);

    // Relies on the eight hall angle codes being consecutive from kHallAngle1, with the state
    // number as the offset.
    for (int state = 0; state < 8; ++state)
        SetInt(kHallAngle1 + state, AngleUnits(record.hallStateAngle[state]));
    SetInt(kValidHallStateMask, record.hallStateMask);

    WriteLoopPolarities(record);
    // The bridge is commanded off before the index count, the synchronisation values and the
    // control block change. This function has no matching enable.
    CommandDisableBridge();
    SetInt(kMotorNumberOfIndices, inputs.numberOfIndices);
    WriteSynchronisation(inputs);
    WriteParameter(kCurrentLoopControlBlock);

    // The drive takes the store series one word per write; a single write
    // carries its first word, as the server's own store command sends it.
    SetInt(kStoreRequest, static_cast<LONG>(qvx::guard::kStoreRestoreSequence[0]));
    WriteParameter(kEncoderDataBlock);
    WriteFeedbackAvailability(record);
    WriteParameter(kStoreBlockUnmerged);
    WriteParameter(kStoredMotorData2Block);

    SendAutoCommutationData(AcquirePellix(), record);

    // The choice between encoder and halls and the hall phasing do not apply to a resolver, so its
    // stored selection is left alone.
    if (!inputs.resolver) {
        CommutationCache::SetEncoderUsed(inputs.encoderTicked);
        CommutationCache::SetHallSensorUsed(inputs.hallsTicked);
        CommutationCache::WriteFeedbackDevice();
        WriteMotorHallPhasing(inputs.hallPhasingText);
    }
    if (inputs.feedback != nullptr) {
        // A combo without a selection keeps the present direction.
        if (inputs.polaritySelection >= 0)
            inputs.feedback->EncoderDirection0 = inputs.polaritySelection;
        // Written even when the combo has no selection, in which case the object's present
        // direction is sent again.
        inputs.feedback->WriteEncoderDirection(true);
    }

    IMotorServices* services = GetMotorServices();
    // The outcome is not looked at: the steps below run whether or not the user agrees to store.
    if (services != nullptr)
        services->StoreToDriveAsking();

    // Two separate loops, so that all three transfers have been read before the first one is
    // reverted.
    if (qvx_drive::TransferManager* transfers = editing != nullptr ? editing->GetTransferManager() : nullptr) {
        for (const int transfer : {kMotorTransfer, kFeedbackTransfer, kCurrentLoopTransfer})
            transfers->ReadTransfer(transfer, 0);
        for (const int transfer : {kMotorTransfer, kFeedbackTransfer, kCurrentLoopTransfer})
            transfers->RevertTransfer(transfer);
    }
    WriteSourceDependentData();
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation())
        translation->Initialize();
    // The refresh comes after the transfers and the user units, so that the pages redraw from the
    // values just read.
    if (services != nullptr) {
        services->UpdateCaptionBar();
        services->UpdateAllDocuments(inputs.view);
    }
    return true;
}

}  // namespace qvx_motor
