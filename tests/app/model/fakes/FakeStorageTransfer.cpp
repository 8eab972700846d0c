/*
 * Keeps each area as a byte vector and answers the storage calls from it. Calls are logged before
 * the checks, so refused ones are counted too. A successful put replaces the contents that later
 * gets and length queries see.
 */
#include "FakeStorageTransfer.h"

#include <algorithm>
#include <cstring>

namespace qvx_test {

int FakeStorageTransfer::CountCalls(char operation, int area) const
{
    return static_cast<int>(std::count_if(m_log.begin(), m_log.end(),
                                          [&](const Call& c) { return c.operation == operation && c.area == area; }));
}

int FakeStorageTransfer::GetStorageSize(int area)
{
    m_log.push_back({'S', area, 0});
    return IsArea(area) ? GetArea(area).size : 0;
}

int FakeStorageTransfer::GetStorageLength(int area)
{
    m_log.push_back({'L', area, 0});
    if (!IsArea(area))
        return 0;
    // An override of 0 is still answered, because only -1 means that the held bytes decide.
    return GetArea(area).length != -1 ? GetArea(area).length : static_cast<int>(GetArea(area).bytes.size());
}

bool FakeStorageTransfer::GetStorage(int area, void* buffer, int bytes)
{
    m_log.push_back({'G', area, bytes});
    if (!IsArea(area) || GetArea(area).failGet || bytes < 0)
        return false;
    // Reads whole 16-bit words, as the drive does: an odd count is rounded up.
    const std::size_t wanted = (static_cast<std::size_t>(bytes) + 1) / 2 * 2;
    const std::vector<uint8_t>& held = GetArea(area).bytes;
    auto* out = static_cast<uint8_t*>(buffer);
    // Clears the tail that a short area leaves: asking for 3 bytes of an area holding 2 writes 4,
    // the last two zero. The buffer must have room for the rounded count.
    std::memset(out, 0, wanted);
    std::memcpy(out, held.data(), std::min(wanted, held.size()));
    return true;
}

bool FakeStorageTransfer::PutStorage(int area, const void* buffer, int bytes)
{
    m_log.push_back({'P', area, bytes});
    if (!IsArea(area) || GetArea(area).failPut || bytes < 0)
        return false;
    const auto* in = static_cast<const uint8_t*>(buffer);
    GetArea(area).bytes.assign(in, in + bytes);
    return true;
}

}  // namespace qvx_test
