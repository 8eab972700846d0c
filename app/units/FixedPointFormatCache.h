#pragma once

#include "app/units/FixedPointFormat.h"

#include <list>
#include <mutex>

// The shared fixed-point descriptors: one list for signed and one for unsigned
// formats. A descriptor is created on its first request and lives as long as
// the cache; its address never changes.
class FixedPointFormatCache {
public:
    static FixedPointFormatCache& Instance();

    // A walk of a short list; allocates only when the format is new.
    const FixedPointFormat* Get(bool isSigned, int totalBits, int fractionBits);

private:
    FixedPointFormatCache() = default;

    std::mutex m_mutex;
    std::list<FixedPointFormat> m_signed;
    std::list<FixedPointFormat> m_unsigned;
};
