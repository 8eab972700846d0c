/*
 * Moves the electronic gearing of command configurations 0 and 1 between the drive's parameters
 * and the two models, and supplies the second-encoder device that stands for the auxiliary encoder
 * as a command source. On a read, ReadDevice first stores the gearing and then decides whether
 * that configuration gets a device. On a write, the edited gearing is reduced, compared with the
 * drive-values copy and put into the server's cache, or neutral terms go there instead.
 * WriteBlocks then sends the whole parameter class, so it has to run after those cache writes.
 */
#include "app/model/transfer/FollowingSourceTransfer.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Gearing.h"
#include "app/model/transfer/CommandGearing.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/GearingRatio.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {
namespace following_source_transfer {

constexpr int kTransferClass = 19;
// Bit 30 is set, so this addresses the whole of parameter class 0x3D, to which the codes below
// belong.
constexpr int kBlock = 0x403D0000;
// Per configuration 0 and 1.
constexpr int kInputCounts[2] = {0x3D0000, 0x3D0005};
constexpr int kOutputCounts[2] = {0x3D0011, 0x3D0012};
// The 16-bit integer codes of the auxiliary input block.
constexpr int kSixteenBitCodes[] = {0x3D0000, 0x3D0001, 0x3D0005, 0x3D0006};
constexpr int kUnitCount = 12;

}  // namespace following_source_transfer
}  // namespace

FollowingSourceTransfer::FollowingSourceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                 DriveModel* editedModel_)
    : SourceTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int FollowingSourceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(following_source_transfer::kTransferClass, classes);
}

bool FollowingSourceTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(following_source_transfer::kBlock, verified);
}

void FollowingSourceTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0, lo = 0.0, hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // Input counts start at 1 whatever lower limit the format gives; the neutral input term of 1
    // is still in range.
    if (code == following_source_transfer::kInputCounts[0] || code == following_source_transfer::kInputCounts[1])
        lo = 1.0;
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

const FixedPointFormat* FollowingSourceTransfer::GetFormat(int code)
{
    for (int sixteen : following_source_transfer::kSixteenBitCodes) {
        if (code == sixteen)
            return GetFixedPointFormat(true, 16, 0);
    }
    // The output counts, 0x3D0011 and 0x3D0012, end up here and get no 16-bit format.
    return nullptr;
}

bool FollowingSourceTransfer::NextSource(ControlSource& cursor)
{
    // The walk yields a single source: the default cursor moves on to auxiliary encoder 0, and the
    // next call, seeing that kind, ends it.
    if (cursor.GetKind() != kSourceDefault)
        return false;
    cursor = ControlSource(kSourceAuxiliaryEncoder, 0);
    return true;
}

