#pragma once
// How long the session's operations wait for a ticket's final status. Each
// wait is the message engine's deadline wait
// (CCommunicationManager::WaitTicketStatusUntil): it takes the status the
// moment it is recorded, and a status recorded when the deadline passes
// still counts. The names say which look-up budget of the drive's own
// command sequences each one stands for; the pauses between command writes
// are real pauses of the calling thread.

#include <chrono>

namespace ticket_waits {

using std::chrono::milliseconds;

// A budget of 1,000,000 look-ups (WaitForTicket, the CiA 402 power-up's
// statusword reads and its shutdown and switch-on writes).
inline constexpr milliseconds kLongWait{10000};
// A budget of 100,000 look-ups.
inline constexpr milliseconds kMediumWait{2000};
// A budget of 10,000 look-ups (the power-up's fault-reset writes).
inline constexpr milliseconds kShortWait{1000};
// 40 pauses of 25 ms: the signature read that follows a store.
inline constexpr milliseconds kSignatureWait{40 * 25};
// 150 pauses of 25 ms: the read of the drive's position counter.
inline constexpr milliseconds kPositionWait{150 * 25};
// 25 pauses of 20 ms: a CAN frame sent or read through the raw message.
inline constexpr milliseconds kCanFrameWait{25 * 20};

// The pause after each command write of the store and restore sequences
// (not after the last).
inline constexpr milliseconds kCommandPause{200};

}  // namespace ticket_waits
