#pragma once
// Locale-independent number text for controls and data exchange. Parsing
// allows blanks around the number and a leading sign, and refuses anything
// else: trailing junk, an empty text, out-of-range values, NaN and infinity.

#include <cstdint>
#include <string>
#include <string_view>

std::string FormatInt(std::int64_t value);
std::string FormatUInt(std::uint64_t value);
// Shortest "%.<digits>g"-style text of a finite value.
std::string FormatDouble(double value, int significantDigits);

bool ParseInt32(std::string_view text, std::int32_t& value);
bool ParseUInt32(std::string_view text, std::uint32_t& value);
bool ParseDouble(std::string_view text, double& value);
