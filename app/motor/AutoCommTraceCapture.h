#pragma once

// The read-out of the drive's oscilloscope during an auto-commutation run:
// verified reads of the scope trace block that move the recorded words into
// the server's trace queue, with the count of samples still expected and the
// run's progress. Two protocols, chosen anew at every use by whether the
// drive offers parameter 0x40001: the count word (0x40001 tells the words
// ready, data reads 0x40003 to 0x4007D of up to 120 words) and the status
// word (the upper half of 0x40082 tells them, data reads of seven fixed
// sizes, the words delivered in 0x40083).
//
// Every call goes through IPellix; a failed HRESULT raises _com_error. Every
// poll ends at once when the stop test answers true.

#include <cstdint>
#include <functional>
#include <map>

#include "interfaces/IPellix.h"

namespace qvx_motor {

inline constexpr std::uint32_t kTraceCountWord = 0x40001;
inline constexpr std::uint32_t kTraceStatusWord = 0x40082;
inline constexpr std::uint32_t kTraceDeliveredWords = 0x40083;
// Asks the drive to put the answered words at the front of the trace queue.
inline constexpr std::uint32_t kTraceReadOption = 1u << 26;

// What the capture needs of its run: the server, the stop test, the pause
// between polls (which ends early on a stop) and where the progress goes.
struct TraceCaptureContext {
    IPellix* pellix = nullptr;
    std::function<bool()> stopped;
    std::function<void(int milliseconds)> sleep;
    std::function<void(double percent)> progress;
    // A status read of the status-word protocol answered with a status other
    // than success: its value is not taken (0 new words).
    std::function<void()> refused;
};

// The capture's state, kept by the worker between reads.
struct TraceCaptureState {
    std::uint32_t ticket = 0;           // the pending verified read
    std::uint32_t wordsTaken = 0;       // A: words available for the next read
    std::uint32_t previousRequest = 0;  // count word: words asked for last; status word: words left above the cap
    std::uint32_t reportedCount = 0;    // T: status word: the words the last data read delivered
    std::int32_t remaining = 0;         // R: samples still expected
    std::int32_t expected = 0;          // L: samples of the whole run
};

// Word count 1 to 123 to the count-word protocol's data read code.
using TraceReadCodeTable = std::map<std::uint32_t, std::uint32_t>;
TraceReadCodeTable BuildTraceReadCodeTable();

std::uint32_t GetTraceCountCode(IPellix* pellix);
// The largest read: 120 words (count word), else 250 with 5 words a sample, 252 otherwise.
std::uint32_t GetTraceReadLimit(IPellix* pellix, int wordsPerSample);
// The data read for `words` words.
std::uint32_t GetTraceReadCode(IPellix* pellix, std::uint32_t words, const TraceReadCodeTable& table);
// The status-word protocol's read for `words` words, by its bands.
std::uint32_t StatusWordReadCode(std::uint32_t words);

// A verified read of the count (0x40001 or 0x40082); answers its ticket.
std::uint32_t RequestFirstTraceCount(IPellix* pellix);
// The words ready beyond those already asked for.
std::int32_t GetNewTraceWords(const TraceCaptureContext& context, std::uint32_t& previousRequest);
// Accounts for the words taken, updates the progress and requests the
// next read; its ticket replaces the state's.
void RequestNextTraceBlock(const TraceCaptureContext& context, TraceCaptureState& state, int wordsPerSample,
                           const TraceReadCodeTable& table);

}  // namespace qvx_motor
