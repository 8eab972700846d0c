#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Halts the program. Always complete.
class SeqHalt : public Action {
public:
    SeqHalt() : Action(kSeqHaltKind) {}

    bool IsValid() const override { return true; }
};

}  // namespace qvx_drive
