/*
 * Converts between a set of storage records and one byte block with padding and a checksum.
 * Serialize first lets the consumers put their records into the set, then measures, fills and
 * seals a new block. Parse verifies the checksum, rebuilds the set from the block and hands it to
 * the consumers. Both directions share the header layout, so they must change together.
 */
#include "app/model/motion/StorageAreaImage.h"

#include "app/model/motion/Crc16.h"
#include "app/model/motion/StorageAreaConsumer.h"

#include <algorithm>

namespace qvx_sam {

namespace {

// Type 1 byte, id 2, format 1, key 4 and body length 4.
constexpr std::size_t kHeaderBytes = 12;

// Adds up the block size of the records that have items.
class AreaSizer : public RecordWorker {
public:
    void Visit(const StorageRecord& record) override
    {
        if (!record.items.empty())
            size += kHeaderBytes + record.BodyLength();
    }
    std::size_t size = 0;
};

// Writes the records that have items into the block.
class AreaFiller : public RecordWorker {
public:
    // Writes without a bounds check, so it must skip exactly the records that AreaSizer skips, and
    // BodyLength must include the two length bytes before each item.
    explicit AreaFiller(uint8_t* out) : m_out(out) {}
    void Visit(const StorageRecord& record) override
    {
        if (record.items.empty())
            return;
        Put(static_cast<uint32_t>(record.type), 1);
        Put(record.id, 2);
        Put(record.format, 1);
        Put(record.key, 4);
        Put(record.BodyLength(), 4);
        for (const StorageItem& item : record.items) {
            Put(static_cast<uint32_t>(item.size()), 2);
            m_out = std::copy(item.begin(), item.end(), m_out);
        }
    }

private:
    // Most significant byte first, as ReadBig expects.
    void Put(uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            *m_out++ = static_cast<uint8_t>(value >> (8 * i));
    }
    uint8_t* m_out;
};

uint32_t ReadBig(const uint8_t* in, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | in[i];
    return value;
}

}  // namespace

void StorageAreaImage::SetElementType(int type)
{
    // Types 0 to 3 give widths of 1, 2, 4 and 8 bytes; others keep the current width.
    if (type >= 0 && type <= 3)
        m_width = std::size_t{1} << type;
}

void StorageAreaImage::AddConsumer(StorageAreaConsumer* consumer)
{
    if (!consumer)
        return;
    if (std::find(m_consumers.begin(), m_consumers.end(), consumer) == m_consumers.end())
        m_consumers.push_back(consumer);
    // A consumer added after a parse still gets the current records; adding one again only reloads
    // it.
    consumer->LoadRecords(m_records);
}

void StorageAreaImage::RemoveConsumer(StorageAreaConsumer* consumer)
{
    m_consumers.erase(std::remove(m_consumers.begin(), m_consumers.end(), consumer), m_consumers.end());
}

void StorageAreaImage::Clear()
{
    m_records.ClearAll();
    m_consumers.clear();
}

bool StorageAreaImage::Serialize()
{
    for (StorageAreaConsumer* consumer : m_consumers)
        consumer->SaveRecords(m_records);
    AreaSizer sizer;
    m_records.Visit(sizer);
    // Rounds up to whole elements: 21 bytes at width 4 become 24. The checksum covers this zero
    // padding too.
    const std::size_t padded = (sizer.size + m_width - 1) / m_width * m_width;
    std::vector<uint8_t> block(padded + Trailer(), 0);
    AreaFiller filler(block.data());
    m_records.Visit(filler);
    const uint16_t crc = Crc16(block.data(), block.size() - Trailer());
    // The checksum is stored low byte first, unlike the header fields.
    block[block.size() - 2] = static_cast<uint8_t>(crc & 0xFF);
    block[block.size() - 1] = static_cast<uint8_t>(crc >> 8);
    m_block = std::move(block);
    return true;
}

bool StorageAreaImage::Parse(std::size_t size, const uint8_t* bytes)
{
    // A block that fails here or on the checksum leaves the current records as they were.
    if (!bytes || size < 2 || size < Trailer())
        return false;
    const std::size_t data = size - Trailer();
    const uint16_t stored = static_cast<uint16_t>(bytes[size - 2] | bytes[size - 1] << 8);
    if (Crc16(bytes, data) != stored)
        return false;

    m_records.ClearAll();
    // A block refused part way leaves no records of it behind: a later store
    // must not write a half-read set back.
    auto refuse = [this] {
        m_records.ClearAll();
        return false;
    };
    if (data < kHeaderBytes)
        return refuse();
    std::size_t position = 0;
    // Twelve bytes or fewer cannot hold a record with items, so they are taken as padding, which
    // is at most seven bytes.
    while (data - position > kHeaderBytes) {
        const uint8_t* header = bytes + position;
        const uint32_t type = header[0];
        if (type > 2)
            return refuse();
        RecordQuery query;
        query.type = static_cast<int32_t>(type);
        query.id = static_cast<uint16_t>(ReadBig(header + 1, 2));
        query.format = header[3];
        query.key = ReadBig(header + 4, 4);
        const std::size_t body = ReadBig(header + 8, 4);
        position += kHeaderBytes;
        // Comparing with the bytes left, rather than adding to the position, avoids overflow from
        // a huge length.
        if (body > data - position)
            return refuse();
        std::vector<StorageItem> items;
        std::size_t used = 0;
        while (used < body) {
            // Each item needs its two length bytes, and the items must fill the body exactly.
            if (body - used < 2)
                return refuse();
            const std::size_t length = ReadBig(bytes + position + used, 2);
            if (length > body - used - 2)
                return refuse();
            const uint8_t* item = bytes + position + used + 2;
            items.emplace_back(item, item + length);
            used += 2 + length;
        }
        position += body;
        // A record that repeats the keys of an earlier one replaces its
        // items; one without items is not kept.
        m_records.PutItems(query, std::move(items));
    }
    // Consumers are called last, so they only see a completely read set.
    m_records.KeepBlock(std::vector<uint8_t>(bytes, bytes + size));
    for (StorageAreaConsumer* consumer : m_consumers)
        consumer->LoadRecords(m_records);
    return true;
}

}  // namespace qvx_sam
