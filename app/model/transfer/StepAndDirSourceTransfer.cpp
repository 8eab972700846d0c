/*
 * Carries the step and direction command input, whose real content is a gearing: input counts
 * against output counts for each configuration. The SourceTransfer base does the walking; this
 * code offers it a single source and turns its device calls into gearing reads and writes. The
 * gearing belongs to the command configuration and not to the device, so it is compared, written
 * and reverted separately from the device lists. Format and scale are looked up through packed
 * selection words, and the scale depends on the model the selector currently names.
 */
#include "app/model/transfer/StepAndDirSourceTransfer.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Gearing.h"
#include "app/model/GenericDevice.h"
#include "app/model/transfer/CommandGearing.h"
#include "app/model/transfer/GearingRatio.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {
namespace step_and_dir_source_transfer {

constexpr int kTransferClass = 40;
constexpr int kBlock = 0x403D0000;
// Per configuration 0 and 1.
constexpr int kInputCounts[2] = {0x3D0000, 0x3D0005};
// Indexed by configuration, so a list number has to pass IsCommandConfiguration first; the shared
// list 2 would run past the end.
constexpr int kOutputCounts[2] = {0x3D0011, 0x3D0012};
// These are field numbers inside a selection word, not parameter codes; they choose the value,
// scale and format of a word.
constexpr int kFieldInputCounts = 3;
constexpr int kFieldOutputCounts = 4;
constexpr int kSubKindCommand = 0;
constexpr int kUnitCount = 12;

}  // namespace step_and_dir_source_transfer
}  // namespace

StepAndDirSourceTransfer::StepAndDirSourceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                   DriveModel* editedModel_)
    : SourceTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int StepAndDirSourceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(step_and_dir_source_transfer::kTransferClass, classes);
}

bool StepAndDirSourceTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(step_and_dir_source_transfer::kBlock, verified);
}

