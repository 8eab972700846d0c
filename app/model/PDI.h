#pragma once

#include "app/model/PDIO.h"

namespace qvx_drive {

// A digital input with its functions of both groups.
class PDI : public PDIO {
public:
    PDI() : PDIO(kDevicePDI) {}

    bool HasFunctions() const override { return !GetGroup0Functions().empty() || !GetGroup1Functions().empty(); }
    // With the group-1 functions as well.
    bool Equals(const Device& other) const override { return EqualsWithGroup1(other); }
    void AssignFrom(const Device& other) override { AssignWithGroup1(other); }
};

}  // namespace qvx_drive
