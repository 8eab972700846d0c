#pragma once
// The grammar of firmware release files: how lines and value lines are read,
// the comma lists of a segment header, the image kinds with their chunk sizes
// and kind bits, and the layout that a file's first line selects.
//
// A file mixes text lines and raw image bytes. A line runs up to the next
// line feed, which is dropped; a carriage return stays in the line. A line
// longer than kMaxFirmwareLineLength bytes puts the stream in its failed
// state, after which every line reads empty.

#include <array>
#include <cstdint>
#include <ios>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFirmwareLineLength = 1023;

// Index into FirmwareImageKindNames; IMAGE_KIND_NONE when no kind was found.
enum FirmwareImageKind : int32_t {
    IMAGE_KIND_BOOTLOADER = 0,
    IMAGE_KIND_MAIN = 1,
    IMAGE_KIND_DRIVER = 2,
    IMAGE_KIND_FPGA = 3,
    IMAGE_KIND_CORE = 4,
    IMAGE_KIND_COPROC = 5,
    IMAGE_KIND_DOWNGRADE = 6,
    IMAGE_KIND_APPLICATION = 7,
    IMAGE_KIND_NONE = 8,
};

inline constexpr std::array<const char*, 8> FirmwareImageKindNames{"BOOTLOADER", "MAIN",   "DRIVER",    "FPGA",
                                                                   "CORE",       "COPROC", "DOWNGRADE", "APPLICATION"};

// Image bytes sent per programming message for a kind (72 or 136).
int32_t FirmwareImageChunkSize(int32_t kind);
// The kind-mask bits of a kind (CORE counts as MAIN and DRIVER, DOWNGRADE as
// BOOTLOADER); 0 for IMAGE_KIND_NONE.
uint16_t FirmwareImageKindBits(int32_t kind);

// The first kind, in table order, whose name the image type begins with
// (the validating readers' lookup).
int32_t FindImageKindAtStart(std::string_view imageType);
// The first kind, in table order, whose name the image type contains
// anywhere (the burn's lookup).
int32_t FindImageKindAnywhere(std::string_view imageType);

// The layout a file's first line selects.
enum FirmwareFileLayout : int32_t {
    FIRMWARE_LAYOUT_NONE = 0,
    FIRMWARE_LAYOUT_RELEASE = 1,               // "[HEADER BEGIN]"
    FIRMWARE_LAYOUT_SINGLE_SEGMENT = 2,        // any other "BEGIN]"
    FIRMWARE_LAYOUT_HARDWARE_REQUIREMENTS = 3  // "HARDWARE REQUIREMENTS"
};
FirmwareFileLayout ClassifyFirmwareFirstLine(std::string_view line);

// Reads one line by the reading discipline above (empty once the stream
// has failed or ended).
std::string ReadFirmwareLine(std::istream& stream);

// The value of a value line ("key = value"): from two characters after the
// first "=" up to the line's first carriage return or its end. Without "="
// the value starts at the line's second character. Never reads outside the
// line: a start beyond the end, or a carriage return before the start,
// gives an empty value.
std::string GetLineValue(std::string_view line);

// Clears `list` and appends the entries of a comma list: an entry ends
// before a comma, the next starts two characters after it. Entries
// beginning with "X" or "x" are dropped; an entry beginning with "C" or "c"
// is taken, and again with "X" in front of it. Empty entries (two commas in
// a row, a trailing comma) are dropped. Returns the number of entries.
int32_t SplitCommaList(std::string_view text, std::vector<std::string>& list);

// An image byte count: decimal digits with optional blanks around them,
// fitting the stream's offset type. False for anything else (a sign, other
// characters, no digits, too large).
bool ParseImageByteCount(std::string_view text, std::streamoff& count);

// A hexadecimal identifier value (optional blanks, optional "0x", hex
// digits up to the first other character; a value beyond 32 bits is cut to
// its low 32 bits). No digits give 0.
uint32_t ParseHexIdentifier(std::string_view text);
