#pragma once

#include "app/model/motion/SequenceArea.h"
#include "app/model/motion/StorageAreaConsumer.h"

#include <array>
#include <memory>

namespace qvx_drive {

class IDataRequester;

// The program's copy of one drive's motion program: area 0 (index moves)
// and area 1 (the program's sequences, with the breakpoint slots). It keeps
// records in the user storage area as a consumer of the drive's image.
class MotionCache : public qvx_sam::StorageAreaConsumer {
public:
    static constexpr int kAreaCount = 2;

    MotionCache() = default;
    MotionCache(const MotionCache&) = delete;
    MotionCache& operator=(const MotionCache&) = delete;
    ~MotionCache() override;

    // Area 0 or 1, both made on first use; null for other indexes.
    SequenceArea* GetArea(int index);
    // Deletes both areas with their sequences and steps.
    void ClearSequences();

    bool IsModified() override { return m_modified; }
    void SetModified() { m_modified = true; }
    // The cache stores nothing itself; clears the modified flag.
    void SaveRecords(qvx_sam::StorageRecordSet& records) override;
    // Clears the modified flag; true.
    bool LoadRecords(qvx_sam::StorageRecordSet& records) override;

private:
    std::array<std::unique_ptr<SequenceArea>, kAreaCount> m_areas;
    bool m_modified = false;
};

// The adapter's cache, made empty on first request.
MotionCache* GetMotionCache(IDataRequester* adapter);
// Deletes the adapter's cache; with null, every cache.
void RemoveMotionCache(IDataRequester* adapter);

}  // namespace qvx_drive
