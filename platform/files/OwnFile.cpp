#include "platform/files/OwnFile.h"

#include "platform/files/HeldPath.h"
#include "platform/files/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::files {
namespace {

// Opens `name` in `folder` (AT_FDCWD: a path) with `flags`, close-on-exec,
// without a controlling terminal and without blocking on a FIFO or a device,
// and keeps it only when it is a regular file: with `own`, one of the user's
// own that has no other name when it is written; for reading, of at most
// maxBytes. The descriptor is blocking again when it is handed out.
int OpenRegular(int folder, const std::string& name, int flags, bool own, std::string* why, std::uint64_t maxBytes)
{
    auto refuse = [&](const std::string& reason, int fd = -1) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = reason;
        return -1;
    };
    int fd = -1;
    do {
        fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP && (flags & O_NOFOLLOW) != 0)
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
    const bool read = (flags & O_ACCMODE) == O_RDONLY;
    if (own && info.st_uid != ::geteuid())
        return refuse("it belongs to another user (uid " + std::to_string(info.st_uid) + ")", fd);
    // A second name (a hard link planted beside another file of the user's)
    // would let a write here append to or empty that file.
    if (own && !read && info.st_nlink != 1)
        return refuse("it has other names (" + std::to_string(info.st_nlink) + " hard links)", fd);
    if (read && static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return refuse("it is larger than " + std::to_string(maxBytes) + " bytes", fd);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno), fd);
    return fd;
}

}  // namespace

int OpenOwnFileAt(int folder, const std::string& name, OwnFileMode mode, std::string* why, std::uint64_t maxBytes)
{
    int flags = O_NOFOLLOW;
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
    return OpenRegular(folder, name, flags, true, why, maxBytes);
}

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

int WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    // Read only, and through links: the user chose the name, and nothing
    // read here is written anywhere by it.
    return OpenRegular(AT_FDCWD, path, O_RDONLY, false, why, maxBytes);
}

}  // namespace qvx::files
