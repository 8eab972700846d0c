#pragma once

// How a drive session reports an error event (an ERROR_EVENTS code and a
// value) to the server object that owns it. The owner binds the callback to
// itself, so each session's events reach the sinks of its own object only.
// It is called on the link's event delivery thread (never on the thread that
// talks to the drive, so it may call back into the server) and on callers'
// threads.

#include <cstdint>
#include <functional>
#include <string>

using SessionErrorCallback = std::function<void(int32_t code, int32_t value)>;

// How a session reports a project-file event (UNABLE_TO_OPEN_FILE_EVENT,
// FILE_IS_NOT_A_PROJECT_FILE_EVENT) on the caller's thread, with the reason
// the server has when a file could not be written ("" when it has none: the
// event alone says it). The event's value is 0.
using SessionFileErrorCallback = std::function<void(int32_t code, const std::string& reason)>;
