#pragma once

#include <cstdint>

namespace qvx_drive {

// The two selector words of scope signal 1 to 98 as one value for the
// analog-output signal editor: the second word in the high half, the first
// in the low half. 0 for any other number.
int32_t GetSignalWordPair(int signal);

}  // namespace qvx_drive
