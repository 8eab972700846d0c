/*
 * Answers the device configuration export straight from the live parameter store, without a copy.
 * The four getters for product name, address, baud rate and drive name take the store lock around
 * their read. Blocks, unit scaling and type definitions are handed out without it, so a caller
 * that needs them to stay consistent holds StoreLock() across its work; the mutex is recursive, so
 * the locking getters can still be called then.
 */
#include "server/store/StoreDcfSource.h"

#include "server/store/DriveParameterStore.h"

std::recursive_mutex& CStoreDcfSource::StoreLock() const
{
    return store_.StoreLock();
}

uint32_t CStoreDcfSource::BlockSlotCount() const
{
    return CDriveParameterStore::kBlockTableSize;
}

// A slot can be empty: callers check for null, as CStoreKdfProject::CopyProject does.
CParameterData* CStoreDcfSource::BlockAt(uint32_t index)
{
    return store_.BlockAt(index);
}

UnitScalingTable CStoreDcfSource::UnitScaling() const
{
    return store_.unitScaling.Table();
}

std::string CStoreDcfSource::CurrentVersionText() const
{
    return store_.GetDriveVersionText();
}

const IDcfExportSource::TypeDefinitions& CStoreDcfSource::GetTypeDefinitions() const
{
    return store_.typeDefinitions;
}

std::string CStoreDcfSource::GetProductName() const
{
    std::lock_guard guard(store_.StoreLock());
    return store_.controlBoardValues.GetProductName();
}

std::string CStoreDcfSource::GetDriveAddressText() const
{
    std::lock_guard guard(store_.StoreLock());
    return store_.commTwoParameters.GetDriveAddressText();
}

std::string CStoreDcfSource::GetBaudRateText() const
{
    std::lock_guard guard(store_.StoreLock());
    return store_.commTwoParameters.GetBaudRateText();
}

std::string CStoreDcfSource::GetDriveName() const
{
    std::lock_guard guard(store_.StoreLock());
    return store_.storedUserParameters.GetDriveName();
}
