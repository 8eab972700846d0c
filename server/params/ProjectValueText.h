#pragma once

// The written form of a value in a project text line. Most values are
// written as they are. A value that would not survive a line of its own is
// written quoted: one with a line feed, a carriage return or a NUL byte, one
// that starts with a blank (readers drop one blank after the "="), and one
// that is itself enclosed in double quotes. Inside the quotes a backslash,
// a line feed, a carriage return and a NUL are written as the pairs \\, \n,
// \r and \0; every other byte stands for itself.
//
// Reading undoes the quoting only for a value that is enclosed in double
// quotes, whose backslashes all start one of the four pairs, and that the
// quoting writes back byte for byte, so a value of an older file such as
// "C:\Data" or "C:\\Data" (quotes and all) reads as it stands.

#include <cstdint>
#include <string>
#include <string_view>

std::string EncodeProjectValue(std::string_view value);
std::string DecodeProjectValue(std::string_view written);

// The decimal integer at the start of a value as the project readers take
// it: after leading white space an optional sign and the digits up to the
// first other character; no digits read as 0. The magnitude saturates at
// the largest unsigned 64-bit number.
struct LeadingInteger {
    bool negative = false;
    uint64_t magnitude = 0;
};
LeadingInteger ScanLeadingInteger(std::string_view text);
// The same as a signed 32-bit number, saturated at its bounds.
int32_t ReadLeadingInt32(std::string_view text);
