#pragma once

// Writing a project file whole or not at all.

#include <string>
#include <string_view>

// Writes `content` to a new file beside `path`, flushes it to disk and
// renames it over `path`, so the file is either the old one or the whole
// new one. When `path` is a symbolic link, the file it finally names is
// replaced (in that file's folder) and the link stays, unless it is another
// user's link in a folder other users may write: that save is refused with a
// message naming the link. Empty on success, else the message line that
// says what failed.
std::string ReplaceProjectFile(const std::string& path, std::string_view content);

// "The project file <path> could not be <what>: <reason>.\n"
std::string ProjectFileFailure(const std::string& path, const char* what, int error);
