#include "app/editors/IOBoardEditor.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/IOBoard.h"

namespace {

constexpr int kConfigurationClass = 13;
constexpr int kIOBoardClass = 22;
constexpr int kBoardFunction = 7;
constexpr int kSharedDevices = 2;

// Per field: the board's resource group, the most banks the page offers and
// the first drive-configuration device flag of the group's banks.
struct Group {
    int type;
    int most;
    int firstFlag;
};
constexpr std::array<Group, 4> kGroups = {{{0, 1, 7}, {1, 1, 8}, {6, 2, 9}, {7, 2, 11}}};

const Group* GroupOf(int field)
{
    return field >= 0 && field < static_cast<int>(kGroups.size()) ? &kGroups[static_cast<std::size_t>(field)] : nullptr;
}

}  // namespace

bool IOBoardEditor::Open()
{
    // The board's transfer too: the manager makes it only for a drive whose
    // banks are already in use, and the first allocation must be written.
    EnsureTransfers({kConfigurationClass, kIOBoardClass});
    m_board = nullptr;
    if (editedModel == nullptr) {
        return false;
    }
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    qvx_drive::Device* device = lists.FindDeviceForFunction(kBoardFunction);
    if (device == nullptr) {
        std::unique_ptr<qvx_drive::Device> made =
            qvx_drive::CreateDevice(qvx_drive::kDeviceIOBoard, 0, 0, *editedModel);
        if (auto* board = dynamic_cast<qvx_drive::IOBoard*>(made.get())) {
            const qvx_drive::ControlBoardFirmwareSettings& firmware = editedModel->GetControlBoard().GetFirmware();
            for (const Group& group : kGroups) {
                board->SetMaximumModules(group.type, firmware.GetResourceCount(group.type));
            }
            device = lists.AddDevice(std::move(made), kSharedDevices);
        }
    }
    m_board = dynamic_cast<qvx_drive::IOBoard*>(device);
    return m_board != nullptr;
}

int IOBoardEditor::GetTransferId(int)
{
    return kIOBoardClass;
}

bool IOBoardEditor::GetEnum(int field, int& value)
{
    const Group* group = GroupOf(field);
    if (group == nullptr || m_board == nullptr) {
        return false;
    }
    value = m_board->GetModuleCount(group->type);
    return true;
}

bool IOBoardEditor::SetEnum(int field, int value)
{
    const Group* group = GroupOf(field);
    // Only a count the entries offer: the flags below follow it.
    if (group == nullptr || m_board == nullptr || value < 0 ||
        value > std::min(group->most, m_board->GetMaximumModules(group->type))) {
        return false;
    }
    m_board->SetModuleCount(group->type, value);
    qvx_drive::DriveConfigurationSettings& configuration = editedModel->GetControl().GetDriveConfiguration();
    for (int bank = 0; bank < group->most; ++bank) {
        configuration.SetDeviceFlag(group->firstFlag + bank, bank < value);
    }
    return true;
}

bool IOBoardEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    const Group* group = GroupOf(field);
    if (group == nullptr || m_board == nullptr) {
        return false;
    }
    const int last = std::min(group->most, m_board->GetMaximumModules(group->type));
    for (int count = 0; count <= last; ++count) {
        entries.push_back({count, std::to_string(count)});
    }
    return true;
}

bool IOBoardEditor::Validate()
{
    // The board's lines must not be taken by another device.
    return m_board == nullptr || !editedModel->HasSignalConflict(*m_board);
}

bool IOBoardEditor::Apply()
{
    const bool written = WriteTransfers({kConfigurationClass}) && WriteTransfers({kIOBoardClass});
    // The written configuration may have replaced the board: find it again.
    Open();
    return written;
}

void IOBoardEditor::Cancel()
{
    RevertTransfers({kConfigurationClass, kIOBoardClass});
}
