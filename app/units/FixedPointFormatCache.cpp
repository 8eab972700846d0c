#include "app/units/FixedPointFormatCache.h"

FixedPointFormatCache& FixedPointFormatCache::Instance()
{
    // Built on first use, so formats may be requested from any static
    // initialiser; destroyed at exit with every descriptor.
    static FixedPointFormatCache cache;
    return cache;
}

const FixedPointFormat* FixedPointFormatCache::Get(bool isSigned, int totalBits, int fractionBits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::list<FixedPointFormat>& formats = isSigned ? m_signed : m_unsigned;
    for (const FixedPointFormat& format : formats) {
        if (format.Matches(isSigned, totalBits, fractionBits))
            return &format;
    }
    return &formats.emplace_back(isSigned, totalBits, fractionBits);
}

const FixedPointFormat* GetFixedPointFormat(bool isSigned, int totalBits, int fractionBits)
{
    return FixedPointFormatCache::Instance().Get(isSigned, totalBits, fractionBits);
}
