#pragma once

#include "app/model/motion/DataOperator.h"
#include "app/model/motion/OperatorFlags.h"

namespace qvx_drive {

// Modifies a register by one of five operations (0 to 4), with two flags.
class DataModify : public DataOperator, public OperatorFlags {
public:
    static constexpr uint32_t kNoOperation = 5;

    DataModify() : DataOperator(1, kNoOperation, kNoOperation) {}

    // Class, kind and flag word.
    bool Equals(const DataOperator& other) const override;
};

}  // namespace qvx_drive
