/*
 * Keeps the keyed records in an ordered map, where the put methods create or replace a record
 * through Find and the getters look one up without creating it.
 */
#include "app/model/motion/StorageRecordSet.h"

namespace qvx_sam {

// Each item costs two bytes more than its data, so items of 3 and 5 bytes give 2 + 3 + 2 + 5 = 12.
uint32_t StorageRecord::BodyLength() const
{
    uint32_t length = 0;
    for (const StorageItem& item : items)
        length += 2 + static_cast<uint32_t>(item.size());
    return length;
}

StorageRecord& StorageRecordSet::Find(const RecordQuery& query)
{
    // Indexing the map inserts a missing record, so lookups that must not create one use find on
    // the map instead.
    StorageRecord& record = m_records[Key{query.type, query.id, query.key}];
    record.type = query.type;
    record.id = query.id;
    record.key = query.key;
    return record;
}

void StorageRecordSet::PutItems(RecordQuery& query, std::vector<StorageItem> items)
{
    // Returning before Find keeps an empty list from creating a record.
    if (items.empty())
        return;
    StorageRecord& record = Find(query);
    record.format = query.format;
    record.items = std::move(items);
}

void StorageRecordSet::PutItem(RecordQuery& query, StorageItem item)
{
    StorageRecord& record = Find(query);
    record.format = query.format;
    record.items.clear();
    record.items.push_back(std::move(item));
}

bool StorageRecordSet::GetItems(RecordQuery& query, std::vector<std::span<const uint8_t>>& items) const
{
    const auto found = m_records.find(Key{query.type, query.id, query.key});
    if (found == m_records.end())
        return false;
    query.format = found->second.format;
    // The spans point into the record's items and dangle once those are replaced or erased.
    items.clear();
    for (const StorageItem& item : found->second.items)
        items.emplace_back(item.data(), item.size());
    return true;
}

bool StorageRecordSet::GetSingleItem(RecordQuery& query, std::span<const uint8_t>& item) const
{
    std::vector<std::span<const uint8_t>> items;
    if (!GetItems(query, items) || items.size() != 1)
        return false;
    item = items[0];
    return true;
}

void StorageRecordSet::ClearType(int32_t type)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        // Erasing returns the next iterator; advancing an erased one would be undefined.
        if (it->second.type == type)
            it = m_records.erase(it);
        else
            ++it;
    }
}

void StorageRecordSet::ClearAll()
{
    m_records.clear();
    m_parsedBlock.clear();
    m_parsedBlock.shrink_to_fit();
}

void StorageRecordSet::Visit(RecordWorker& worker) const
{
    for (const auto& [key, record] : m_records) {
        // Records of other types stay in the set but never reach the worker.
        if (record.type >= 0 && record.type <= 2)
            worker.Visit(record);
    }
}

}  // namespace qvx_sam
