#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The drive's live current-loop values (structure index 0x02, object
// 0x2010): targets, demands and measurements of the quadrature and direct
// currents, the phase currents, the present current limit, the hall state,
// the flux-reference currents, the stator angle, the current reference and
// the torque offset. The drive produces them; every value is read-only and
// none is in a project file.
class CCurrentLoopData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40020000;
    static constexpr uint32_t kValueCount = 19;

    CCurrentLoopData();

    // With flag 0 (conversion to the oldest project version) the current
    // reference and the torque offset, which that version does not know,
    // are cleared; any other flag changes nothing.
    void ResetValues(uint32_t flag) override;

    // values[n] holds code 0x20000 + n.
    double values[kValueCount] = {};
};
