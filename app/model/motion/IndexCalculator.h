#pragma once

#include "app/model/motion/MoveCalculator.h"

namespace qvx_drive {
class Index;
}

namespace kv_ii {

// A calculator of an index: one or two profiles, each ending with the
// index's dwell.
class IndexCalculator : public MoveCalculator {
public:
    using MoveCalculator::MoveCalculator;

    qvx_drive::Index* GetIndex() const;

protected:
    // Appends the last knot again, later by the dwell.
    void AppendDwell(qvx_path::KnotList& list) const;
    // An index of the move kind and type.
    static bool IsIndexOfType(const qvx_drive::Move* move, uint32_t type);
};

}  // namespace kv_ii
