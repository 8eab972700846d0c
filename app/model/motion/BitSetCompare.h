#pragma once

#include "app/model/motion/BitSetOperator.h"

namespace qvx_drive {

// Compares the masked bits with the pattern, one of four kinds (0 to 3).
class BitSetCompare : public BitSetOperator {
public:
    BitSetCompare() : BitSetOperator(2, 2, 3) {}
};

}  // namespace qvx_drive
