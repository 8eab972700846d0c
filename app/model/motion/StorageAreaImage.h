#pragma once

#include "app/model/motion/StorageRecordSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvx_sam {

class StorageAreaConsumer;

// The in-memory image of a drive's user storage area: keyed records
// serialised into a block of big-endian headers and items, padded to the
// element width and closed by a CRC-16 (low byte first), and parsed back.
class StorageAreaImage {
public:
    StorageAreaImage() = default;
    StorageAreaImage(const StorageAreaImage&) = delete;
    StorageAreaImage& operator=(const StorageAreaImage&) = delete;

    // Element type 0 to 3: width 1, 2, 4 or 8 bytes; other types are ignored.
    void SetElementType(int type);
    int GetElementWidth() const { return m_width; }

    // Registers the consumer once and lets it load the current records.
    void AddConsumer(StorageAreaConsumer* consumer);
    void RemoveConsumer(StorageAreaConsumer* consumer);
    // Deletes the records and forgets the consumers.
    void Clear();

    // Lets every consumer save its records, then builds the block.
    bool Serialize();
    // The last serialised block.
    const std::vector<uint8_t>& GetBuffer() const { return m_block; }
    // Checks the CRC and reads the records; on success every consumer loads
    // them and the set keeps the block. A refused block tells nobody.
    bool Parse(std::size_t size, const uint8_t* bytes);

    StorageRecordSet& Records() { return m_records; }

private:
    std::size_t Trailer() const { return m_width > 2 ? m_width : 2; }

    std::size_t m_width = 1;
    StorageRecordSet m_records;
    std::vector<StorageAreaConsumer*> m_consumers;
    std::vector<uint8_t> m_block;
};

}  // namespace qvx_sam
