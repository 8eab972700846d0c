#include "app/model/transfer/StorageAreaLoader.h"

#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/IStorageTransfer.h"

#include <vector>

namespace kv_drive {

namespace {
namespace storage_area_loader {

constexpr int kUserArea = 0;
// The user storage areas drives have are a few kilobytes; a length beyond
// this bound is not a storage area and is not read.
constexpr int kMaxUserAreaBytes = 1024 * 1024;

}  // namespace storage_area_loader
}  // namespace

bool StorageAreaLoader::Load()
{
    qvx_drive::IStorageTransfer* storage = m_adapter ? m_adapter->GetStorageTransfer() : nullptr;
    if (!storage || !m_image)
        return false;
    m_image->SetElementType(1);
    const int length = storage->GetStorageLength(storage_area_loader::kUserArea);
    if (length <= 0 || length > storage_area_loader::kMaxUserAreaBytes)
        return false;
    // The drive reads whole 16-bit words: an odd length gets a byte more.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(length + (length & 1)), 0);
    if (!storage->GetStorage(storage_area_loader::kUserArea, buffer.data(), length))
        return false;
    return m_image->Parse(buffer.size(), buffer.data());
}

bool StorageAreaLoader::Store()
{
    qvx_drive::IStorageTransfer* storage = m_adapter ? m_adapter->GetStorageTransfer() : nullptr;
    if (!storage || !m_image)
        return false;
    const int size = storage->GetStorageSize(storage_area_loader::kUserArea);
    if (size <= 0)
        return false;
    m_image->Serialize();
    const std::vector<uint8_t>& block = m_image->GetBuffer();
    if (block.size() > static_cast<std::size_t>(size))
        return false;
    return storage->PutStorage(storage_area_loader::kUserArea, block.data(), static_cast<int>(block.size()));
}

}  // namespace kv_drive
