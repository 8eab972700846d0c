#pragma once

// Writes a file the user asked for (an export) so that it is either complete
// or absent: the text goes to a temporary file beside the target, which then
// replaces the target. Nothing of a failed write is left behind, and a file
// the target replaces stays as it was.

#include <string>

namespace qvx_files {

// The project's one rule for replacing a file the user named (its saves use
// it too): a file it replaces keeps its mode; a symbolic link of the user's
// is written through (the file it names is replaced, the link stays), while a
// link another user could have planted is refused. False when the file
// cannot be written whole; `why` then says what failed. `path` is a UTF-8
// file-system path.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string* why = nullptr);

// What a view tells the user of an export that WriteWholeFile could not
// write: its own first line (`failed`), why (`why`, as WriteWholeFile gave
// it) and that a file already there was kept.
std::string ExportFailureMessage(const std::string& failed, const std::string& why);

}  // namespace qvx_files
