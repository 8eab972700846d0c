#pragma once

// Texts crossing the IPellix boundary.
//
// Drive, project and firmware texts are Windows-1252 byte strings inside the
// server and UTF-16 BSTRs outside. Every byte maps to one character (the five
// bytes the code page leaves undefined to the C1 controls U+0081, U+008D,
// U+008F, U+0090, U+009D), so a text that goes out and comes back keeps its
// bytes.
//
// File and folder names (projects, the drive database, firmware files, port
// device paths) are UTF-8 inside, as Linux file names are, and UTF-16
// outside.
//
// A text the inside form cannot hold (a character outside the code page, a
// lone surrogate, bytes that are not UTF-8) is refused: the method answers
// E_INVALIDARG with error information naming the argument, never a text with
// '?' in it.

#include "platform/com/Bstr.h"

#include <optional>
#include <string>
#include <string_view>

// An [in] BSTR as a byte string, read up to its first NUL. The BSTR stays
// the caller's. A character outside the code page becomes '?' (for callers
// that only display the text; the server's methods use DriveTextIn).
std::string WideToNarrow(BSTR text);

// A new BSTR for an out-parameter, ending at the text's first NUL; the
// caller frees it. Null only when memory runs out.
BSTR NarrowToWide(std::string_view text);

// An [in] drive or project text as Windows-1252 bytes, up to its first NUL;
// nothing when a character is outside the code page.
std::optional<std::string> DriveTextIn(BSTR text);

// An [in] file or folder name as UTF-8, up to its first NUL; nothing when it
// holds a lone surrogate.
std::optional<std::string> PathIn(BSTR text);

// A UTF-8 file or folder name as a new BSTR for an out-parameter. Null when
// the name is not UTF-8 (`invalid` is then set) or memory runs out.
BSTR PathOut(std::string_view path, bool* invalid);

// E_INVALIDARG with error information that names the refused argument.
HRESULT RefuseText(const char16_t* argument);
