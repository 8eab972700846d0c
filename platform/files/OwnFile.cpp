#include "platform/files/OwnFile.h"

#include "platform/files/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvx::files {
namespace {

// The most links one path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

bool Refused(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

// Whether the link (lstat gave `link`) in `folder` may be followed; the
// refusal otherwise.
bool MayFollow(const std::string& folder, const struct stat& link, std::string& refusal)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        refusal = std::strerror(errno);
        return false;
    }
    // Only the folder's owner could have put it there, or could have made
    // a link of theirs in a sticky folder that nobody else may then replace.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || ((info.st_mode & S_ISVTX) != 0 && link.st_uid == info.st_uid))
        return true;
    refusal =
        "a symbolic link of another user (uid " + std::to_string(link.st_uid) + ") in a folder other users may write";
    return false;
}

void Split(const std::string& path, std::deque<std::string>& parts, bool atFront)
{
    std::vector<std::string> found;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at && path.compare(at, slash - at, ".") != 0)
            found.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (atFront)
        parts.insert(parts.begin(), found.begin(), found.end());
    else
        parts.insert(parts.end(), found.begin(), found.end());
}

int Open(const std::string& given, OwnFileMode mode, bool followLink, bool ownOnly, std::string* why,
         std::uint64_t maxBytes)
{
    auto refuse = [&](const std::string& reason, int fd = -1) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = reason;
        return -1;
    };
    std::string path = given;
    if (ownOnly) {
        std::string refusal;
        path = PathWithoutPlantedLinks(given, false, &refusal);
        if (path.empty())
            return refuse(refusal);
    }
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
    // A second name (a hard link planted beside another file of the user's)
    // would let a write here append to or empty that file.
    if (ownOnly && mode != OwnFileMode::Read && info.st_nlink != 1)
        return refuse("it has other names (" + std::to_string(info.st_nlink) + " hard links)", fd);
    if (mode == OwnFileMode::Read && static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return refuse("it is larger than " + std::to_string(maxBytes) + " bytes", fd);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(std::strerror(errno), fd);
    return fd;
}

}  // namespace

std::string PathWithoutPlantedLinks(const std::string& path, bool followLast, std::string* why)
{
    if (path.empty()) {
        Refused(why, std::strerror(ENOENT));
        return {};
    }
    std::deque<std::string> parts;
    if (path.front() != '/') {
        std::vector<char> here(PATH_MAX + 1);
        if (::getcwd(here.data(), here.size()) == nullptr) {
            Refused(why, std::strerror(errno));
            return {};
        }
        Split(here.data(), parts, false);
    }
    Split(path, parts, false);
    // `resolved` holds no link: its parent is found by taking a name off.
    std::string resolved;
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            resolved.erase(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        const std::string next = resolved + "/" + part;
        struct stat info {};
        const bool exists = ::lstat(next.c_str(), &info) == 0;
        if (!exists || !S_ISLNK(info.st_mode) || (parts.empty() && !followLast)) {
            resolved = next;
            if (!parts.empty() && (!exists || !S_ISDIR(info.st_mode))) {
                // Missing, or not a folder: the open says so.
                for (const std::string& rest : parts)
                    resolved += "/" + rest;
                break;
            }
            continue;
        }
        std::string refusal;
        if (!MayFollow(resolved.empty() ? "/" : resolved, info, refusal)) {
            Refused(why, parts.empty() ? "it is " + refusal : "the folder " + next + " on its way is " + refusal);
            return {};
        }
        if (++links > kMaxLinks) {
            Refused(why, std::strerror(ELOOP));
            return {};
        }
        // A link's target is bounded by the size lstat gives, or PATH_MAX.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            Refused(why, std::strerror(n < 0 ? errno : ENAMETOOLONG));
            return {};
        }
        const std::string to(target.data(), static_cast<std::size_t>(n));
        if (!to.empty() && to.front() == '/')
            resolved.clear();
        Split(to, parts, true);
    }
    return resolved.empty() ? "/" : resolved;
}

int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why, std::uint64_t maxBytes)
{
    return Open(path, mode, false, true, why, maxBytes);
}

int OpenDebugLog(const std::string& folder, const std::string& name, bool wanted, bool append, std::string* path,
                 std::string* why)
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
    // Anything under the name asks for the log, and is then refused unless
    // it is a file of the user's own.
    struct stat info {};
    if (!wanted && ::lstat(path->c_str(), &info) != 0)
        return -1;
    const int fd = OpenOwnFile(*path, OwnFileMode::CreateAppend, why);
    if (fd >= 0 && !append && ::ftruncate(fd, 0) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    return Open(path, OwnFileMode::Read, true, false, why, maxBytes);
}

}  // namespace qvx::files
