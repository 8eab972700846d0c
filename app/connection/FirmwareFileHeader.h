#pragma once
// The program's own reading of a firmware file's first lines: which layout the
// file has, one of its header lines and the hardware ids a release accepts.
// The drive-access server reads the same files with its own rules; the two
// readings are kept apart on purpose.
//
// A file is read as text, line by line, each read taking at most 1023
// characters (a longer line continues in the next read). Lines are returned
// without their line end.

#include <string>
#include <vector>

namespace kv_firmware {

// The layout of a firmware file.
enum FirmwareHeaderKind : int {
    FirmwareFileUnreadable = 0,  // the file cannot be opened
    FirmwareFileUnknown = -1,    // the first line names no known layout
    FirmwareSegmentFile = 1,     // the first line opens a segment (" BEGIN]")
    FirmwareHeaderFile = 2,      // the first line is "[HEADER BEGIN]"
};

inline constexpr int MaxFirmwareLineLength = 1023;
inline constexpr int FirmwareBlockSize = 1024;

// 2 for a header file, 1 for a segment file, -1 for anything else, 0 when the
// file cannot be opened.
int ReadFirmwareHeaderKind(const std::string& path);

// The kind when it is neither 1 nor 2; otherwise -1 when the first line lacks
// " BEGIN]", else the kind with `line` set to line n (0-based).
int ReadFirmwareHeaderLine(const std::string& path, int n, std::string& line);

// The hardware ids of line n (after "= ", split at "," and ".") and of the
// "HARDWARE REQUIREMENTS = " text of the second 1024-byte block after line n
// that holds " BEGIN]". Returns the kind, or -1 when the first line lacks
// " BEGIN]" or line n lacks "= ".
int ReadHardwareRequirements(const std::string& path, std::vector<int>& ids, int n);

// The leading decimal integer of a text (blanks and a sign allowed); 0 when
// there is none.
int LeadingInteger(const std::string& text);

}  // namespace kv_firmware
