// A whole project between the session's store and a connected drive.

#include <mutex>

#include "server/projectfiles/KdfProjectReader.h"
#include "server/session/DriveSession.h"
#include "server/session/StorageAreaSizes.h"
#include "server/session/StoreTransferServices.h"
#include "server/store/DriveParameterStore.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kDriveStatusWordId = 0xD0003;
constexpr uint32_t kDriveFirmwareNameId = 0x250018;
constexpr uint32_t kFirmwareVersionTextId = 0x2C0001;
constexpr uint32_t kConfigurationWordId = 0x2C000C;
constexpr uint32_t kFunctionalityBlock = 0x404E0000;
constexpr uint32_t kPowerBoardBlock = 0x40190000;
constexpr uint32_t kControlBoardBlock = 0x40230000;
constexpr uint32_t kSignatureReads[] = {0x660004, 0x660001, 0x660003, 0x660002};
constexpr uint32_t kNetworkStateId = 0x4D000B;
constexpr uint32_t kPreOperational = 0x80;
// Bit 1 of the drive status word: the bridge is disabled already.
constexpr int32_t kBridgeDisabledBit = 0x2;

// Each wait ends once the replies are in; the limits bound a silent drive
// and allow for a slow link.
constexpr auto kIdentityWait = 2000ms;
constexpr auto kFirmwareTextWait = 2000ms;

}  // namespace

int32_t CDriveSession::WriteProjectToDrive()
{
    // Its byte areas come from the storage caches.
    std::lock_guard storage(storageLock_);
    // The read of the firmware name brings the drive's own name along; the
    // project keeps its name.
    {
        std::lock_guard guard(store_->StoreLock());
        store_->storedUserParameters.SaveDriveName();
    }

    manager_->QueueRead(kDriveStatusWordId);
    manager_->QueueRead(kDriveFirmwareNameId);
    manager_->QueueRead(kFirmwareVersionTextId);
    manager_->QueueRead(kFunctionalityBlock);
    manager_->WaitForIdle(kIdentityWait);

    const bool bridgeWasDisabled = (GetStoreInt(kDriveStatusWordId) & kBridgeDisabledBit) != 0;
    std::string firmwareText;
    {
        std::lock_guard guard(store_->StoreLock());
        firmwareText = store_->controlBoardFirmwareValues.GetFirmwareVersion();
        store_->storedUserParameters.RestoreDriveName();
    }

    if (store_->ApplyFirmwareVersion(firmwareText, false) == -1) {
        store_->SetProjectVersionText(store_->GetDriveVersionText());
        return DRIVE_FIRMWARE_IS_NOT_SUPPORTED;
    }

    // The board blocks are read by the block write itself, after it has
    // taken the project's board names and time base: a read queued here
    // could replace them with the drive's first, and the write would then
    // compare the drive with itself and rescale nothing.
    manager_->QueueRead(kFunctionalityBlock);
    SetStoreInt(kNetworkStateId, static_cast<int32_t>(kPreOperational));
    manager_->QueueWrite(kNetworkStateId);
    CommandDisableBridge();

    int32_t result = manager_->WriteProjectBlocks(true, firmwareText);
    std::string notices = transfers_->TakeMessages();

    // The byte areas belong to the project as much as the blocks do: the
    // answer is 1 only when every part reached the drive.
    bool partsWritten = true;
    const int32_t fileStorageSize = GetStoreInt(kFileStorageSizeId);
    if (IsStorageAreaSize(fileStorageSize)) {
        std::vector<uint8_t> area(static_cast<uint32_t>(fileStorageSize), 0);
        CopyBytesOut(static_cast<uint32_t>(area.size()), userStorage_, area.data());
        if (WriteUserMemoryStorage(0, static_cast<uint32_t>(area.size() / 2), area.data()) != 1) {
            partsWritten = false;
            notices += "The user storage was not written into the drive.\n";
        }
    }
    if (!WriteSequenceData(motionEngineStorage_)) {
        partsWritten = false;
        notices += "The index sequence program was not written into the drive.\n";
    }
    if (result == 1 && !partsWritten)
        result = 0;
    ReportTransferNotices(notices);

    if (!bridgeWasDisabled)
        CommandEnableBridge();
    return result;
}

int32_t CDriveSession::ReadProjectFromDrive()
{
    // Its byte areas fill the storage caches.
    std::lock_guard storage(storageLock_);
    ClearReadMarks();
    manager_->QueueRead(kFirmwareVersionTextId);
    manager_->WaitForIdle(kFirmwareTextWait);

    std::string firmwareText;
    {
        std::lock_guard guard(store_->StoreLock());
        firmwareText = store_->controlBoardFirmwareValues.GetFirmwareVersion();
    }
    const bool hasLayout = store_->ApplyFirmwareVersion(firmwareText, false) != -1;
    store_->SetProjectVersionText(store_->GetDriveVersionText());

    manager_->QueueRead(kControlBoardBlock);
    manager_->QueueRead(kPowerBoardBlock);
    for (const uint32_t id : kSignatureReads)
        manager_->QueueRead(id);
    int32_t result = manager_->ReadAllBlocksFromDrive();

    {
        std::lock_guard guard(store_->StoreLock());
        int32_t word = 0;
        store_->GetParameterValueInt(kConfigurationWordId, word);
        store_->projectConfigurationWord = static_cast<uint32_t>(word);
    }
    if (!hasLayout)
        result = DRIVE_FIRMWARE_IS_NOT_SUPPORTED;

    // The answer is 1 only when every part came from the drive.
    std::string notices;
    bool partsRead = true;
    const int32_t fileStorageSize = GetStoreInt(kFileStorageSizeId);
    if (IsStorageAreaSize(fileStorageSize) && !userMemoryRead_) {
        const auto size = static_cast<uint32_t>(fileStorageSize);
        std::vector<uint8_t> area(size, 0);
        // A failed read leaves the cache as it was.
        if (ReadUserMemoryStorage(0, size / 2, area.data()) == 1) {
            if (userStorage_.size() < size)
                userStorage_.resize(size);
            std::copy(area.begin(), area.end(), userStorage_.begin());
            userMemoryRead_ = true;
        } else {
            partsRead = false;
            notices += "The user storage was not read from the drive.\n";
        }
    }
    if (HasStorageArea(kMotionEngineStorageSizeId) && !ReadSequenceData()) {
        partsRead = false;
        notices += "The index sequence program was not read from the drive.\n";
    }
    if (result == 1 && !partsRead)
        result = 0;
    ReportTransferNotices(notices);
    return result;
}

void CDriveSession::ReportTransferNotices(const std::string& notices)
{
    // The log beside the project in hand; without one they stay in the
    // answer alone.
    if (!notices.empty() && !projectFileName_.empty()) {
        if (const std::string notice = AppendProjectLog(projectFileName_, notices); !notice.empty())
            manager_->LogText(notice);
    }
}
