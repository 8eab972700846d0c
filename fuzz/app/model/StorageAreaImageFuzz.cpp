// Feeds the storage-area parser arbitrary blocks: as they come (almost all
// fail the CRC) and sealed with a correct CRC so the record reader sees
// them, at every element width. A block that parses into records must
// serialise and parse again to the same block (an image without records
// serialises to a block too short to parse).

#include "app/model/motion/Crc16.h"
#include "app/model/motion/StorageAreaImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int type = data[0] & 3;
    // An exact-size copy, so a read past the block is a read past the heap block.
    std::vector<uint8_t> raw(data + 1, data + size);
    qvx_sam::StorageAreaImage image;
    image.SetElementType(type);
    image.Parse(raw.size(), raw.empty() ? nullptr : raw.data());

    const std::size_t width = std::size_t{1} << type;
    const std::size_t trailer = width > 2 ? width : 2;
    std::vector<uint8_t> sealed(raw);
    sealed.resize(sealed.size() + trailer, 0);
    const uint16_t crc = qvx_sam::Crc16(sealed.data(), raw.size());
    sealed[sealed.size() - 2] = static_cast<uint8_t>(crc & 0xFF);
    sealed[sealed.size() - 1] = static_cast<uint8_t>(crc >> 8);
    if (image.Parse(sealed.size(), sealed.data()) && image.Records().Count() > 0) {
        image.Serialize();
        const std::vector<uint8_t> once = image.GetBuffer();
        qvx_sam::StorageAreaImage again;
        again.SetElementType(type);
        if (!again.Parse(once.size(), once.data()))
            std::abort();
        again.Serialize();
        if (again.GetBuffer() != once)
            std::abort();
    }
    return 0;
}
