#pragma once

#include "app/model/transfer/TransferManager.h"

#include <map>
#include <memory>

namespace qvx_drive {
class IDataRequester;
}

namespace kv_drive {

using TransferManagerMap = std::map<qvx_drive::IDataRequester*, std::unique_ptr<qvx_drive::TransferManager>>;

// The map of every adapter's manager, made empty on first use.
TransferManagerMap& GetTransferManagerMap();
// The adapter's manager; on first request one built from the adapter's
// parameter access and its two drive models.
qvx_drive::TransferManager* GetTransferManager(qvx_drive::IDataRequester* adapter);
// With an adapter: deletes its manager (nothing when there is none). With
// null: deletes every manager and the map.
void ReleaseTransferManager(qvx_drive::IDataRequester* adapter);
// Whether the map exists (for the application's exit and the tests).
bool HasTransferManagerMap();

}  // namespace kv_drive
