#pragma once

// Opening a project file for reading: a FIFO, a device or a file larger
// than any project is refused at once, so that an open never hangs.

#include <cstdint>
#include <string>

// The largest project file the readers take (lines are bounded on their
// own; this bounds their number).
inline constexpr std::uint64_t kMaxProjectFileBytes = 64u << 20;

// A descriptor of the regular file `path` (links followed: the user chose
// the name) of at most kMaxProjectFileBytes; -1 with `failure` set to the
// failed-open message ("The project file <path> could not be opened: ...")
// otherwise.
int OpenProjectFileForReading(const std::string& path, std::string& failure);
