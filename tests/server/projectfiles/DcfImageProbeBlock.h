#pragma once

// A block that travels whole on object 0x208C (the store's type definition
// 0x47): three members whose packed image the export writes as one value.
// One layout, registered at level 1 and applied by the constructor.

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

class CDcfImageProbeBlock : public CParameterData {
public:
    CDcfImageProbeBlock();

    enum Id : uint32_t {
        kFirst = 0x790000,  // sub 1, wire 1
        kSecond,            // sub 2, wire 3
        kThird,             // sub 3, wire 7
    };

    uint32_t first = 0;
    uint32_t second = 0;
    std::string third;
};
