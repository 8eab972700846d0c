#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

namespace qvx_sam {

// Names a record by type, id and key; receives the record's format byte.
struct RecordQuery {
    int32_t type = 0;
    uint16_t id = 0;
    uint32_t key = 0;
    uint8_t format = 0;
};

using StorageItem = std::vector<uint8_t>;

// One keyed record of the user storage area: a list of byte items.
struct StorageRecord {
    int32_t type = 0;
    uint16_t id = 0;
    uint8_t format = 0;
    uint32_t key = 0;
    std::vector<StorageItem> items;

    // The sum over the items of 2 + the item's length.
    uint32_t BodyLength() const;
};

// Visits records (sizing and filling the serialised block).
class RecordWorker {
public:
    virtual ~RecordWorker() = default;
    virtual void Visit(const StorageRecord& record) = 0;
};

// The records of a storage area, in ascending order of type, id and key.
class StorageRecordSet {
public:
    // Replaces the record's items by these (the record is made when
    // missing); an empty list changes nothing.
    void PutItems(RecordQuery& query, std::vector<StorageItem> items);
    // The record (made when missing) gets exactly this item.
    void PutItem(RecordQuery& query, StorageItem item);
    // The record's items in order, referring to the record's own bytes;
    // false when the record does not exist.
    bool GetItems(RecordQuery& query, std::vector<std::span<const uint8_t>>& items) const;
    // True only when the record exists and has exactly one item.
    bool GetSingleItem(RecordQuery& query, std::span<const uint8_t>& item) const;
    void ClearType(int32_t type);
    // Removes every record and releases the parsed block.
    void ClearAll();
    // Calls the worker on every record of types 0, 1 and 2 in set order.
    void Visit(RecordWorker& worker) const;

    std::size_t Count() const { return m_records.size(); }
    // The block the set was last parsed from.
    void KeepBlock(std::vector<uint8_t> block) { m_parsedBlock = std::move(block); }
    const std::vector<uint8_t>& ParsedBlock() const { return m_parsedBlock; }

private:
    using Key = std::tuple<int32_t, uint16_t, uint32_t>;
    StorageRecord& Find(const RecordQuery& query);

    std::map<Key, StorageRecord> m_records;
    std::vector<uint8_t> m_parsedBlock;
};

}  // namespace qvx_sam
