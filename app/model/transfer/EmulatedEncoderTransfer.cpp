/*
 * Moves the settings of one emulated encoder between the model and the drive's parameters, through
 * the hooks of OptionTransfer. NextOption offers a single function set, ReadDevice builds a device
 * from the parameter values, and WriteDevice sets those values from a device, which WriteBlocks
 * sends as one block. The mode decides whether there is a device: a value above 1 gives none, and
 * 0 is what gets written for an unused output. ReadFromDrive requests nothing and returns false.
 */
#include "app/model/transfer/EmulatedEncoderTransfer.h"

#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <climits>

namespace qvx_drive {

namespace {
namespace emulated_encoder_transfer {

constexpr int kTransferClass = 14;
constexpr int kFunction = 16;
constexpr int kDivideAmount = 0x42000B;
constexpr int kMode = 0x42000D;
constexpr int kCountsPerIndex = 0x42000E;
constexpr int kIndexPosition = 0x42000F;
constexpr int kBlock = 0x40420000;

// Accepts the powers of two from 1 to 32; ReadDevice ignores a divider outside this set.
bool IsDivideAmount(int value)
{
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
}

}  // namespace emulated_encoder_transfer
}  // namespace

EmulatedEncoderTransfer::EmulatedEncoderTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                 DriveModel* editedModel_)
    : OptionTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int EmulatedEncoderTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(emulated_encoder_transfer::kTransferClass, classes);
}

bool EmulatedEncoderTransfer::ReadFromDrive(bool)
{
    return false;
}

void EmulatedEncoderTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    // The base fills in all limits first, so the override below must come after it. An unsigned
    // 32-bit period could reach 4294967295, but the value travels through int getters and setters,
    // which end at 2147483647.
    OptionTransfer::GetRange(code, resolution, minimum, maximum);
    // The period is unsigned on the drive, yet kept within the int range.
    if (code == emulated_encoder_transfer::kCountsPerIndex && maximum != nullptr)
        *maximum = INT_MAX;
}

const FixedPointFormat* EmulatedEncoderTransfer::GetFormat(int code)
{
    if (code == emulated_encoder_transfer::kCountsPerIndex)
        return GetFixedPointFormat(false, 32, 0);
    if (code == emulated_encoder_transfer::kIndexPosition)
        return GetFixedPointFormat(true, 32, 0);
    return nullptr;
}

bool EmulatedEncoderTransfer::NextOption(std::vector<int>& functions)
{
    // The enumeration starts from the set holding just kNoFunction and moves to function 16.
    // Called again with that set, it ends with false and leaves the set unchanged.
    if (functions == std::vector<int>{kNoFunction}) {
        functions = {emulated_encoder_transfer::kFunction};
        return true;
    }
    return false;
}

std::unique_ptr<Device> EmulatedEncoderTransfer::CloneDevice(const Device& from)
{
    // Created for the selected model, then filled from the source; the result is null when
    // CreateDevice gives no device.
    std::unique_ptr<Device> clone = CreateDevice(kDeviceEmulatedEncoder, 0, 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

std::unique_ptr<Device> EmulatedEncoderTransfer::ReadDevice(std::vector<int>&)
{
    int mode = 0;
    // An unreadable mode counts as 0, so a device is still built; only a mode above 1 leaves the
    // caller without one.
    if (!paramTransfer->GetParameterValueInt(emulated_encoder_transfer::kMode, mode))
        mode = 0;
    if (mode > 1)
        return nullptr;
    std::unique_ptr<Device> device = CreateDevice(kDeviceEmulatedEncoder, 0, 0, *driveModel);
    auto* encoder = dynamic_cast<EmulatedEncoder*>(device.get());
    if (encoder == nullptr)
        return nullptr;
    encoder->SetMode(mode);
    int value = 0;
    // A failed read or a divider such as 3 leaves the device with the divide amount it was created
    // with.
    if (paramTransfer->GetParameterValueInt(emulated_encoder_transfer::kDivideAmount, value) &&
        emulated_encoder_transfer::IsDivideAmount(value))
        encoder->SetDivideAmount(value);
    // The position is rounded with the divide amount just read.
    if (paramTransfer->GetParameterValueInt(emulated_encoder_transfer::kIndexPosition, value))
        encoder->SetIndexPosition(value);
    if (paramTransfer->GetParameterValueInt(emulated_encoder_transfer::kCountsPerIndex, value))
        encoder->SetOutputCounts(value);
    return device;
}

bool EmulatedEncoderTransfer::WriteDevice(Device* device, std::vector<int>&)
{
    const auto* encoder = dynamic_cast<const EmulatedEncoder*>(device);
    if (encoder == nullptr)
        return false;
    paramTransfer->SetParameterValueInt(emulated_encoder_transfer::kMode, encoder->GetMode());
    paramTransfer->SetParameterValueInt(emulated_encoder_transfer::kDivideAmount, encoder->GetDivideAmount());
    paramTransfer->SetParameterValueInt(emulated_encoder_transfer::kIndexPosition, encoder->GetIndexPosition());
    paramTransfer->SetParameterValueInt(emulated_encoder_transfer::kCountsPerIndex, encoder->GetOutputCounts());
    return true;
}

bool EmulatedEncoderTransfer::ClearOption(std::vector<int>&)
{
    return WriteUnused();
}

bool EmulatedEncoderTransfer::WriteUnused()
{
    // Only the mode is reset; divider, index position and index period keep their values.
    return paramTransfer->SetParameterValueInt(emulated_encoder_transfer::kMode, 0);
}

bool EmulatedEncoderTransfer::WriteBlocks()
{
    return paramTransfer->WriteParameterToDrive(emulated_encoder_transfer::kBlock, false);
}

}  // namespace qvx_drive