std::unique_ptr<Device> FollowingSourceTransfer::CloneDevice(const Device& from)
{
    std::unique_ptr<Device> clone = CreateDevice(kDeviceSecondEncoder, 0, 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

void FollowingSourceTransfer::AfterRevert()
{
    // Gearing sits in the command configurations, not in the device, so reverting the device alone
    // would not cover it.
    SyncGearing(*driveModel, *editedModel);
}

std::unique_ptr<Device> FollowingSourceTransfer::ReadDevice(ControlSource&, int slot, int list)
{
    // ReadGearing is also called for its effect on the model: the gearing is stored even when the
    // command source checked below is not the auxiliary encoder and no device results.
    if (slot != kSlotCommandInput || !ReadGearing(list))
        return nullptr;
    const CommandConfiguration* configuration = CommandConfigurationOf(*GetSelectedModel(), list);
    const ControlSource* command = configuration ? configuration->GetSource(kSlotCommandInput) : nullptr;
    if (command == nullptr || command->GetKind() != kSourceAuxiliaryEncoder)
        return nullptr;
    return CreateDevice(kDeviceSecondEncoder, 0, 0, *GetSelectedModel());
}

bool FollowingSourceTransfer::ReadGearing(int configuration)
{
    CommandConfiguration* target = CommandConfigurationOf(*GetSelectedModel(), configuration);
    // The configuration check also guards the two-element code arrays, which are indexed with this
    // number below.
    if (target == nullptr || !IsCommandConfiguration(configuration))
        return false;
    int input = 0;
    int output = 0;
    const bool readInput =
        paramTransfer->GetParameterValueInt(following_source_transfer::kInputCounts[configuration], input);
    const bool readOutput =
        paramTransfer->GetParameterValueInt(following_source_transfer::kOutputCounts[configuration], output);
    // Both terms must have arrived before anything is stored, so a half-read ratio never replaces
    // the old one.
    if (!readInput || !readOutput)
        return false;
    Gearing gearing;
    const Unit* count = UnitRegistry::Instance().GetUnit(following_source_transfer::kUnitCount);
    gearing.SetUnit(0, count);
    gearing.SetUnit(1, count);
    gearing.SetInputCounts(input);
    gearing.SetOutputCounts(output);
    target->SetGearing(&gearing);
    return true;
}

bool FollowingSourceTransfer::WriteGearing(int configuration)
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
    // The edited gearing is changed in place, so its terms are already the reduced ones when they
    // are compared. An edited 4000:2000 turns into 2:1 and, with 2:1 already in the drive values,
    // nothing is sent.
    Gearing& gearing = *edited->GetGearing();
    ReduceGearingRatio(gearing);
    const Gearing* current = drive->GetGearing();
    if (GearingTermsEqual(&gearing, current))
        return true;
    // Without a drive-values gearing both current terms count as 0, so a nonzero edited term
    // differs and is sent.
    const double currentInput = current ? current->GetInputCounts() : 0.0;
    const double currentOutput = current ? current->GetOutputCounts() : 0.0;
    bool ok = true;
    double stored = 0.0;
    // The terms are compared one by one, so an unchanged one is not sent again. Going from 2:1 to
    // 3:1 sends the input counts alone; the value handed back in stored then replaces the edited
    // term.
    if (gearing.GetInputCounts() != currentInput &&
        SendField(*this, *paramTransfer, following_source_transfer::kInputCounts[configuration], Travel::kCount,
                  gearing.GetInputCounts(), false, true, &ok, &stored))
        gearing.SetInputCounts(stored);
    if (gearing.GetOutputCounts() != currentOutput &&
        SendField(*this, *paramTransfer, following_source_transfer::kOutputCounts[configuration], Travel::kInt,
                  gearing.GetOutputCounts(), false, true, &ok, &stored))
        gearing.SetOutputCounts(stored);
    // The drive values take over the edited terms, so an unchanged gearing compares equal on the
    // next call.
    drive->SetGearing(&gearing);
    return true;
}

bool FollowingSourceTransfer::WriteNeutralGearing(int configuration)
{
    if (!IsCommandConfiguration(configuration))
        return true;
    // Both results are collected first: chaining the two calls with && would skip the output
    // counts when the input store fails.
    const bool input = paramTransfer->SetParameterValueInt(following_source_transfer::kInputCounts[configuration], 1);
    const bool output = paramTransfer->SetParameterValueInt(following_source_transfer::kOutputCounts[configuration], 0);
    return input && output;
}

bool FollowingSourceTransfer::WriteDevice(Device*, int slot, int list)
{
    // The list is the configuration number here. A device in a slot other than the command input
    // leaves that configuration with neutral terms.
    return slot == kSlotCommandInput ? WriteGearing(list) : WriteNeutralGearing(list);
}

bool FollowingSourceTransfer::ClearSource(ControlSource&, int list)
{
    return WriteNeutralGearing(list);
}

bool FollowingSourceTransfer::WriteUnused(int list)
{
    if (!IsCommandConfiguration(list))
        return true;
    const CommandConfiguration* configuration = CommandConfigurationOf(*editedModel, list);
    // The edited gearing flag decides here: an enabled gearing is still written with its own
    // terms, and otherwise the codes are set to 1 and 0 so that no earlier ratio stays in them.
    if (configuration != nullptr && configuration->IsGearingEnabled())
        return WriteGearing(list);
    return WriteNeutralGearing(list);
}

bool FollowingSourceTransfer::WriteBlocks()
{
    // The integer stores above reach the server's cache only; this class write is what carries
    // them to the drive.
    return paramTransfer->WriteParameterToDrive(following_source_transfer::kBlock, true);
}

}  // namespace qvx_drive
