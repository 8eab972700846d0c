#pragma once

namespace qvx_drive {
class IDataRequester;
}
namespace qvx_sam {
class StorageAreaImage;
}

namespace kv_drive {

// Moves the adapter's user storage area (area 0) between the drive and its
// image. The image belongs to the registry, not to the loader.
class StorageAreaLoader {
public:
    StorageAreaLoader(qvx_drive::IDataRequester* adapter, qvx_sam::StorageAreaImage* image)
        : m_adapter(adapter),
          m_image(image)
    {
    }

    // Reads the area into the image (16-bit elements); false without a
    // storage part, for an empty area, a failed read or a refused block.
    bool Load();
    // Serialises the image and puts it into the area; false without a
    // storage part, for an area of size 0 and for an image larger than it.
    bool Store();

    qvx_sam::StorageAreaImage* GetImage() const { return m_image; }

private:
    qvx_drive::IDataRequester* m_adapter;
    qvx_sam::StorageAreaImage* m_image;
};

}  // namespace kv_drive
