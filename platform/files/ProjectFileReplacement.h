#pragma once

// Writing a project file, or another file the user named, whole or not at
// all.

#include <string>
#include <string_view>

// Writes `content` to a new file beside `path`, flushes it to disk and
// renames it over `path`, so the file is either the old one or the whole
// new one. The path is walked once (qvx::files::HeldPath) and the file made,
// written and renamed in the folder the walk holds. When `path` is a
// symbolic link, the file it finally names is replaced (in that file's
// folder) and the link stays, unless another user could have planted the
// link (or one on the way): that save is refused with a message naming the
// link. Empty on success, else the message line that says what failed and
// that the file under the name was kept: "The <kind> <path> could not be
// <what>: <reason>; <what became of the old file>.\n". `kind` names the file
// for the user: "project file", or "file" for an export.
std::string ReplaceFileWhole(const std::string& path, std::string_view content, std::string_view kind);

// ReplaceFileWhole for a project file.
std::string ReplaceProjectFile(const std::string& path, std::string_view content);

// "The project file <path> could not be <what>: <reason>.\n"
std::string ProjectFileFailure(const std::string& path, const char* what, int error);
