#pragma once
// The settings text "LogData.txt": the size of the ring of recent messages,
// hexadecimal numbers, and the message indexes whose traffic is traced.
//
//   circular buffer size =      8     (optional; the number starts 28
//   hex                                characters after "circular")
//   3                                 (message indexes, one a line)
//   7
//
// Lines hold at most kMaxLineLength characters.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct LogSettings {
    static constexpr std::size_t kMaxLineLength = 99;

    std::int32_t ringCapacity = 0;
    bool logHex = false;
    std::vector<std::uint8_t> loggedIndexes;
    // One line for the log for each part of the text that could not be
    // read; the setting it held stays off.
    std::vector<std::string> problems;
};

// Reads the settings. A line longer than kMaxLineLength ends the reading:
// what came before it stands, what follows is not read.
LogSettings ParseLogSettings(std::istream& in);
