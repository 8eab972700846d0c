#pragma once

#include "app/model/motion/SequenceArea.h"
#include "app/model/motion/StorageAreaConsumer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx_drive {

class IDataRequester;

// The program's copy of one drive's motion program: area 0 (index moves,
// one sequence per index number whose only step is its Move step) and area
// 1 (the program's sequences, with the breakpoint slots), and the header
// values of the program image last read or written. Areas own their
// sequences, sequences their steps; references between steps are not
// owned. It keeps records in the user storage area as a consumer of the
// drive's image.
class MotionCache : public qvx_sam::StorageAreaConsumer {
public:
    static constexpr int kAreaCount = 2;

    // Visits steps; the cache tells it the sequence it is in before the
    // sequence's steps are visited.
    class StepWorker {
    public:
        virtual ~StepWorker() = default;
        // False marks the visit failed; the walk goes on.
        virtual bool Visit(Step* step) = 0;
        void SetSequence(Sequence* sequence) { m_sequence = sequence; }
        Sequence* GetSequence() const { return m_sequence; }

    private:
        Sequence* m_sequence = nullptr;
    };

    // Finds the incomplete steps: an invalid step, a Move step without a
    // valid move, an action that is not valid. Lists each sequence holding
    // one once.
    class StepValidator : public StepWorker {
    public:
        bool Visit(Step* step) override;
        bool IsValid() const { return m_valid; }
        const std::vector<Sequence*>& GetInvalidSequences() const { return m_invalidSequences; }

    private:
        bool m_valid = true;
        std::vector<Sequence*> m_invalidSequences;
    };

    MotionCache() = default;
    MotionCache(const MotionCache&) = delete;
    MotionCache& operator=(const MotionCache&) = delete;
    ~MotionCache() override;

    // The program image's header.
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    uint16_t FormatWord1() const { return m_formatWord1; }
    void SetFormatWord1(uint16_t word) { m_formatWord1 = word; }
    // 0 selects the image's record table of Move steps only.
    uint16_t FormatWord2() const { return m_formatWord2; }
    void SetFormatWord2(uint16_t word) { m_formatWord2 = word; }
    uint16_t AreaCount() const { return m_areaCount; }
    void SetAreaCount(uint16_t count) { m_areaCount = count; }
    // The largest size of one area, in 16-bit words.
    uint16_t AreaCapacity() const { return m_areaCapacity; }
    void SetAreaCapacity(uint16_t capacity) { m_areaCapacity = capacity; }

    // Area 0 or 1, both made on first use; null for other indexes.
    SequenceArea* GetArea(int index);
    // 16 for area 0 or 1, else 0.
    int GetSequenceSlotCount(int area);
    // The sequence of the area, made empty on first access; null (and
    // nothing made) for another area or a number outside 0 to 15.
    Sequence* GetSequence(int area, int number);
    // Deletes both areas with their sequences and steps.
    void ClearSequences();

    // Visits every step of every sequence of the area, in order, even after
    // a failed visit; true when every visit succeeded. Another area index
    // visits nothing and answers true.
    bool VisitSteps(int area, StepWorker& worker);
    // Whether a start, wait or test step of the area targets the sequence.
    // It looks at all sixteen slots, so the area keeps sixteen sequences.
    bool IsSequenceReferenced(int area, const Sequence* sequence);
    // Whether a jump, wait or test step of the sequence targets the step.
    bool IsStepReferenced(const Sequence* sequence, const Step* step) const;

    bool IsModified() override { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }
    // The cache stores nothing itself (the program image writes the step
    // texts); clears the modified flag.
    void SaveRecords(qvx_sam::StorageRecordSet& records) override;
    // Clears the modified flag; true.
    bool LoadRecords(qvx_sam::StorageRecordSet& records) override;

private:
    std::string m_name;
    uint16_t m_formatWord1 = 0;
    uint16_t m_formatWord2 = 0;
    uint16_t m_areaCount = 0;
    uint16_t m_areaCapacity = 0;
    std::array<std::unique_ptr<SequenceArea>, kAreaCount> m_areas;
    bool m_modified = false;
};

// The adapter's cache, made empty on first request.
MotionCache* GetMotionCache(IDataRequester* adapter);
// The adapter's cache when it was made; null otherwise.
MotionCache* FindMotionCache(IDataRequester* adapter);
// Deletes the adapter's cache; with null, every cache.
void RemoveMotionCache(IDataRequester* adapter);

}  // namespace qvx_drive
