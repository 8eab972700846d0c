/*
 * Sends an edited trace setup to the scope, limited to what differs from the drive model's record.
 * A changed setting is first set under its scope view code, then WriteParameterToDrive names the
 * matching value of the drive's scope block. Afterwards the drive record takes a copy of the
 * edited one, so it serves as the baseline for the next comparison and for RevertEdits. Signals go
 * out as word 1 of their table row, from the signals transfer once Attach has found it and from
 * the static table otherwise.
 */
#include "app/model/transfer/TraceTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SignalEntry.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/TraceSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"

#include <algorithm>
#include <cstddef>

namespace qvx_drive {

namespace {
namespace trace_transfer {

constexpr int kTransferClass = 43;
constexpr int kSignalsClass = 38;
constexpr int kSharedSlots = 2;
constexpr int kSampleMemory = 800;

// The server's scope view codes.
constexpr int kScopeTriggerMode = static_cast<int>(0x80000000u);
// The base is the most negative int, so adding an offset moves towards zero and cannot overflow.
constexpr int kScopeTriggerSignal = kScopeTriggerMode + 1;
constexpr int kScopeTriggerLevel = kScopeTriggerMode + 2;
constexpr int kScopeSamples = kScopeTriggerMode + 4;
constexpr int kScopeDelaySamples = kScopeTriggerMode + 5;
constexpr int kScopeDivider = kScopeTriggerMode + 6;
constexpr int kScopeTotalWords = kScopeTriggerMode + 7;
// Channel k uses this code plus k, so eight channels take offsets 8 to 15 from the base.
constexpr int kScopeFirstChannel = kScopeTriggerMode + 8;

// The drive's scope data block and its values.
constexpr int kScopeDataClass = 0x06;
constexpr int kTriggerModeValue = 0x60000;
constexpr int kTriggerSignalValue = 0x60001;
constexpr int kTriggerLevelValue = 0x60002;
constexpr int kSamplesValue = 0x60004;
constexpr int kDelaySamplesValue = 0x60005;
constexpr int kDividerValue = 0x60006;

// Dimensions of the registry a trigger level converts by.
constexpr int kDimensionAngle = 1;
constexpr int kDimensionTemperature = 6;
constexpr int kPositionFeedbackDimension = 8;
constexpr int kVelocityFeedbackDimension = 9;

// The scope's mode code of a trigger mode; other modes trigger on an edge.
int32_t ScopeMode(const TraceSettings& trace)
{
    switch (trace.GetTriggerMode()) {
    case 1:
        return 3;
    case 3:
        return 2;
    case 4:
        return 1;
    default:
        // The edge is added to 4, so an edge of 1 gives code 5 and stays clear of codes 1 to 3
        // above.
        return trace.GetTriggerEdge() + 4;
    }
}

// Two null entries count as the same signal; a null and a real one do not.
bool SameSignal(const SignalEntry* a, const SignalEntry* b)
{
    return a == b || (a != nullptr && b != nullptr && a->Equals(*b));
}

}  // namespace trace_transfer
}  // namespace

// Both pointers lead into the models, which must outlive this transfer.
TraceTransfer::TraceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetTrace()),
      m_edited(&editedModel_->GetMonitoring().GetTrace())
{
    m_drive->SetSampleMemory(trace_transfer::kSampleMemory);
    m_edited->SetSampleMemory(trace_transfer::kSampleMemory);
}

int TraceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(trace_transfer::kTransferClass, classes);
}

void TraceTransfer::Attach(TransferManager& manager)
{
    // FindTransfer does not create. The manager asks for class 38, a dependency of this class,
    // before it runs a factory's attach step. If the transfer is still missing, the pointer is
    // null and SignalWord uses the static table. The manager keeps ownership.
    m_signals = dynamic_cast<SignalsTransfer*>(manager.FindTransfer(trace_transfer::kSignalsClass));
}

int32_t TraceTransfer::SignalWord(const SignalEntry* entry) const
{
    const int signal = entry != nullptr ? entry->signalNumber : 0;
    return m_signals != nullptr ? m_signals->GetRow(signal).word1 : SignalsTransfer::GetTableRow(signal).word1;
}

// The level is divided by the feedback scale of the edited model: a level of 10 with a scale of
// 0.5 gives 20. Without a signal, or with a dimension not listed here, the level passes through
// unchanged.
bool TraceTransfer::LevelInDriveUnits(const SignalEntry* signal, double level, double* value)
{
    *value = level;
    if (signal == nullptr)
        return true;
    double scale = 1.0;
    switch (signal->dimensionId) {
    case trace_transfer::kDimensionAngle:
    case trace_transfer::kPositionFeedbackDimension:
        scale = editedModel->GetSourceScale(kSlotPositionFeedback, trace_transfer::kSharedSlots);
        break;
    case trace_transfer::kVelocityFeedbackDimension:
        scale = editedModel->GetSourceScale(kSlotVelocityFeedback, trace_transfer::kSharedSlots);
        break;
    case trace_transfer::kDimensionTemperature:
        // Shown in the working temperature unit; the drive counts degrees
        // Celsius.
        *value = editedModel->GetSoftware().GetWorkingUnits().FromTemperatureUnit(level);
        return true;
    default:
        return true;
    }
    // Checked before the division, so an unusable scale ends in false rather than in a meaningless
    // level.
    if (!IsUsableFactor(scale))
        return false;
    *value = level / scale;
    return true;
}

