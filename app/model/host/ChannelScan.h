#pragma once

#include <cstdint>
#include <string>

namespace qvx_host {

// The connection-text formats of the descriptors, trailing blanks included:
// a device index, a SynqNet node, a SynqNet controller with port and node, an
// unsigned number such as an IPv4 address value.
inline constexpr char ChannelFormatIndex[] = "%d";
inline constexpr char ChannelFormatNode[] = "-N %d ";
inline constexpr char ChannelFormatSynqNet[] = "-S %d -P %d -N %d ";
inline constexpr char ChannelFormatAddress[] = "%u";

// One target of a connection-text scan: a signed or an unsigned 32-bit field.
struct ScanTarget {
    int32_t* signedField = nullptr;
    uint32_t* unsignedField = nullptr;
};

// Scans text with a small formatted-input pattern, independent of the locale:
// a blank in the pattern skips any blanks of the text, "%d" and "%u" skip
// leading blanks and read a decimal number into the next target, any other
// character must match the text. The scan ends at the first mismatch or at a
// number out of its field's range; fields not reached keep their values.
// Returns the number of fields assigned.
int ScanConnectionText(const std::string& text, const char* pattern, const ScanTarget* targets, int targetCount);

}  // namespace qvx_host
