#pragma once

#include "app/model/motion/DataOperator.h"

namespace qvx_drive {

// Compares a register with a value by one of six comparisons (0 to 5).
class DataCompare : public DataOperator {
public:
    static constexpr uint32_t kNoCompare = 6;

    DataCompare() : DataOperator(0, kNoCompare, kNoCompare) {}
};

}  // namespace qvx_drive
