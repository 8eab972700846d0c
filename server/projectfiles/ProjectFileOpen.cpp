/*
 * Applies the project size limit when opening and, only on failure, overwrites the caller's text
 * with one message line.
 */
#include "server/projectfiles/ProjectFileOpen.h"

#include "platform/files/OwnFile.h"

int OpenProjectFileForReading(const std::string& path, std::string& failure)
{
    std::string why;
    const int fd = qvx::files::OpenRegularFileForReading(path, kMaxProjectFileBytes, &why);
    if (fd < 0)
        failure = "The project file " + path + " could not be opened: " + why + ".\n";
    return fd;
}
