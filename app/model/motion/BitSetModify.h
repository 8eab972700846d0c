#pragma once

#include "app/model/motion/BitSetOperator.h"
#include "app/model/motion/OperatorFlags.h"

namespace qvx_drive {

// Modifies the bits of a bit set by one of four operations (0 to 3), with
// two flags.
class BitSetModify : public BitSetOperator, public OperatorFlags {
public:
    static constexpr uint32_t kNoOperation = 4;

    BitSetModify() : BitSetOperator(0, 0, kNoOperation) {}

    // Class, kind and flag word.
    bool Equals(const BitSetOperator& other) const override;
};

}  // namespace qvx_drive
