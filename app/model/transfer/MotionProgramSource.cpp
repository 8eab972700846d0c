/*
 * Keeps one source of motion-program moves per adapter in a process-wide map, and carries
 * breakpoints over a reload of the program. The map has to be created first; until then, and again
 * once it is destroyed, requests answer null. The first request for an adapter constructs, enters
 * and loads its source, and later ones return the same object, which the map owns until it is
 * released.
 */
#include "app/model/transfer/MotionProgramSource.h"

#include "app/model/motion/MotionCache.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/StorageAreaRegistry.h"

#include <map>
#include <memory>

namespace kv_drive {

namespace {
namespace motion_program_source {

// An index for the cache's GetArea, not the number of the storage area that StoreProgram writes,
// which is 2.
constexpr int kProgramArea = 1;

using SourceMap = std::map<qvx_drive::IDataRequester*, std::unique_ptr<MotionProgramSource>>;

std::unique_ptr<SourceMap>& MapPointer()
{
    static std::unique_ptr<SourceMap> map;
    return map;
}

}  // namespace motion_program_source
}  // namespace

MotionProgramSource::MotionProgramSource(qvx_drive::IDataRequester* adapter) : m_adapter(adapter)
{
    CreateProgramImageMap();
}

MotionProgramSource::~MotionProgramSource()
{
    kv_ii::UnregisterMoveSource(this);
    DestroyProgramImageMap();
}

bool MotionProgramSource::Load()
{
    // Called for its effect alone, before the two lookups; a missing program image does not fail
    // the load.
    GetProgramImage(m_adapter);
    qvx_drive::MotionCache* cache = qvx_drive::GetMotionCache(m_adapter);
    qvx_sam::StorageAreaImage* image = FindStorageAreaImage(m_adapter);
    if (cache && image)
        image->AddConsumer(cache);
    kv_ii::RegisterMoveSource(this);
    kv_ii::UnregisterMoveSource(this);
    return cache != nullptr;
}

bool MotionProgramSource::StoreProgram()
{
    qvx_drive::ProgramImage* image = GetProgramImage(m_adapter);
    return image ? image->WriteToDrive() : false;
}

bool MotionProgramSource::LoadIndexTables()
{
    struct Noted {
        bool inUse = false;
        int sequenceNumber = 0;
        int stepIndex = 0;
    };
    // Positions are noted as numbers, because pointers to steps would not outlast a read that
    // replaces the areas.
    Noted noted[qvx_drive::SequenceArea::kBreakpointSlots];
    qvx_drive::MotionCache* cache = qvx_drive::GetMotionCache(m_adapter);
    if (qvx_drive::SequenceArea* area = cache->GetArea(motion_program_source::kProgramArea)) {
        for (int slot = 0; slot < qvx_drive::SequenceArea::kBreakpointSlots; ++slot)
            noted[slot].inUse = area->GetBreakpointPosition(slot, &noted[slot].sequenceNumber, &noted[slot].stepIndex);
    }

    const bool ok = IsProgramImageValid(m_adapter);

    // The read may have replaced the areas: ask again.
    if (qvx_drive::SequenceArea* area = cache->GetArea(motion_program_source::kProgramArea)) {
        area->ClearBreakpoints();
        for (const Noted& slot : noted) {
            if (!slot.inUse)
                continue;
            // A breakpoint at step index 5 of sequence 3 returns only if sequence 3 is still there
            // with at least 6 steps.
            qvx_drive::Sequence* sequence = area->FindSequence(slot.sequenceNumber);
            if (sequence && sequence->GetStepCount() > slot.stepIndex)
                area->SetBreakpoint(slot.sequenceNumber, sequence->GetStep(slot.stepIndex), 1);
        }
    }

    // Cleared before the subscribers take up the moves, so that one asking for the current move
    // gets none from the old program.
    currentMove = nullptr;
    kv_ii::RegisterMoveSource(this);
    kv_ii::UnregisterMoveSource(this);
    return ok;
}

void CreateMotionProgramSourceMap()
{
    if (!motion_program_source::MapPointer())
        motion_program_source::MapPointer() = std::make_unique<motion_program_source::SourceMap>();
}

void DestroyMotionProgramSourceMap()
{
    // With the static pointer emptied first, a request made from a source's destructor answers
    // null and a release does nothing.
    std::unique_ptr<motion_program_source::SourceMap> map = std::move(motion_program_source::MapPointer());
    if (!map)
        return;
    while (!map->empty()) {
        // Destroyed at the end of each turn, after its entry is gone, so the destructor does not
        // run in the middle of a change to the map.
        std::unique_ptr<MotionProgramSource> source = std::move(map->begin()->second);
        map->erase(map->begin());
    }
}

MotionProgramSource* GetMotionProgramSource(qvx_drive::IDataRequester* adapter)
{
    if (!motion_program_source::MapPointer())
        return nullptr;
    motion_program_source::SourceMap& map = *motion_program_source::MapPointer();
    const auto found = map.find(adapter);
    if (found != map.end())
        return found->second.get();
    // Entered before Load, so that a request for the same adapter during loading finds this object
    // instead of making a second one.
    MotionProgramSource* source = (map[adapter] = std::make_unique<MotionProgramSource>(adapter)).get();
    if (source->Load())
        return source;
    ReleaseMotionProgramSource(adapter);
    return nullptr;
}

void ReleaseMotionProgramSource(qvx_drive::IDataRequester* adapter)
{
    if (!motion_program_source::MapPointer())
        return;
    const auto found = motion_program_source::MapPointer()->find(adapter);
    if (found == motion_program_source::MapPointer()->end())
        return;
    // Held here so that the destructor runs after the entry has been erased.
    std::unique_ptr<MotionProgramSource> source = std::move(found->second);
    motion_program_source::MapPointer()->erase(found);
}

}  // namespace kv_drive
