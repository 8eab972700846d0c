/*
 * Keeps the I/O board device of the models in step with the drive configuration's device flags,
 * without any drive traffic of its own. ReadDevice builds a board from the flags for functions 7
 * to 12, starting from either the present board or the firmware's resource counts. WriteDevice
 * merely copies the given board into the drive-values model, and the remaining write steps report
 * success without doing anything.
 */
#include "app/model/transfer/IOBoardTransfer.h"

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/IOBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {
namespace io_board_transfer {

constexpr int kTransferClass = 22;
constexpr int kOptionList = 2;
constexpr int kFunctions[] = {7, 8, 9, 10, 11, 12};
// The I/O types of the board's modules, in the order their counts are set.
constexpr int32_t kIoTypes[] = {0, 1, 6, 7};

std::unique_ptr<Device> NewBoard(DriveModel& model)
{
    return CreateDevice(kDeviceIOBoard, 0, 0, model);
}

}  // namespace io_board_transfer
}  // namespace

IOBoardTransfer::IOBoardTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : OptionTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int IOBoardTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(io_board_transfer::kTransferClass, classes);
}

bool IOBoardTransfer::ReadFromDrive(bool)
{
    return false;
}

bool IOBoardTransfer::NextOption(std::vector<int>& functions)
{
    // The start value is replaced by the six functions together, and since that list no longer
    // matches, the next call ends the walk.
    if (functions == std::vector<int>{kNoFunction}) {
        functions.assign(std::begin(io_board_transfer::kFunctions), std::end(io_board_transfer::kFunctions));
        return true;
    }
    return false;
}

std::unique_ptr<Device> IOBoardTransfer::CloneDevice(const Device& from)
{
    std::unique_ptr<Device> clone = io_board_transfer::NewBoard(*GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

std::unique_ptr<Device> IOBoardTransfer::ReadDevice(std::vector<int>&)
{
    DriveModel& model = *GetSelectedModel();
    const Device* existing = model.GetPowerStage().GetDevices().FindDeviceForFunction(io_board_transfer::kFunctions[0]);
    std::unique_ptr<Device> device = io_board_transfer::NewBoard(model);
    // The cast gives null both when no device was created and when it is not an IOBoard, so one
    // check covers both.
    auto* board = dynamic_cast<IOBoard*>(device.get());
    if (board == nullptr)
        return nullptr;
    if (existing != nullptr) {
        // The base keeps the existing board when the read one equals it.
        board->AssignFrom(*existing);
    } else {
        // Without a board yet, the module limits come from the firmware's resource counts.
        const ControlBoardFirmwareSettings& firmware = model.GetControlBoard().GetFirmware();
        for (int32_t type : io_board_transfer::kIoTypes)
            board->SetMaximumModules(type, firmware.GetResourceCount(type));
    }
    const DriveConfigurationSettings& config = model.GetControl().GetDriveConfiguration();
    const auto flag = [&](int function) { return config.GetDeviceFlag(function); };
    board->SetModuleCount(0, flag(7) ? 1 : 0);
    board->SetModuleCount(1, flag(8) ? 1 : 0);
    // Two flags encode a count: 9 clear gives 0, 9 alone gives 1, and 9 with 10 gives 2. Flag 10
    // without 9 still gives 0. Type 7 uses 11 and 12 in the same way.
    board->SetModuleCount(6, !flag(9) ? 0 : flag(10) ? 2 : 1);
    board->SetModuleCount(7, !flag(11) ? 0 : flag(12) ? 2 : 1);
    return device;
}

bool IOBoardTransfer::WriteDevice(Device* device, std::vector<int>&)
{
    if (device == nullptr)
        return true;
    DeviceLists& drive = driveModel->GetPowerStage().GetDevices();
    // One board covers the six functions, so looking up the first of them is enough to find it.
    if (Device* current = drive.FindDeviceForFunction(io_board_transfer::kFunctions[0])) {
        current->AssignFrom(*device);
    } else {
        // The list takes ownership of what it is given, while device is just a borrowed pointer,
        // so a separate copy is added.
        std::unique_ptr<Device> clone = io_board_transfer::NewBoard(*driveModel);
        if (clone) {
            clone->AssignFrom(*device);
            drive.AddDevice(std::move(clone), io_board_transfer::kOptionList);
        }
    }
    return true;
}

bool IOBoardTransfer::ClearOption(std::vector<int>&)
{
    return true;
}
bool IOBoardTransfer::WriteUnused()
{
    return true;
}
bool IOBoardTransfer::WriteBlocks()
{
    return true;
}

}  // namespace qvx_drive
