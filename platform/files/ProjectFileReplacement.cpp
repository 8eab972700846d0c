#include "platform/files/ProjectFileReplacement.h"

#include "platform/files/HeldPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

std::string ProjectFileFailure(const std::string& path, const char* what, int error)
{
    return "The project file " + path + " could not be " + what + ": " + std::strerror(error) + ".\n";
}

std::string ReplaceFileWhole(const std::string& path, std::string_view content, std::string_view kind)
{
    const std::string named = "The " + std::string(kind) + " " + path;
    // Saving over a symbolic link replaces the file it names, in that
    // file's folder; the link stays. No link on the way that another user
    // could have planted (the file's or one of its folders') is followed.
    qvx::files::HeldPath held;
    std::string why;
    if (!held.Walk(path, qvx::files::LastLink::Follow, &why)) {
        // A folder that is missing or closed means no file could be made;
        // a refused link, that nothing was written through it.
        const bool refusedLink = why.find("symbolic link") != std::string::npos;
        return named + " could not be " + (refusedLink ? "written" : "created") + ": " + why +
               "; nothing was changed.\n";
    }
    struct stat old {};
    const bool existed = ::fstatat(held.Folder(), held.Name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    const int error = held.Replace(content, &why);
    if (error == 0)
        return {};
    const bool made = why.find("temporary file") != std::string::npos;
    return named + " could not be " + (made ? "created" : "written") + ": " + why +
           (existed ? "; the old file is kept as it was.\n" : "; no file was made.\n");
}

std::string ReplaceProjectFile(const std::string& path, std::string_view content)
{
    return ReplaceFileWhole(path, content, "project file");
}
