#include "platform/files/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::files {
namespace {

int Open(const std::string& path, OwnFileMode mode, bool followLink, bool ownOnly, std::string* why,
         std::uint64_t maxBytes)
{
    auto refuse = [&](const std::string& reason, int fd = -1) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = reason;
        return -1;
    };
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
    switch (mode) {
    case OwnFileMode::Read:
        flags |= O_RDONLY;
        break;
    case OwnFileMode::Write:
        flags |= O_WRONLY;
        break;
    case OwnFileMode::Create:
        flags |= O_WRONLY | O_CREAT;
        break;
    case OwnFileMode::CreateAppend:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP && !followLink)
            return refuse("it is a symbolic link");
        if (errno == ENXIO)
            return refuse("it is not a regular file");
        return refuse(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refuse(std::strerror(errno), fd);
    if (!S_ISREG(info.st_mode))
        return refuse("it is not a regular file", fd);
    if (ownOnly && info.st_uid != ::geteuid())
        return refuse("it belongs to another user (uid " + std::to_string(info.st_uid) + ")", fd);
    if (mode == OwnFileMode::Read && static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return refuse("it is larger than " + std::to_string(maxBytes) + " bytes", fd);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno), fd);
    return fd;
}

}  // namespace

int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why, std::uint64_t maxBytes)
{
    return Open(path, mode, false, true, why, maxBytes);
}

int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    return Open(path, OwnFileMode::Read, true, false, why, maxBytes);
}

}  // namespace qvx::files
