#pragma once
// The registry's one list of reserved node keys, in the order they were reserved, and its one
// connection counter. Both live as long as the process. Calls arrive one at a time in the
// server; the lock makes the list safe for in-process callers on several threads as well.

#include <cstdint>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

class CReservationList {
public:
    struct AddressReservation {
        std::int32_t address;
        std::int32_t connectionId;
    };

    // The list every object of this process shares.
    static CReservationList& Process();

    // 0 when an entry holds `address` under another connection id, else 1.
    std::int32_t IsAddressAvailable(std::int32_t address, std::int32_t connectionId) const;
    // Appends the pair; false when memory runs out (the list is unchanged).
    bool AddAddress(std::int32_t address, std::int32_t connectionId);
    // Removes the first entry of `address`, whatever its connection id.
    void RemoveAddress(std::int32_t address);
    // The counter after adding 1 to it (wraps past the largest value to the smallest).
    std::int32_t NextConnectionId();

    std::vector<AddressReservation> Entries() const;

private:
    mutable std::mutex m_lock;
    std::list<AddressReservation> m_entries;
    std::uint32_t m_counter = 0;
};
