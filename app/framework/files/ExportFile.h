#pragma once

// Writes a file the user asked for (an export) so that it is either complete
// or absent: the text goes to a temporary file beside the target, which then
// replaces the target. Nothing of a failed write is left behind, and a file
// the target replaces stays as it was.

#include <string>

namespace qvx_files {

// False when the temporary file cannot be made or written, or cannot take
// the target's place. `path` is a UTF-8 file-system path.
bool WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace qvx_files
