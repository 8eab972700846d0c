#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Ends the sequence. Always complete.
class SeqEnd : public Action {
public:
    SeqEnd() : Action(kSeqEndKind) {}

    bool IsValid() const override { return true; }
};

}  // namespace qvx_drive
