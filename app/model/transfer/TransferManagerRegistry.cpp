/*
 * Keeps one transfer manager per adapter in a map that is made on demand. GetTransferManager finds
 * or builds an adapter's entry, and ReleaseTransferManager ends one manager or all of them, after
 * which a later request builds anew. Both reach the map through the same function-local static.
 */
#include "app/model/transfer/TransferManagerRegistry.h"

#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/IDataRequester.h"

namespace kv_drive {

namespace {
namespace transfer_manager_registry {

std::unique_ptr<TransferManagerMap>& MapPointer()
{
    static std::unique_ptr<TransferManagerMap> map;
    return map;
}

}  // namespace transfer_manager_registry
}  // namespace

TransferManagerMap& GetTransferManagerMap()
{
    std::unique_ptr<TransferManagerMap>& map = transfer_manager_registry::MapPointer();
    if (!map)
        map = std::make_unique<TransferManagerMap>();
    return *map;
}

qvx_drive::TransferManager* GetTransferManager(qvx_drive::IDataRequester* adapter)
{
    if (!adapter)
        return nullptr;
    TransferManagerMap& map = GetTransferManagerMap();
    // Indexing inserts a null entry for a new adapter. The reference stays valid if building the
    // manager adds other entries, because std::map does not move its nodes.
    std::unique_ptr<qvx_drive::TransferManager>& manager = map[adapter];
    if (!manager) {
        manager = std::make_unique<qvx_drive::TransferManager>(
            adapter->GetParamTransfer(), qvx_drive::GetDriveModel(adapter, 0), qvx_drive::GetDriveModel(adapter, 1));
    }
    return manager.get();
}

void ReleaseTransferManager(qvx_drive::IDataRequester* adapter)
{
    std::unique_ptr<TransferManagerMap>& map = transfer_manager_registry::MapPointer();
    if (adapter) {
        if (!map)
            return;
        const auto found = map->find(adapter);
        if (found == map->end())
            return;
        // Out of the map before it ends: a subscriber it deletes may ask for
        // the manager again.
        std::unique_ptr<qvx_drive::TransferManager> manager = std::move(found->second);
        map->erase(found);
        manager.reset();
        return;
    }
    if (!map)
        return;
    // Moving the map out leaves the static pointer null at once, so a manager requested during the
    // loop goes into a new map, not into the one being emptied.
    std::unique_ptr<TransferManagerMap> all = std::move(map);
    while (!all->empty()) {
        std::unique_ptr<qvx_drive::TransferManager> manager = std::move(all->begin()->second);
        all->erase(all->begin());
        manager.reset();
    }
}

bool HasTransferManagerMap()
{
    return transfer_manager_registry::MapPointer() != nullptr;
}

}  // namespace kv_drive
