#pragma once

namespace qvx_drive {
class IDataRequester;
}
namespace qvx_sam {
class StorageAreaImage;
}

namespace kv_drive {

class StorageAreaLoader;

// The holder of every adapter's storage-area image and loader. It is made
// at start-up and destroyed at exit; until it exists the functions below
// answer null and do nothing.
void CreateStorageAreaMaps();
// Deletes every image (cleared first), every loader and the holder.
void DestroyStorageAreaMaps();

// The adapter's image or null; never creates.
qvx_sam::StorageAreaImage* FindStorageAreaImage(qvx_drive::IDataRequester* adapter);
// The adapter's image, made on first request.
qvx_sam::StorageAreaImage* GetStorageAreaImage(qvx_drive::IDataRequester* adapter);
// Clears and deletes the adapter's image, and the loader that works on it.
void ReleaseStorageAreaImage(qvx_drive::IDataRequester* adapter);
// The adapter's loader; on first request one made with the adapter's image,
// loaded once, and kept whatever the load answered.
StorageAreaLoader* GetStorageAreaLoader(qvx_drive::IDataRequester* adapter);
void ReleaseStorageAreaLoader(qvx_drive::IDataRequester* adapter);

}  // namespace kv_drive
