#pragma once

// Short number texts for panes, views and messages, and reading them back.
// Everything here is independent of the process locale: the decimal point is
// always ".", exponents are written "e+3"/"e-7" once trimmed, and only finite
// decimal numbers are read.

#include <string>
#include <string_view>

// TrimBlanks(std::string_view) and ParseDecimal come from the window layer's
// number text: the program and its dialogs read numbers the same way.
#include "platform/ui/NumberText.h"

// The text without the C-locale white space at either end (TrimBlanks).
void TrimBlanks(std::string& text);

// Trims blanks; unless the text is in exponent form, drops trailing "0"s after
// a decimal point and then a trailing "."; "-0" becomes "0".
void TrimTrailingZeros(std::string& text);

// Trims blanks and drops the "0"s directly after "e-" (or else "e+"):
// "1.23e+005" becomes "1.23e+5".
void TrimExponentZeros(std::string& text);

// The value with `digits` minus the truncated decimal logarithm of its
// magnitude as decimal places, halves away from zero (1.23456 with 4 digits
// gives 1.2346, 0.0123456 gives 0.01235). Zero, NaN and infinities come back
// unchanged; a result beyond the double range is the largest finite double.
double RoundToSignificant(double value, int digits);

// printf-like "%.*f" and "%.*g" in the C locale. NaN and infinities give
// "nan", "inf" and "-inf".
std::string FormatFixed(double value, int precision);
std::string FormatGeneral(double value, int precision);
