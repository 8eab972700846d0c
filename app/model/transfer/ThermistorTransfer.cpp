/*
 * Translates between a thermistor device and one integer parameter that packs its mode and option.
 * OptionTransfer is given a single function to visit, and for it the device is built from the
 * stored number or the number is set from the device. Setting the number and sending it are
 * separate: WriteDevice and WriteUnused only set it, and WriteBlocks sends the block.
 */
#include "app/model/transfer/ThermistorTransfer.h"

#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/Thermistor.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {
namespace thermistor_transfer {

constexpr int kTransferClass = 42;
constexpr int kFunction = 13;
constexpr int kSetting = 0x1B0006;
constexpr int kBlock = 0x401B0000;

// The drive's value: 1 = mode 0, 2 = mode 1 with option 1, 3 = mode 1 with
// option 0; 0 = not used.
enum SettingValue { kUnused = 0, kMode0 = 1, kMode1Option1 = 2, kMode1Option0 = 3 };

}  // namespace thermistor_transfer
}  // namespace

ThermistorTransfer::ThermistorTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                       DriveModel* editedModel_)
    : OptionTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int ThermistorTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(thermistor_transfer::kTransferClass, classes);
}

bool ThermistorTransfer::ReadFromDrive(bool)
{
    // Makes no drive request and always answers false; ReadDevice works from the value the
    // parameter transfer already holds.
    return false;
}

bool ThermistorTransfer::NextOption(std::vector<int>& functions)
{
    // The walk has one stop: from kNoFunction it moves to function 13, and the next call answers
    // false and leaves the list unchanged.
    if (functions == std::vector<int>{kNoFunction}) {
        functions = {thermistor_transfer::kFunction};
        return true;
    }
    return false;
}

std::unique_ptr<Device> ThermistorTransfer::CloneDevice(const Device& from)
{
    // The copy is created for whichever model is selected at the time, and null is passed on if no
    // device could be made.
    std::unique_ptr<Device> clone = CreateDevice(kDeviceThermistor, 0, 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

std::unique_ptr<Device> ThermistorTransfer::ReadDevice(std::vector<int>&)
{
    int value = thermistor_transfer::kUnused;
    // A failed read counts as unused, so it yields no device rather than one with a guessed mode.
    if (!paramTransfer->GetParameterValueInt(thermistor_transfer::kSetting, value))
        value = thermistor_transfer::kUnused;
    // Only 1 to 3 describe a thermistor; 0 and, for example, 7 both give no device.
    if (value < thermistor_transfer::kMode0 || value > thermistor_transfer::kMode1Option0)
        return nullptr;
    std::unique_ptr<Device> device = CreateDevice(kDeviceThermistor, 0, 0, *driveModel);
    // This pointer only borrows the object; device keeps ownership and is what the caller
    // receives.
    auto* thermistor = dynamic_cast<Thermistor*>(device.get());
    if (thermistor == nullptr)
        return nullptr;
    if (value == thermistor_transfer::kMode0) {
        thermistor->SetMode(0);
    } else {
        thermistor->SetMode(1);
        thermistor->SetOption(value == thermistor_transfer::kMode1Option1 ? 1 : 0);
    }
    return device;
}

bool ThermistorTransfer::WriteDevice(Device* device, std::vector<int>&)
{
    const auto* thermistor = dynamic_cast<const Thermistor*>(device);
    if (thermistor == nullptr)
        return false;
    // The inverse of ReadDevice: mode 1 with option 1 gives 2 and is read back as the same pair.
    // Any mode other than 0 is treated as mode 1, and any option other than 1 as option 0.
    const int value = thermistor->GetMode() == 0     ? thermistor_transfer::kMode0
                      : thermistor->GetOption() == 1 ? thermistor_transfer::kMode1Option1
                                                     : thermistor_transfer::kMode1Option0;
    paramTransfer->SetParameterValueInt(thermistor_transfer::kSetting, value);
    return true;
}

bool ThermistorTransfer::ClearOption(std::vector<int>&)
{
    // Nothing is set per option; the unused state is a value of the shared parameter, which
    // WriteUnused sets.
    return true;
}

bool ThermistorTransfer::WriteUnused()
{
    return paramTransfer->SetParameterValueInt(thermistor_transfer::kSetting, thermistor_transfer::kUnused);
}

bool ThermistorTransfer::WriteBlocks()
{
    // Sent without verification, and it must come after the value has been set.
    return paramTransfer->WriteParameterToDrive(thermistor_transfer::kBlock, false);
}

}  // namespace qvx_drive
