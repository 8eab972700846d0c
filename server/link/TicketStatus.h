#pragma once
// Final statuses recorded under a ticket. A drive answer records its status
// (the low four bits of the reply's status byte; 1 is success); the others
// are negative, so no caller can take them for a drive status.

#include <cstdint>

namespace ticket_status {

inline constexpr std::int32_t kSuccess = 1;
// The received block failed its block checksum.
inline constexpr std::int32_t kBlockChecksum = 16;
// During the connection probe: a reply of the wrong size or none, and a
// reply whose frame checksum failed.
inline constexpr std::int32_t kProbeNoReply = 0;
inline constexpr std::int32_t kProbeFrameChecksum = 2;
// The last try brought no reply, or one of the wrong size.
inline constexpr std::int32_t kNoReply = -1;
// The last try's reply failed its frame checksum.
inline constexpr std::int32_t kFrameChecksum = -2;
// Not sent: the drive lacks the parameter or the operation, or the raw
// message is not one the link can carry.
inline constexpr std::int32_t kNotSent = -3;
// Abandoned: the link was lost or restarted while it waited, or the
// communication thread failed while serving it.
inline constexpr std::int32_t kAbandoned = -4;
// Not sent: the drive has the block, but its message is longer than the
// link's buffers hold.
inline constexpr std::int32_t kTooLong = -5;

}  // namespace ticket_status
