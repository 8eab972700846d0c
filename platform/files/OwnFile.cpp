#include "platform/files/OwnFile.h"

#include "platform/files/HeldPath.h"
#include "platform/files/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::files {

int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why, std::uint64_t maxBytes)
{
    HeldPath held;
    if (!held.Walk(path, LastLink::Keep, why))
        return -1;
    return held.OpenFile(mode, why, maxBytes);
}

int OpenDebugLog(const std::string& folder, const std::string& name, bool wanted, bool append, std::string* path,
                 std::string* why, HeldPath* where)
{
    std::string reason;
    const std::string base = folder.empty() ? StateFolder(&reason) : folder;
    *path = base.empty() ? name : base + "/" + name;
    why->clear();
    if (base.empty()) {
        if (wanted)
            *why = reason;
        return -1;
    }
    HeldPath held;
    if (!held.Walk(*path, LastLink::Keep, why)) {
        // Not asked for, and nothing to be found under the name.
        if (!wanted)
            why->clear();
        return -1;
    }
    // Anything under the name asks for the log, and is then refused unless
    // it is a file of the user's own.
    struct stat info {};
    if (!wanted && ::fstatat(held.Folder(), held.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        why->clear();
        return -1;
    }
    const int fd = held.OpenFile(OwnFileMode::CreateAppend, why);
    if (fd >= 0 && !append && ::ftruncate(fd, 0) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (fd >= 0 && where)
        *where = std::move(held);
    return fd;
}

int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    auto refuse = [&](const std::string& reason, int fd = -1) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = reason;
        return -1;
    };
    // Read only, and through links: the user chose the name, and nothing
    // read here is written anywhere by it.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(errno == ENXIO ? std::string("it is not a regular file") : std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refuse(std::strerror(errno), fd);
    if (!S_ISREG(info.st_mode))
        return refuse("it is not a regular file", fd);
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return refuse("it is larger than " + std::to_string(maxBytes) + " bytes", fd);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno), fd);
    return fd;
}

}  // namespace qvx::files
