#include "platform/files/HeldPath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qvx::files {
namespace {

// Folders deeper than this are refused: each one on the way is held open.
constexpr std::size_t kMaxDepth = 256;

// The reason, with errno kept for the caller.
bool Refused(std::string* why, const std::string& reason)
{
    const int error = errno;
    if (why)
        *why = reason;
    errno = error;
    return false;
}

bool IsUsersOrRoots(uid_t uid)
{
    return uid == ::geteuid() || uid == 0;
}

void CloseQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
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
    parts.insert(atFront ? parts.begin() : parts.end(), found.begin(), found.end());
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// One folder on the way, held open.
struct Level {
    int fd = -1;
    std::string path;
    uid_t owner = 0;
    mode_t mode = 0;
    // This folder and every one above it belong to the user or root.
    bool trusted = false;
};

class Levels {
public:
    ~Levels()
    {
        for (Level& level : levels_)
            CloseQuietly(level.fd);
    }
    std::vector<Level>& Get() { return levels_; }
    Level& Top() { return levels_.back(); }
    void Pop()
    {
        CloseQuietly(levels_.back().fd);
        levels_.pop_back();
    }
    // Hands the last folder's descriptor out, leaving it out of the
    // destructor's reach.
    int ReleaseTop() { return std::exchange(levels_.back().fd, -1); }

private:
    std::vector<Level> levels_;
};

// Why the link in `folder` (owned by `linkOwner`) may not be followed; empty
// when it may.
std::string LinkRefusal(const std::vector<Level>& levels, uid_t linkOwner)
{
    const Level& folder = levels.back();
    if (!folder.trusted) {
        for (const Level& level : levels) {
            if (!IsUsersOrRoots(level.owner))
                return "a symbolic link reached through the folder " + level.path +
                       ", which belongs to another user (uid " + std::to_string(level.owner) + ")";
        }
    }
    // Only the user, root or the folder's owner (the user or root, as the
    // folder is trusted) can have put a link in a folder nobody else may
    // write; in a folder others may write, sticky or not, only the user's or
    // root's own link is safe.
    if (IsUsersOrRoots(linkOwner) || (folder.mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    return "a symbolic link of another user (uid " + std::to_string(linkOwner) + ") in a folder other users may write";
}

// The link's text, read from the link that was opened (not by its name
// again), bounded by its size or PATH_MAX.
bool ReadLink(int linkFd, const struct stat& info, std::string& target)
{
    std::vector<char> text(
        static_cast<std::size_t>(info.st_size > 0 && info.st_size < PATH_MAX ? info.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlinkat(linkFd, "", text.data(), text.size());
    if (n < 0)
        return false;
    if (static_cast<std::size_t>(n) >= text.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    target.assign(text.data(), static_cast<std::size_t>(n));
    return true;
}

// The temporary name beside `name`: the name with `suffix`, shortened where
// both would not fit in one file name (a legal name of 250 bytes leaves no
// room for the suffix).
std::string TemporaryName(const std::string& name, const std::string& suffix)
{
    std::size_t keep = name.size();
    if (keep + suffix.size() > NAME_MAX) {
        keep = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
        // Never half a UTF-8 character.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return name.substr(0, keep) + suffix;
}

// ".tmp" and 16 letters or digits nobody can guess.
bool RandomSuffix(std::string& suffix)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    suffix = ".tmp";
    for (const unsigned char byte : bytes)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return true;
}

}  // namespace

HeldPath::~HeldPath()
{
    Reset();
}

HeldPath::HeldPath(HeldPath&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      folderPath_(std::move(other.folderPath_)),
      name_(std::move(other.name_))
{
}

HeldPath& HeldPath::operator=(HeldPath&& other) noexcept
{
    if (this != &other) {
        Reset();
        folder_ = std::exchange(other.folder_, -1);
        folderPath_ = std::move(other.folderPath_);
        name_ = std::move(other.name_);
    }
    return *this;
}

void HeldPath::Reset()
{
    CloseQuietly(folder_);
    folder_ = -1;
    folderPath_.clear();
    name_.clear();
}

void HeldPath::Hold(int folder, std::string folderPath, std::string name)
{
    Reset();
    folder_ = folder;
    folderPath_ = std::move(folderPath);
    name_ = std::move(name);
}

std::string HeldPath::Path() const
{
    return name_ == "." ? folderPath_ : Join(folderPath_, name_);
}

bool HeldPath::Walk(const std::string& path, LastLink last, std::string* why, MissingFolders missing)
{
    Reset();
    if (path.empty())
        return Refused(why, std::strerror(ENOENT));
    std::deque<std::string> parts;
    if (path.front() != '/') {
        std::vector<char> here(PATH_MAX + 1);
        if (::getcwd(here.data(), here.size()) == nullptr)
            return Refused(why, std::string("the current folder cannot be named: ") + std::strerror(errno));
        Split(here.data(), parts, false);
    }
    Split(path, parts, false);

    Levels levels;
    auto push = [&](int fd, const std::string& at) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            CloseQuietly(fd);
            return Refused(why, "the folder " + at + " cannot be read: " + std::strerror(error));
        }
        const bool above = levels.Get().empty() || levels.Top().trusted;
        levels.Get().push_back({fd, at, info.st_uid, info.st_mode, above && IsUsersOrRoots(info.st_uid)});
        return true;
    };
    auto restartAtRoot = [&]() {
        while (!levels.Get().empty())
            levels.Pop();
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return Refused(why, std::string("the folder / cannot be opened: ") + std::strerror(errno));
        return push(root, "/");
    };
    if (!restartAtRoot())
        return false;

    int links = 0;
    std::string name = ".";
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            if (levels.Get().size() > 1)
                levels.Pop();
            continue;
        }
        const bool isLast = parts.empty();
        const std::string at = Join(levels.Top().path, part);
        int fd = ::openat(levels.Top().fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && !isLast && missing == MissingFolders::Make) {
            if (::mkdirat(levels.Top().fd, part.c_str(), 0700) != 0 && errno != EEXIST)
                return Refused(why, "the folder " + at + " cannot be made: " + std::strerror(errno));
            fd = ::openat(levels.Top().fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            if (isLast && errno == ENOENT) {
                // A new file: its name is all that is needed.
                name = std::move(part);
                break;
            }
            return Refused(why, (isLast ? std::string() : "the folder " + at + " cannot be opened: ") +
                                    std::strerror(errno));
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            CloseQuietly(fd);
            return Refused(why, at + " cannot be read: " + std::strerror(error));
        }
        if (S_ISLNK(info.st_mode) && !(isLast && last == LastLink::Keep)) {
            const std::string refusal = LinkRefusal(levels.Get(), info.st_uid);
            if (!refusal.empty()) {
                CloseQuietly(fd);
                errno = EACCES;
                return Refused(why, isLast ? "it is " + refusal : "the folder " + at + " on its way is " + refusal);
            }
            if (++links > kMaxLinks) {
                CloseQuietly(fd);
                errno = ELOOP;
                return Refused(why, std::strerror(ELOOP));
            }
            std::string target;
            const bool read = ReadLink(fd, info, target);
            const int error = errno;
            CloseQuietly(fd);
            if (!read)
                return Refused(why, "the link " + at + " cannot be read: " + std::strerror(error));
            Split(target, parts, true);
            if (!target.empty() && target.front() == '/' && !restartAtRoot())
                return false;
            if (parts.empty()) {
                // A link to "/" or ".": the folder itself.
                name = ".";
                break;
            }
            continue;
        }
        if (isLast) {
            // The file (or folder) the path names, in the folder held.
            CloseQuietly(fd);
            name = std::move(part);
            break;
        }
        if (!S_ISDIR(info.st_mode)) {
            CloseQuietly(fd);
            errno = ENOTDIR;
            return Refused(why, at + " is not a folder");
        }
        if (levels.Get().size() >= kMaxDepth) {
            CloseQuietly(fd);
            errno = ENAMETOOLONG;
            return Refused(why, std::strerror(ENAMETOOLONG));
        }
        if (!push(fd, at))
            return false;
    }
    folderPath_ = levels.Top().path;
    folder_ = levels.ReleaseTop();
    name_ = std::move(name);
    return true;
}

int HeldPath::OpenFile(OwnFileMode mode, std::string* why, std::uint64_t maxBytes) const
{
    if (folder_ < 0) {
        Refused(why, std::strerror(EBADF));
        return -1;
    }
    return OpenOwnFileAt(folder_, name_, mode, why, maxBytes);
}

int HeldPath::Replace(std::string_view content, std::string* why) const
{
    auto fail = [&](int error, const std::string& step) {
        if (why)
            *why = step.empty() ? std::string(std::strerror(error)) : step + ": " + std::strerror(error);
        return error;
    };
    if (folder_ < 0)
        return fail(EBADF, {});
    if (name_ == "." || name_ == "..")
        return fail(EISDIR, {});
    struct stat old {};
    const bool replacing = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return fail(EISDIR, {});
    // The replaced file's mode; a new file gets the usual mask. Until it is
    // complete the file is no more open to others than the old one was.
    const bool keepMode = replacing && S_ISREG(old.st_mode);
    const mode_t createMode = keepMode ? (old.st_mode & 0777) : 0666;

    // A file without a name is written first and named once complete
    // (linked through /proc, which needs no privilege); where the file
    // system or /proc cannot, a name nobody can guess is made at once.
    int fd = -1;
    bool unnamed = false;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        unnamed = fd >= 0;
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return fail(errno, "the temporary file cannot be made");
    }
    std::string temporary;
    constexpr int kAttempts = 16;
    if (!unnamed) {
        for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
            std::string suffix;
            if (!RandomSuffix(suffix))
                return fail(errno, "no random name for the temporary file");
            temporary = TemporaryName(name_, suffix);
            fd = ::openat(folder_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return fail(errno, "the temporary file cannot be made");
    }
    int error = WriteAll(fd, content);
    if (error == 0 && keepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        error = EEXIST;
        for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
            std::string suffix;
            if (!RandomSuffix(suffix)) {
                error = errno;
                break;
            }
            temporary = TemporaryName(name_, suffix);
            error = ::linkat(AT_FDCWD, self.c_str(), folder_, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        }
        if (error != 0)
            temporary.clear();
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder_, temporary.c_str(), folder_, name_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        if (!temporary.empty())
            ::unlinkat(folder_, temporary.c_str(), 0);
        return fail(error, {});
    }
    // Make the rename itself durable.
    const int folder = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

int HeldPath::RenameTo(const std::string& to) const
{
    if (folder_ < 0)
        return EBADF;
    return ::renameat(folder_, name_.c_str(), folder_, to.c_str()) == 0 ? 0 : errno;
}

int HeldPath::OpenFolder(bool make, mode_t mode, std::string* why) const
{
    if (folder_ < 0) {
        Refused(why, std::strerror(EBADF));
        return -1;
    }
    if (make && name_ != "." && ::mkdirat(folder_, name_.c_str(), mode) != 0 && errno != EEXIST) {
        Refused(why, "the folder " + Path() + " cannot be made: " + std::strerror(errno));
        return -1;
    }
    const int fd = ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Refused(why, "the folder " + Path() + " cannot be read: " + std::strerror(errno));
        return -1;
    }
    return fd;
}

}  // namespace qvx::files
