/*
 * Chooses the text put before log file names, the configured path or else the user's state folder,
 * and opens a server log there as a C stream.
 */
#include "server/link/LogFolder.h"

#include <unistd.h>

#include "platform/files/OwnFile.h"
#include "platform/files/UserFolders.h"
#include "server/link/RegistryLinkSettings.h"

std::string LogFilePrefix(const std::string& appPath, std::string* why)
{
    if (!appPath.empty())
        return appPath;
    const std::string folder = qvx::files::StateFolder(why);
    // A folder "/a/b" gives "/a/b/"; an empty result means no folder was found.
    return folder.empty() ? std::string() : folder + "/";
}

std::string LogFilePrefix(const ILinkSettings& settings, std::string* why)
{
    return LogFilePrefix(settings.GetAppPath(), why);
}

std::string RegistryLogFilePrefix(std::string* why)
{
    return LogFilePrefix(CRegistryLinkSettings(), why);
}

std::FILE* OpenExistingServerLog(const char* name)
{
    const std::string prefix = RegistryLogFilePrefix();
    if (prefix.empty())
        return nullptr;
    const int fd = qvx::files::OpenOwnFile(prefix + name, qvx::files::OwnFileMode::Write);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor, so it is closed here only on failure. Mode "w"
    // does not truncate with fdopen.
    std::FILE* file = ::fdopen(fd, "w");
    if (!file)
        ::close(fd);
    return file;
}