bool TraceTransfer::WriteToDrive(bool, bool)
{
    TraceSettings& e = *m_edited;
    TraceSettings& d = *m_drive;
    const std::vector<SignalEntry*>& channels = e.GetChannels();
    // Codes past the eighth channel are not the scope's.
    if (channels.size() > static_cast<std::size_t>(kMaxChannels))
        return false;
    // Equal records need no traffic; this also leaves selectEdited as it was.
    if (d.Equals(e))
        return true;
    selectEdited = 1;
    bool ok = true;

    if (e.GetTriggerMode() != d.GetTriggerMode()) {
        const int32_t mode = trace_transfer::ScopeMode(e);
        paramTransfer->SetParameterValueInt(trace_transfer::kScopeTriggerMode, mode);
        // Code 1, which stands for trigger mode 4, is the one mode written to the drive at this
        // point; the others are just set under the view code.
        if (mode == 1)
            paramTransfer->WriteParameterToDrive(trace_transfer::kTriggerModeValue, false);
    }

    const bool sameSignal = trace_transfer::SameSignal(d.GetTriggerSignal(), e.GetTriggerSignal());
    // The level depends on the signal's dimension, so a new signal sends it again even when its
    // number is unchanged. A drive record without a trigger signal also forces it out.
    if (d.GetTriggerSignal() == nullptr || !sameSignal || d.GetTriggerLevel() != e.GetTriggerLevel()) {
        if (!sameSignal) {
            paramTransfer->SetParameterValueInt(trace_transfer::kScopeTriggerSignal, SignalWord(e.GetTriggerSignal()));
            paramTransfer->WriteParameterToDrive(trace_transfer::kTriggerSignalValue, false);
        }
        double level = 0.0;
        if (LevelInDriveUnits(e.GetTriggerSignal(), e.GetTriggerLevel(), &level)) {
            paramTransfer->SetParameterValueDouble(trace_transfer::kScopeTriggerLevel, level);
            paramTransfer->WriteParameterToDrive(trace_transfer::kTriggerLevelValue, false);
        } else {
            // An unconvertible level turns the result false, but the remaining settings are still
            // sent.
            ok = false;
        }
    }

    if (e.GetSamples() != d.GetSamples()) {
        paramTransfer->SetParameterValueInt(trace_transfer::kScopeSamples, e.GetSamples());
        paramTransfer->WriteParameterToDrive(trace_transfer::kSamplesValue, false);
    }
    if (e.GetDelaySamples() != d.GetDelaySamples()) {
        paramTransfer->SetParameterValueInt(trace_transfer::kScopeDelaySamples, e.GetDelaySamples());
        paramTransfer->WriteParameterToDrive(trace_transfer::kDelaySamplesValue, false);
    }
    if (e.GetDivider() != d.GetDivider()) {
        paramTransfer->SetParameterValueInt(trace_transfer::kScopeDivider, e.GetDivider());
        paramTransfer->WriteParameterToDrive(trace_transfer::kDividerValue, false);
    }

    const std::vector<SignalEntry*>& previous = d.GetChannels();
    const int count = static_cast<int>(channels.size());
    bool changed = false;
    // Codes left over from a longer channel list must be zeroed. With five channels before and
    // three now, offsets 3 to 7 are cleared. An empty previous list clears the unused codes too,
    // as nothing is recorded about them.
    if (channels.size() < previous.size() || previous.empty()) {
        for (int k = count; k < kMaxChannels; ++k)
            paramTransfer->SetParameterValueInt(trace_transfer::kScopeFirstChannel + k, 0);
        changed = true;
    }
    for (int k = 0; k < count; ++k) {
        const std::size_t index = static_cast<std::size_t>(k);
        // Channels are compared by pointer, unlike the trigger signal, so an equal entry at
        // another address is sent again.
        if (index >= previous.size() || previous[index] != channels[index]) {
            paramTransfer->SetParameterValueInt(trace_transfer::kScopeFirstChannel + k, SignalWord(channels[index]));
            changed = true;
        }
    }
    // One write of the whole block, code 0x40060000, covers the channel codes set above, so it has
    // to follow both loops.
    if (changed)
        paramTransfer->WriteParameterToDrive(WholeClassCode(trace_transfer::kScopeDataClass), false);

    paramTransfer->SetParameterValueInt(trace_transfer::kScopeTotalWords, e.GetTotalWords());
    d.CopyFrom(e);
    return ok;
}

bool TraceTransfer::ReadIntoModel(int)
{
    // The false answer also keeps TransferManager::ReadTransfer from announcing a read to its
    // subscribers.
    return false;
}

bool TraceTransfer::ReadFromDrive(bool)
{
    return false;
}

void TraceTransfer::RevertEdits()
{
    // The drive record holds the last trace sent, or its initial state before a first write.
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
