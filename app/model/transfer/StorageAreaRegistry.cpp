#include "app/model/transfer/StorageAreaRegistry.h"

#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/StorageAreaLoader.h"

#include <map>
#include <memory>

namespace kv_drive {

namespace {

struct StorageAreaMaps {
    std::map<qvx_drive::IDataRequester*, std::unique_ptr<qvx_sam::StorageAreaImage>> images;
    std::map<qvx_drive::IDataRequester*, std::unique_ptr<StorageAreaLoader>> loaders;
};

std::unique_ptr<StorageAreaMaps>& Holder()
{
    static std::unique_ptr<StorageAreaMaps> holder;
    return holder;
}

}  // namespace

void CreateStorageAreaMaps()
{
    if (!Holder())
        Holder() = std::make_unique<StorageAreaMaps>();
}

void DestroyStorageAreaMaps()
{
    std::unique_ptr<StorageAreaMaps> holder = std::move(Holder());
    if (!holder)
        return;
    for (auto& [adapter, image] : holder->images)
        image->Clear();
    holder->loaders.clear();
    holder->images.clear();
}

qvx_sam::StorageAreaImage* FindStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!Holder())
        return nullptr;
    const auto found = Holder()->images.find(adapter);
    return found == Holder()->images.end() ? nullptr : found->second.get();
}

qvx_sam::StorageAreaImage* GetStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!Holder())
        return nullptr;
    std::unique_ptr<qvx_sam::StorageAreaImage>& image = Holder()->images[adapter];
    if (!image)
        image = std::make_unique<qvx_sam::StorageAreaImage>();
    return image.get();
}

void ReleaseStorageAreaImage(qvx_drive::IDataRequester* adapter)
{
    if (!Holder())
        return;
    const auto found = Holder()->images.find(adapter);
    if (found == Holder()->images.end())
        return;
    std::unique_ptr<qvx_sam::StorageAreaImage> image = std::move(found->second);
    Holder()->images.erase(found);
    // The adapter's loader points at the image: it goes with it.
    Holder()->loaders.erase(adapter);
    image->Clear();
}

StorageAreaLoader* GetStorageAreaLoader(qvx_drive::IDataRequester* adapter)
{
    if (!Holder())
        return nullptr;
    const auto found = Holder()->loaders.find(adapter);
    if (found != Holder()->loaders.end())
        return found->second.get();
    auto loader = std::make_unique<StorageAreaLoader>(adapter, GetStorageAreaImage(adapter));
    loader->Load();
    StorageAreaLoader* result = loader.get();
    Holder()->loaders[adapter] = std::move(loader);
    return result;
}

void ReleaseStorageAreaLoader(qvx_drive::IDataRequester* adapter)
{
    if (Holder())
        Holder()->loaders.erase(adapter);
}

}  // namespace kv_drive
