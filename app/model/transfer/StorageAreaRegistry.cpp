/*
 * Keeps one storage-area image and one loader per adapter in two maps, both held by a single
 * process-wide holder. A request for a loader also makes the adapter's image, and the loader then
 * keeps a raw pointer to it, so a loader must not outlive its image. CreateStorageAreaMaps has to
 * run first, because every lookup and release checks the holder. There is no locking around the
 * maps.
 */
#include "app/model/transfer/StorageAreaRegistry.h"

#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/StorageAreaLoader.h"

#include <map>
#include <memory>

namespace kv_drive {

namespace {
namespace storage_area_registry {

struct StorageAreaMaps {
    std::map<qvx_drive::IDataRequester*, std::unique_ptr<qvx_sam::StorageAreaImage>> images;
    std::map<qvx_drive::IDataRequester*, std::unique_ptr<StorageAreaLoader>> loaders;
};

std::unique_ptr<StorageAreaMaps>& Holder()
{
    static std::unique_ptr<StorageAreaMaps> holder;
    return holder;
}

}  // namespace storage_area_registry
}  // namespace

void CreateStorageAreaMaps()
{
    // A second call leaves the existing maps and the pointers handed out from them intact.
    if (!storage_area_registry::Holder())
        storage_area_registry::Holder() = std::make_unique<storage_area_registry::StorageAreaMaps>();
}

void DestroyStorageAreaMaps()
{
    // Moving the holder out leaves null behind, so a registry call made during the teardown finds
    // no maps instead of half-emptied ones.
    std::unique_ptr<storage_area_registry::StorageAreaMaps> holder = std::move(storage_area_registry::Holder());
    if (!holder)
        return;
    for (auto& [adapter, image] : holder->images)
        image->Clear();
    // Loaders go before the images they point at.
    holder->loaders.clear();
    holder->images.clear();
}

qvx_sam::StorageAreaImage* FindStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!storage_area_registry::Holder())
        return nullptr;
    const auto found = storage_area_registry::Holder()->images.find(adapter);
    return found == storage_area_registry::Holder()->images.end() ? nullptr : found->second.get();
}

qvx_sam::StorageAreaImage* GetStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!storage_area_registry::Holder())
        return nullptr;
    // The index operator inserts an empty slot for a new adapter, and the reference lets the next
    // step fill it in place.
    std::unique_ptr<qvx_sam::StorageAreaImage>& image = storage_area_registry::Holder()->images[adapter];
    if (!image)
        image = std::make_unique<qvx_sam::StorageAreaImage>();
    return image.get();
}

void ReleaseStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!storage_area_registry::Holder())
        return;
    const auto found = storage_area_registry::Holder()->images.find(adapter);
    if (found == storage_area_registry::Holder()->images.end())
        return;
    // Ownership is taken out of the map before the erase, which would otherwise delete the image
    // before it is cleared.
    std::unique_ptr<qvx_sam::StorageAreaImage> image = std::move(found->second);
    storage_area_registry::Holder()->images.erase(found);
    // The adapter's loader points at the image: it goes with it.
    storage_area_registry::Holder()->loaders.erase(adapter);
    image->Clear();
}

StorageAreaLoader* GetStorageAreaLoader(qvx_drive::IDataRequester* adapter)
{
    if (!storage_area_registry::Holder())
        return nullptr;
    const auto found = storage_area_registry::Holder()->loaders.find(adapter);
    if (found != storage_area_registry::Holder()->loaders.end())
        return found->second.get();
    auto loader = std::make_unique<StorageAreaLoader>(adapter, GetStorageAreaImage(adapter));
    // The answer is dropped, so a failed load is not retried by later requests; releasing the
    // loader first makes the next request load again.
    loader->Load();
    StorageAreaLoader* result = loader.get();
    storage_area_registry::Holder()->loaders[adapter] = std::move(loader);
    return result;
}

void ReleaseStorageAreaLoader(qvx_drive::IDataRequester* adapter)
{
    // The image stays in its map, and a loader made later works on that same image.
    if (storage_area_registry::Holder())
        storage_area_registry::Holder()->loaders.erase(adapter);
}

}  // namespace kv_drive
