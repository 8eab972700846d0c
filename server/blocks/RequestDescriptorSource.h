#pragma once

#include <cstdint>

#include "server/params/ParameterDescriptors.h"

// Where a user-unit view looks up request descriptors: the parameter store
// of its own session.
class IRequestDescriptorSource {
public:
    virtual ~IRequestDescriptorSource() = default;
    // operation 1 read, 0 write; the empty descriptor for an id without a block.
    virtual ParameterEntry GetRequestDescriptor(uint8_t operation, uint32_t id) = 0;
};
