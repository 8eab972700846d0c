/*
 * Groups a position loop and a velocity loop so that they can be compared and copied as one set.
 * Both are created with the set and handed out by reference. Equals and CopyFrom pass the two
 * owning pointers, listed by Fields(), to the RecordFields helpers.
 */
#pragma once

#include "app/model/PositionLoopSettings.h"
#include "app/model/RecordFields.h"
#include "app/model/VelocityLoopSettings.h"

#include <memory>
#include <tuple>

namespace qvx_drive {

// One of the drive's two sets of loop gains: a position loop and a velocity
// loop, both owned.
class LoopGainSet {
public:
    LoopGainSet()
        : m_positionLoop(std::make_unique<PositionLoopSettings>()),
          m_velocityLoop(std::make_unique<VelocityLoopSettings>())
    {
    }
    // Declaring these also leaves the class without a move, which would empty the source's
    // pointers and break the getters that dereference them unchecked.
    LoopGainSet(const LoopGainSet&) = delete;
    LoopGainSet& operator=(const LoopGainSet&) = delete;

    bool Equals(const LoopGainSet& other) const;
    void CopyFrom(const LoopGainSet& other);

    // Never null.
    PositionLoopSettings& GetPositionLoop() { return *m_positionLoop; }
    // Returns a const loop because unique_ptr does not pass the set's constness on to what it
    // points to.
    const PositionLoopSettings& GetPositionLoop() const { return *m_positionLoop; }
    VelocityLoopSettings& GetVelocityLoop() { return *m_velocityLoop; }
    const VelocityLoopSettings& GetVelocityLoop() const { return *m_velocityLoop; }

private:
    static constexpr auto Fields() { return std::tuple{&LoopGainSet::m_positionLoop, &LoopGainSet::m_velocityLoop}; }

    std::unique_ptr<PositionLoopSettings> m_positionLoop;
    std::unique_ptr<VelocityLoopSettings> m_velocityLoop;
};

inline bool LoopGainSet::Equals(const LoopGainSet& other) const
{
    return RecordEquals(*this, other, Fields());
}

// A unique_ptr cannot be assigned from a const source, so the copy cannot be a plain assignment of
// the two members.
inline void LoopGainSet::CopyFrom(const LoopGainSet& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
