#pragma once

#include "app/model/PDIO.h"

namespace qvx_drive {

// A digital output with its functions of both groups.
class PDO : public PDIO {
public:
    PDO() : PDIO(kDevicePDO) {}

    bool HasFunctions() const override { return !GetGroup0Functions().empty() || !GetGroup1Functions().empty(); }
    // With the group-1 functions as well.
    bool Equals(const Device& other) const override { return EqualsWithGroup1(other); }
    void AssignFrom(const Device& other) override { AssignWithGroup1(other); }
};

}  // namespace qvx_drive
