/*
 * Enumerates the two analog outputs as functions and makes a device for each, without moving any
 * parameter. NextOption steps through the functions, and ReadDevice turns a function into an
 * output index for CreateDevice. The write and clear steps do no work and only return a fixed
 * answer.
 */
#include "app/model/transfer/AnalogOutputTransfer.h"

#include "app/model/ControlSignal.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {
namespace analog_output_transfer {

constexpr int kTransferClass = 0;
// Functions 14 and 15 are analog outputs 0 and 1.
constexpr int kFirstFunction = 14;
constexpr int kLastFunction = 15;

}  // namespace analog_output_transfer
}  // namespace

AnalogOutputTransfer::AnalogOutputTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : OptionTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int AnalogOutputTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(analog_output_transfer::kTransferClass, classes);
}

bool AnalogOutputTransfer::ReadFromDrive(bool)
{
    return false;
}

bool AnalogOutputTransfer::NextOption(std::vector<int>& functions)
{
    // An empty list counts as kNoFunction, which starts the walk: empty gives 14, 14 gives 15, and
    // 15 ends it with the list unchanged.
    const int current = functions.empty() ? kNoFunction : functions.front();
    if (current == kNoFunction) {
        functions = {analog_output_transfer::kFirstFunction};
        return true;
    }
    if (current >= analog_output_transfer::kFirstFunction && current < analog_output_transfer::kLastFunction) {
        functions = {current + 1};
        return true;
    }
    return false;
}

std::unique_ptr<Device> AnalogOutputTransfer::CloneDevice(const Device& from)
{
    const ControlSignal* signal = from.GetSignal();
    // A source without a signal is cloned on index 0, and AssignFrom then takes over its state.
    std::unique_ptr<Device> clone =
        CreateDevice(kDeviceAnalogOutput, 0, signal != nullptr ? signal->GetIndex() : 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

std::unique_ptr<Device> AnalogOutputTransfer::ReadDevice(std::vector<int>& functions)
{
    if (functions.empty())
        return nullptr;
    // The output index is the distance from the first function, so function 15 gives output 1.
    return CreateDevice(kDeviceAnalogOutput, 0, functions.front() - analog_output_transfer::kFirstFunction,
                        *GetSelectedModel());
}

// The outputs' own parameters are moved elsewhere; a write that meets a
// changed or switched-off output reports it by answering false.
bool AnalogOutputTransfer::WriteDevice(Device*, std::vector<int>&)
{
    return false;
}
bool AnalogOutputTransfer::ClearOption(std::vector<int>&)
{
    return false;
}
bool AnalogOutputTransfer::WriteUnused()
{
    // There is nothing to write for unused outputs, so this step reports success.
    return true;
}
bool AnalogOutputTransfer::WriteBlocks()
{
    return false;
}

}  // namespace qvx_drive
