/*
 * Guards the reservations and the connection counter with one lock, in a single instance built on
 * first use. Adding does not check availability, so an address may stand in several entries, and
 * removal takes one at a time.
 */
#include "portsift/ReservationList.h"

#include <new>

CReservationList& CReservationList::Process()
{
    static CReservationList list;
    return list;
}

std::int32_t CReservationList::IsAddressAvailable(std::int32_t address, std::int32_t connectionId) const
{
    std::lock_guard guard(m_lock);
    for (const AddressReservation& entry : m_entries)
        if (entry.address == address && entry.connectionId != connectionId)
            return 0;
    return 1;
}

bool CReservationList::AddAddress(std::int32_t address, std::int32_t connectionId)
{
    std::lock_guard guard(m_lock);
    try {
        m_entries.push_back({address, connectionId});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CReservationList::RemoveAddress(std::int32_t address)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->address == address) {
            m_entries.erase(it);
            return;
        }
}

std::int32_t CReservationList::NextConnectionId()
{
    std::lock_guard guard(m_lock);
    // The first id is 1. Counting unsigned keeps overflow defined: 2147483647 is followed by
    // -2147483648.
    return static_cast<std::int32_t>(++m_counter);
}

std::vector<CReservationList::AddressReservation> CReservationList::Entries() const
{
    std::lock_guard guard(m_lock);
    // A copy, so the caller can read it without the lock.
    return {m_entries.begin(), m_entries.end()};
}
