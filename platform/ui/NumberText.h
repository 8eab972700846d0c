#pragma once
// Locale-independent number text: the one reader of numbers for controls,
// data exchange and the program. No Qt here, so that pure program logic can
// use it too.
//
// The grammar of a number is ParseDecimal's; the control readers (ParseInt32,
// ParseUInt32, ParseDouble) take the text a user typed, so they first drop the
// C-locale blanks around it. Every reader refuses an empty text, trailing
// junk, out-of-range values, NaN and infinity, and writes the value only on
// success.

#include <cstdint>
#include <string>
#include <string_view>

// The text without the C-locale white space (blank, tab, new line, vertical
// tab, form feed, carriage return) at either end.
std::string_view TrimBlanks(std::string_view text);

// Reads a whole text as a finite decimal number: an optional "+" or "-",
// digits with an optional "." (at least one digit), and an optional exponent
// "e"/"E" with optional sign and at least one digit. Refuses anything else
// (blanks, "nan", "inf", hexadecimal, trailing characters, values beyond the
// double range).
bool ParseDecimal(std::string_view text, double& value);

// A whole number: blanks around it, an optional "+" or "-", then digits only.
bool ParseInt32(std::string_view text, std::int32_t& value);
// The same without "-".
bool ParseUInt32(std::string_view text, std::uint32_t& value);
// A decimal number (ParseDecimal) with blanks around it.
bool ParseDouble(std::string_view text, double& value);

std::string FormatInt(std::int64_t value);
std::string FormatUInt(std::uint64_t value);
// Shortest "%.<digits>g"-style text of a finite value.
std::string FormatDouble(double value, int significantDigits);
