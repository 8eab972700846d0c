/*
 * Serves the connection probe and the project transfers out of the parameter store, adding locks
 * and default results. GetFirmwareVersion, GetProjectConfigurationWord and GetReadEntryId read
 * store members directly and so take the store lock here; the typed accessors leave the locking to
 * the store. The block iterations stand on the store's single read cursor and single write cursor,
 * so the start call comes first and two transfers of one kind cannot interleave. Notices gather
 * under a separate lock until TakeMessages hands them out.
 */
#include "server/session/StoreTransferServices.h"

#include <mutex>
#include <utility>

#include "server/firmware/FirmwareBurn.h"
#include "server/store/DriveParameterStore.h"

void CStoreTransferServices::ResetForNewConnection()
{
    {
        // One hold covers all the queues below, so a thread that takes the store lock sees none of
        // them or all of them emptied.
        std::lock_guard guard(store_.StoreLock());
        store_.amplifierEnableData.ClearQueuedControlWords();
        store_.storeDriveParametersData.ClearQueuedCommands();
        // A command word left by a sequence the lost link cut short would
        // go out ahead of the next sequence's own and spoil it.
        store_.restoreDriveParametersData.ClearQueuedCommands();
        store_.firmwareBurnData.ClearQueuedBlocks();
        // Points queued for the lost link are not sent to the next drive.
        for (PvtPointQueue* queue : {&store_.pvtData.pointQueue, &store_.canOpenCommands.canPointQueue}) {
            queue->ClearPvtQueue();
            queue->ClearSentPoints();
        }
    }
    // Called after the store lock is released, so the lock is not held during the call into the
    // firmware engine.
    burner_.ForgetDriveFirmwareTexts();
}

std::string CStoreTransferServices::GetFirmwareVersion()
{
    std::lock_guard guard(store_.StoreLock());
    return store_.controlBoardFirmwareValues.GetFirmwareVersion();
}

std::int32_t CStoreTransferServices::ApplyFirmwareVersion(const std::string& text)
{
    return store_.ApplyFirmwareVersion(text, false);
}

std::string CStoreTransferServices::GetDriveIdentification()
{
    return store_.GetDriveIdentification();
}

std::string CStoreTransferServices::GetProjectVersionText()
{
    return store_.GetProjectVersionText();
}

std::uint32_t CStoreTransferServices::GetProjectConfigurationWord()
{
    std::lock_guard guard(store_.StoreLock());
    return store_.projectConfigurationWord;
}

std::uint32_t CStoreTransferServices::GetReadEntryId(std::uint32_t blockId)
{
    std::lock_guard guard(store_.StoreLock());
    // 0x230015 gives slot 0x23. An empty slot such as 0x29, or an index past the table, gives a
    // null block and so the id 0.
    const CParameterData* block = store_.BlockAt((blockId >> 16) & 0xFFF);
    return block ? block->ReadEntryId() : 0;
}

std::uint32_t CStoreTransferServices::StartReadIteration()
{
    return store_.StartReadIteration();
}

std::uint32_t CStoreTransferServices::NextReadableBlock()
{
    return store_.NextReadableBlock();
}

std::uint32_t CStoreTransferServices::StartWriteIteration()
{
    return store_.StartWriteIteration();
}

std::uint32_t CStoreTransferServices::NextWritableBlock()
{
    return store_.NextWritableBlock();
}

bool CStoreTransferServices::HasReadAddress(std::uint32_t id)
{
    // Operation 1 asks for the read descriptor; address 0 counts as not readable.
    return store_.GetRequestDescriptor(1, id).address != 0;
}

std::int64_t CStoreTransferServices::GetIntValue(std::uint32_t id)
{
    int32_t value = 0;
    // Any error becomes 0, so the caller cannot tell a failed read from a stored 0.
    if (store_.GetParameterValueInt(id, value) != PARAMETER_OK)
        return 0;
    return value;
}

void CStoreTransferServices::SetIntValue(std::uint32_t id, std::int64_t value)
{
    // Only the low 32 bits reach the store: 4294967295 arrives there as -1.
    store_.SetParameterValueInt(id, static_cast<int32_t>(value));
}

double CStoreTransferServices::GetDoubleValue(std::uint32_t id)
{
    double value = 0.0;
    if (store_.GetParameterValueDouble(id, value) != PARAMETER_OK)
        return 0.0;
    return value;
}

std::string CStoreTransferServices::GetTextValue(std::uint32_t id)
{
    std::string text;
    store_.GetParameterString(id, text);
    return text;
}

void CStoreTransferServices::SetTextValue(std::uint32_t id, const std::string& text)
{
    store_.SetParameterString(id, text);
}

bool CStoreTransferServices::IsFirmwareBurnPending()
{
    return store_.firmwareBurnData.IsDataQueued();
}

bool CStoreTransferServices::IsModeName(const std::string& firmwareText)
{
    return CDriveParameterStore::IsModeName(firmwareText);
}

// Each takes the store lock itself; the write flow calls them without it.
void CStoreTransferServices::PrepareProjectForWrite()
{
    store_.PrepareProjectForWrite();
}

void CStoreTransferServices::RescaleValues(double projectValue, double driveValue)
{
    // A drive without a switching frequency keeps the project's values;
    // the caller learns it.
    if (!store_.RescaleValues(projectValue, driveValue)) {
        // Taken only after the store's rescaling has returned, and appended to, so earlier notices
        // stay until they are collected.
        std::lock_guard guard(messagesLock_);
        messages_ += "The loop gains and profiler slopes were not rescaled from the project's switching "
                     "frequency to the drive's (the drive names none): they keep the project's values.\n";
    }
}

std::string CStoreTransferServices::TakeMessages()
{
    std::lock_guard guard(messagesLock_);
    // Handing out and emptying are one step under the lock, so a notice added meanwhile is neither
    // lost nor returned twice.
    return std::exchange(messages_, {});
}

void CStoreTransferServices::MigrateProjectData(const std::string& projectVersionText, const std::string& firmwareText)
{
    store_.MigrateProjectData(projectVersionText, firmwareText);
}