void StepAndDirSourceTransfer::GetRange(int word, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0, lo = 0.0, hi = 0.0;
    ScaledRange(*this, word, &r, &lo, &hi);
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double StepAndDirSourceTransfer::GetValue(int word, double displayFactor)
{
    // The value comes from the edited model whatever was selected before, and the selector stays
    // there, so GetScale follows the same model. Without a gearing, the result is 0.
    selectEdited = 1;
    const CommandConfiguration* configuration = CommandConfigurationOf(*editedModel, SourceSelectionList(word));
    const Gearing* gearing = configuration ? configuration->GetGearing() : nullptr;
    if (gearing == nullptr)
        return 0.0;
    const int field = SourceSelectionField(word);
    double value = 0.0;
    if (field == step_and_dir_source_transfer::kFieldInputCounts)
        value = gearing->GetInputCounts();
    else if (field == step_and_dir_source_transfer::kFieldOutputCounts)
        value = gearing->GetOutputCounts();
    return DisplayValue(*this, word, value, displayFactor);
}

double StepAndDirSourceTransfer::GetScale(int word)
{
    // Input counts are plain counts, so only the output counts of the command are scaled.
    if (SourceSelectionField(word) != step_and_dir_source_transfer::kFieldOutputCounts ||
        SourceSelectionSubKind(word) != step_and_dir_source_transfer::kSubKindCommand)
        return 1.0;
    DriveModel& model = *GetSelectedModel();
    double scale = CommandBaseGain(model, SourceSelectionList(word));
    // A velocity command is worked per loop cycle, hence the extra factor: a base gain of 0.5 at a
    // loop rate of 2000 gives a scale of 1000.
    if (SourceSelectionKind(word) == kQuantityVelocity)
        scale *= LoopRateOf(model);
    return scale;
}

const FixedPointFormat* StepAndDirSourceTransfer::GetFormat(int word)
{
    const int field = SourceSelectionField(word);
    if (field == step_and_dir_source_transfer::kFieldInputCounts)
        return GetFixedPointFormat(true, 16, 0);
    // A position command takes whole counts from -32768 to 32767. For other quantities all 16 bits
    // are fraction, so a raw 16384 stands for 0.25 and the range is -0.5 to just under 0.5.
    if (field == step_and_dir_source_transfer::kFieldOutputCounts)
        return GetFixedPointFormat(true, 16, SourceSelectionKind(word) == kQuantityPosition ? 0 : 16);
    return nullptr;
}

double StepAndDirSourceTransfer::GetScaleDivisor(int word)
{
    return FormatDivisor(GetFormat(word));
}

bool StepAndDirSourceTransfer::NextSource(ControlSource& cursor)
{
    // The walk has one stop: the default cursor moves to step and direction, and the next call
    // ends it.
    if (cursor.GetKind() != kSourceDefault)
        return false;
    cursor = ControlSource(kSourceStepAndDirection, 0);
    return true;
}

std::unique_ptr<Device> StepAndDirSourceTransfer::CloneDevice(const Device& from)
{
    auto clone = std::make_unique<GenericDevice>();
    clone->AssignFrom(from);
    return clone;
}

void StepAndDirSourceTransfer::AfterRevert()
{
    // SyncDevices covers only the device lists, so the gearing has to be copied here or a revert
    // would leave its edits in place.
    SyncGearing(*driveModel, *editedModel);
}

// The word includes the command quantity of the selected model, so the selector must be set before
// the call; a position and a velocity command get different formats and scales.
int StepAndDirSourceTransfer::OutputCountsWord(int configuration)
{
    return PackSourceSelection(0, step_and_dir_source_transfer::kFieldOutputCounts,
                               GetSelectedModel()->GetCommandQuantity(configuration),
                               step_and_dir_source_transfer::kSubKindCommand, configuration);
}

std::unique_ptr<Device> StepAndDirSourceTransfer::ReadDevice(ControlSource&, int slot, int list)
{
    // The gearing is read first, and a list without gearing codes ends here with no device.
    if (slot != kSlotCommandInput || !ReadGearing(list))
        return nullptr;
    const CommandConfiguration* configuration = CommandConfigurationOf(*GetSelectedModel(), list);
    const ControlSource* command = configuration ? configuration->GetSource(kSlotCommandInput) : nullptr;
    if (command == nullptr || command->GetKind() != kSourceStepAndDirection)
        return nullptr;
    return CreateDevice(kDeviceStepAndDirection, 0, 0, *GetSelectedModel());
}

bool StepAndDirSourceTransfer::ReadGearing(int configuration)
{
    DriveModel& model = *GetSelectedModel();
    CommandConfiguration* target = CommandConfigurationOf(model, configuration);
    if (target == nullptr || !IsCommandConfiguration(configuration))
        return false;
    Gearing gearing;
    const Unit* count = UnitRegistry::Instance().GetUnit(step_and_dir_source_transfer::kUnitCount);
    // Without the count unit or a calibration the counts cannot be interpreted, so the caller gets
    // false and builds no device.
    if (count == nullptr || !model.ApplyCommandCalibration(configuration, gearing, *count))
        return false;
    int input = 0;
    double output = 0.0;
    // Both terms must arrive before the gearing is replaced, so a ratio is never made of one new
    // and one old term. If either is missing, the previous gearing stays and the result is still
    // true.
    if (paramTransfer->GetParameterValueInt(step_and_dir_source_transfer::kInputCounts[configuration], input) &&
        GetSelected(*this, *paramTransfer, OutputCountsWord(configuration),
                    step_and_dir_source_transfer::kOutputCounts[configuration], Travel::kCount, &output)) {
        gearing.SetInputCounts(input);
        gearing.SetOutputCounts(output);
        target->SetGearing(&gearing);
    }
    return true;
}

bool StepAndDirSourceTransfer::WriteGearing(int configuration)
{
    // The shared slots have no gearing codes; a configuration whose gearing
    // bit is set without a gearing (a failed read leaves none) has nothing
    // to write.
    if (!IsCommandConfiguration(configuration))
        return true;
    CommandConfiguration* edited = CommandConfigurationOf(*editedModel, configuration);
    CommandConfiguration* drive = CommandConfigurationOf(*driveModel, configuration);
    if (edited == nullptr || drive == nullptr || edited->GetGearing() == nullptr)
        return true;
    Gearing& gearing = *edited->GetGearing();
    // The base calls WriteDevice for the command input on every write, so this check is what keeps
    // unchanged terms from being set again.
    if (GearingTermsEqual(&gearing, drive->GetGearing()))
        return true;
    const int word = OutputCountsWord(configuration);
    double output = 0.0;
    // The conversion comes before any parameter is set, so a failure here leaves the cache as it
    // was.
    if (!DriveValueOf(*this, word, Travel::kCount, gearing.GetOutputCounts(), &output))
        return false;
    // The ratio is reduced in a separate gearing that holds drive units, because the edited one
    // holds the output counts in scaled units.
    Gearing reduced;
    reduced.SetInputCounts(ToParameterInt(gearing.GetInputCounts()));
    reduced.SetOutputCounts(output);
    ReduceGearingRatio(reduced);
    const int32_t input = ToParameterInt(reduced.GetInputCounts());
    const int32_t outputCounts = ToParameterInt(reduced.GetOutputCounts());
    bool ok = paramTransfer->SetParameterValueInt(step_and_dir_source_transfer::kInputCounts[configuration], input);
    // The call stands before `ok` so that the output counts are set even when setting the input
    // counts failed.
    ok =
        paramTransfer->SetParameterValueInt(step_and_dir_source_transfer::kOutputCounts[configuration], outputCounts) &&
        ok;
    // The edited gearing takes back the reduced whole numbers that were set, with the output
    // counts scaled again: 500 at an effective scale of 2 becomes 1000. The drive-values model
    // gets the same terms, so the next comparison finds them equal.
    gearing.SetInputCounts(input);
    gearing.SetOutputCounts(outputCounts * GetEffectiveScale(word));
    drive->SetGearing(&gearing);
    return ok;
}

bool StepAndDirSourceTransfer::WriteDevice(Device*, int slot, int list)
{
    // The device argument is not needed, since the settings come from the edited command
    // configuration; any slot but the command input gives false.
    return slot == kSlotCommandInput && WriteGearing(list);
}

bool StepAndDirSourceTransfer::ClearSource(ControlSource&, int list)
{
    // The shared slots have no gearing codes.
    if (!IsCommandConfiguration(list))
        return true;
    // Two separate results make sure both terms are set to zero even if the first call fails.
    const bool input = paramTransfer->SetParameterValueInt(step_and_dir_source_transfer::kInputCounts[list], 0);
    const bool output = paramTransfer->SetParameterValueDouble(step_and_dir_source_transfer::kOutputCounts[list], 0.0);
    return input && output;
}

bool StepAndDirSourceTransfer::WriteBlocks()
{
    // Verification is always requested, because the base does not pass its own flag on.
    return paramTransfer->WriteParameterToDrive(step_and_dir_source_transfer::kBlock, true);
}

}  // namespace qvx_drive
