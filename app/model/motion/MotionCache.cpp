#include "app/model/motion/MotionCache.h"

#include <map>

namespace qvx_drive {

MotionCache::~MotionCache() = default;

SequenceArea* MotionCache::GetArea(int index)
{
    if (index < 0 || index >= kAreaCount)
        return nullptr;
    for (int i = 0; i < kAreaCount; ++i) {
        if (!m_areas[static_cast<std::size_t>(i)])
            m_areas[static_cast<std::size_t>(i)] = std::make_unique<SequenceArea>(i);
    }
    return m_areas[static_cast<std::size_t>(index)].get();
}

void MotionCache::ClearSequences()
{
    for (auto& area : m_areas)
        area.reset();
}

void MotionCache::SaveRecords(qvx_sam::StorageRecordSet&)
{
    m_modified = false;
}

bool MotionCache::LoadRecords(qvx_sam::StorageRecordSet&)
{
    m_modified = false;
    return true;
}

namespace {

std::map<IDataRequester*, std::unique_ptr<MotionCache>>& Caches()
{
    static std::map<IDataRequester*, std::unique_ptr<MotionCache>> caches;
    return caches;
}

}  // namespace

MotionCache* GetMotionCache(IDataRequester* adapter)
{
    std::unique_ptr<MotionCache>& cache = Caches()[adapter];
    if (!cache)
        cache = std::make_unique<MotionCache>();
    return cache.get();
}

void RemoveMotionCache(IDataRequester* adapter)
{
    if (adapter)
        Caches().erase(adapter);
    else
        Caches().clear();
}

}  // namespace qvx_drive
