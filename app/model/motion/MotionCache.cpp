/*
 * Keeps the motion program of each adapter as areas of sequences of steps, and answers questions
 * about it. The areas are built on first access and dropped by ClearSequences, after which the
 * next access builds new ones. Walks over the steps go through VisitSteps, which hands each step
 * to a worker such as the validator, while the reference searches look for steps that point at a
 * given sequence or step. The caches live in one map keyed by adapter, which owns them until they
 * are removed.
 */
#include "app/model/motion/MotionCache.h"

#include "app/model/motion/ActionStep.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/Test.h"

#include <algorithm>
#include <map>

namespace qvx_drive {

namespace {

// The waits and tests, which may start a sequence or jump to a step.
bool IsWaitOrTest(const Step& step)
{
    switch (step.GetControlKind()) {
    case kBitSetWaitKind:
    case kRegisterWaitKind:
    case kWaitTimeKind:
    case kBitSetTestKind:
    case kRegisterTestKind:
    case kTestNextKind:
        return true;
    default:
        return false;
    }
}

}  // namespace

MotionCache::~MotionCache() = default;

SequenceArea* MotionCache::GetArea(int index)
{
    if (index < 0 || index >= kAreaCount)
        return nullptr;
    // The first request for any area creates all that are missing, so later calls find them in
    // place. The pointer returned is owned by the cache and dangles after ClearSequences.
    for (int i = 0; i < kAreaCount; ++i) {
        if (!m_areas[static_cast<std::size_t>(i)])
            m_areas[static_cast<std::size_t>(i)] = std::make_unique<SequenceArea>(i);
    }
    return m_areas[static_cast<std::size_t>(index)].get();
}

int MotionCache::GetSequenceSlotCount(int area)
{
    return GetArea(area) != nullptr ? SequenceArea::kSequenceCount : 0;
}

Sequence* MotionCache::GetSequence(int area, int number)
{
    // Checked here so that GetArea cannot return null in the call below.
    if (area < 0 || area >= kAreaCount || number < 0 || number >= SequenceArea::kSequenceCount)
        return nullptr;
    return GetArea(area)->GetSequence(number);
}

void MotionCache::ClearSequences()
{
    for (auto& area : m_areas)
        area.reset();
}

// An area out of range has nothing to visit and counts as success. A failed visit does not stop
// the walk, so the worker sees every step and the result only tells whether one failed.
bool MotionCache::VisitSteps(int area, StepWorker& worker)
{
    SequenceArea* sequences = area >= 0 && area < kAreaCount ? GetArea(area) : nullptr;
    if (!sequences)
        return true;
    bool ok = true;
    for (int s = 0; s < sequences->GetSequenceCount(); ++s) {
        Sequence* sequence = sequences->GetSequenceAt(s);
        // Set before the steps are visited, because a step is handed over without its sequence and
        // the validator asks for it to record where a fault lies.
        worker.SetSequence(sequence);
        for (int i = 0; i < sequence->GetStepCount(); ++i) {
            if (!worker.Visit(sequence->GetStep(i)))
                ok = false;
        }
    }
    return ok;
}

// Searches the steps of one area only, including those of the sequence itself, so a sequence that
// starts itself counts as referenced. An area out of range gives null at once and therefore false.
bool MotionCache::IsSequenceReferenced(int area, const Sequence* sequence)
{
    bool referenced = false;
    for (int n = 0; n < SequenceArea::kSequenceCount; ++n) {
        const Sequence* candidate = GetSequence(area, n);
        if (!candidate)
            break;
        for (int i = 0; i < candidate->GetStepCount() && !referenced; ++i) {
            Step* step = candidate->GetStep(i);
            Action* action = ActionOf(step);
            if (step->GetControlKind() == kSeqStartKind) {
                const auto* start = dynamic_cast<const SeqStart*>(action);
                referenced = start != nullptr && start->GetTarget() == sequence;
            } else if (IsWaitOrTest(*step)) {
                const auto* test = dynamic_cast<const Test*>(action);
                referenced = test != nullptr && test->GetTargetSequence() == sequence;
            }
        }
    }
    return referenced;
}

// Searches only the given sequence, comparing targets by address, so an equal step elsewhere does
// not match.
bool MotionCache::IsStepReferenced(const Sequence* sequence, const Step* step) const
{
    if (!sequence)
        return false;
    for (int i = 0; i < sequence->GetStepCount(); ++i) {
        Step* candidate = sequence->GetStep(i);
        Action* action = ActionOf(candidate);
        if (candidate->GetControlKind() == kStepJumpKind) {
            const auto* jump = dynamic_cast<const StepJump*>(action);
            if (jump != nullptr && jump->GetTarget() == step)
                return true;
        } else if (IsWaitOrTest(*candidate)) {
            const auto* test = dynamic_cast<const Test*>(action);
            if (test != nullptr && test->GetTargetStep() == step)
                return true;
        }
    }
    return false;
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

// Judges a step by its move or, failing that, by its action; a step with neither is invalid. The
// verdict is gathered in the validator's members, and the return value stays true so that an
// invalid step does not make the walk itself fail.
bool MotionCache::StepValidator::Visit(Step* step)
{
    bool valid = false;
    if (step != nullptr && step->GetCategory() != kInvalidCategory) {
        if (const auto* moveStep = dynamic_cast<const MoveStep*>(step))
            valid = moveStep->GetMove() != nullptr && moveStep->GetMove()->IsValid();
        else if (const Action* action = ActionOf(step))
            valid = action->IsValid();
    }
    if (!valid) {
        m_valid = false;
        Sequence* sequence = GetSequence();
        // Several bad steps in one sequence list it only once, in the order found.
        if (std::find(m_invalidSequences.begin(), m_invalidSequences.end(), sequence) == m_invalidSequences.end())
            m_invalidSequences.push_back(sequence);
    }
    return true;
}

namespace {

std::map<IDataRequester*, std::unique_ptr<MotionCache>>& Caches()
{
    // Built on first use and shared by the three functions below, which are the ways in to the
    // caches.
    static std::map<IDataRequester*, std::unique_ptr<MotionCache>> caches;
    return caches;
}

}  // namespace

// Creates the cache when the adapter has none yet. The pointer stays good until that adapter's
// cache is removed, since adding other entries does not move the cache.
MotionCache* GetMotionCache(IDataRequester* adapter)
{
    std::unique_ptr<MotionCache>& cache = Caches()[adapter];
    if (!cache)
        cache = std::make_unique<MotionCache>();
    return cache.get();
}

// Unlike GetMotionCache this adds no entry, so looking up an unknown adapter gives null and leaves
// the map unchanged.
MotionCache* FindMotionCache(IDataRequester* adapter)
{
    const auto found = Caches().find(adapter);
    return found != Caches().end() ? found->second.get() : nullptr;
}

void RemoveMotionCache(IDataRequester* adapter)
{
    // A null adapter removes every cache, not just an entry stored under null. Pointers to the
    // removed caches, and to the areas and sequences they own, must not be used afterwards.
    if (adapter)
        Caches().erase(adapter);
    else
        Caches().clear();
}

}  // namespace qvx_drive
