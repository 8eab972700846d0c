#pragma once

// Texts crossing the IPellix boundary. Drive, project and file texts are
// Windows-1252 byte strings inside the server and UTF-16 BSTRs outside.
// Every byte maps to one character (the five bytes the code page leaves
// undefined to the C1 controls U+0081, U+008D, U+008F, U+0090, U+009D), so
// a text that goes out and comes back keeps its bytes; a character the code
// page lacks comes in as '?'.

#include "platform/com/Bstr.h"

#include <string>
#include <string_view>

// An [in] BSTR as a byte string, read up to its first NUL. The BSTR stays
// the caller's.
std::string WideToNarrow(BSTR text);

// A new BSTR for an out-parameter, ending at the text's first NUL; the
// caller frees it. Null only when memory runs out.
BSTR NarrowToWide(std::string_view text);
