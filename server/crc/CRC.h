#pragma once

#include <cstdint>
#include <list>

// CRC-16/XMODEM (polynomial 0x1021, initial value 0, MSB first, no
// reflection, no final XOR), table driven. One table entry can be switched
// to a service variant for the whole module; see SelectCrcTableVariant.
class CCRC {
public:
    CCRC() = default;
    CCRC(const CCRC&) = default;
    CCRC& operator=(const CCRC&) = default;
    virtual ~CCRC();

    // Checksum of the first `length` bytes of `buffer`; 0 for length <= 0.
    std::uint16_t Compute(const std::uint8_t* buffer, std::int32_t length) const;

    // Checksum of the list's bytes, front to back. The list is this call's
    // own copy.
    std::uint16_t ComputeOverList(std::list<std::uint8_t> bytes) const;
};

// Switches the module-wide checksum between the standard table (false) and
// the service variant (true). Takes effect for every checksum computed
// afterwards, frames and parameter blocks alike. Never fails.
void SelectCrcTableVariant(bool variant);

// True while the service variant is selected.
bool IsCrcTableVariantSelected();
