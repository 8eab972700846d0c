/*
 * Finds the extension by position in the path and lowers ASCII letters only, leaving other UTF-8
 * bytes as they are.
 */
#include "server/projectfiles/ProjectFileName.h"

#include <algorithm>

std::string LastComponentExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // This dot may belong to a folder: in "a.b/c" it is at 1, before nameStart 4, so the result is
    // empty.
    const std::size_t dot = path.rfind('.');
    // A leading dot names a hidden file, not an extension; ".." is a folder.
    if (dot == std::string::npos || dot <= nameStart || path.compare(nameStart, std::string::npos, "..") == 0)
        return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}
