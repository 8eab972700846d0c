/*
 * Loads, changes and saves the text file of one registry root. Both reading and changing start in
 * holdFolder, which checks the folder and holds it open; the file is then opened relative to that
 * descriptor, checked, read under a size limit and parsed into a tree. A change takes the lock,
 * loads the tree afresh, lets the callback edit it, formats it and replaces the file, in that
 * order. Failures come back as a Windows error code with a readable reason in detail.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/RegistryText.h"

#include "platform/files/HeldPath.h"
#include "platform/files/OwnFile.h"
#include "platform/files/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qvx::registry {

namespace {

// Reads errno, so call it before anything else can overwrite the failed call's error.
std::string errnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Closes its descriptor at scope exit, so early returns need no cleanup. A negative value means
// nothing is owned, which lets the result of a failed open be stored directly. Copying is deleted
// because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}  // namespace

RegistryStore::RegistryStore(std::string folder, std::string rootName)
    : m_folder(std::move(folder)),
      m_rootName(std::move(rootName))
{
}

LONG RegistryStore::holdFolder(qvx::files::HeldPath& folder, bool make, std::string& detail) const
{
    // An empty or relative path is refused, so the registry cannot depend on the current
    // directory.
    if (m_folder.empty() || m_folder[0] != '/') {
        detail = "there is no registry folder: set HOME or XDG_CONFIG_HOME (or QVX_REGISTRY_DIR)";
        return ERROR_CANTOPEN;
    }
    // Walked once; the files are then read, locked and replaced in the folder held, never by
    // name again.
    qvx::files::HeldPath walked;
    std::string why;
    if (!walked.Walk(m_folder, qvx::files::LastLink::Follow, &why,
                     make ? qvx::files::MissingFolders::Make : qvx::files::MissingFolders::Refuse)) {
        // Relies on errno as Walk left it. When only reading, a missing folder gets its own code
        // and no detail, because load turns that case into an empty root.
        if (!make && errno == ENOENT)
            return ERROR_FILE_NOT_FOUND;
        detail = "the registry is not used: " + why;
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    }
    // Mode 0700 keeps a newly made folder closed to everyone but its owner.
    const int fd = walked.OpenFolder(make, 0700, &why);
    if (fd < 0) {
        if (!make && errno == ENOENT)
            return ERROR_FILE_NOT_FOUND;
        detail = (make ? "cannot create the registry folder: " : "the registry is not used: ") + why;
        return make ? ERROR_CANTWRITE : ERROR_CANTOPEN;
    }
    // The registry names the libraries and programs that get started: it is
    // read only from a folder nobody else may change.
    if (!qvx::files::IsPrivateFolderAt(fd, m_folder, &why, qvx::files::kFolderOnlyTheUserChanges)) {
        ::close(fd);
        detail = "the registry is not used: " + why;
        return ERROR_ACCESS_DENIED;
    }
    // Up to here a refusal has to close fd itself; afterwards the descriptor and the file name
    // travel together in folder.
    folder.Hold(fd, m_folder, m_rootName + ".reg");
    return ERROR_SUCCESS;
}

LONG RegistryStore::load(RegistryKeyNode& root, std::string& detail) const
{
    root.clear();
    qvx::files::HeldPath folder;
    const LONG held = holdFolder(folder, false, detail);
    if (held == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;  // made private when first written
    if (held != ERROR_SUCCESS)
        return held;
    return load(folder, root, detail);
}

// Shared by plain reads and by modify, which passes the folder it already holds, so the read and
// the later replacement use the same folder. The root is cleared first and again after a parse
// failure, so callers do not see a half-filled tree.
LONG RegistryStore::load(const qvx::files::HeldPath& file, RegistryKeyNode& root, std::string& detail) const
{
    root.clear();
    const std::string path = filePath();
    // O_NOFOLLOW makes a link fail with ELOOP, handled below. O_NONBLOCK keeps the open from
    // hanging on a FIFO before its type can be checked.
    FileDescriptor fd(
        ::openat(file.Folder(), file.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return ERROR_SUCCESS;
        if (errno == ELOOP) {
            detail = "the registry file " + path + " is a symbolic link; it is not used";
            return ERROR_ACCESS_DENIED;
        }
        detail = errnoText("cannot open the registry file", path);
        return ERROR_CANTOPEN;
    }
    {
        struct stat own {};
        // The check uses the open descriptor rather than the path, so it describes the very file
        // that is read. Root is accepted as owner besides the effective user.
        if (::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode) || (own.st_uid != ::geteuid() && own.st_uid != 0) ||
            (own.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            detail = "the registry file " + path +
                     " is not a regular file of this user, or others may write it; it is not used";
            return ERROR_ACCESS_DENIED;
        }
    }
    auto tooLarge = [&] {
        detail = "the registry file " + path + " is damaged (larger than " + std::to_string(kMaxFileBytes >> 20) +
                 " MiB); it is left unchanged until it is repaired or removed";
        return ERROR_REGISTRY_CORRUPT;
    };
    struct stat info {};
    // Refuses an oversized file before reading it. The read loop repeats the test because the file
    // may grow after this call; exactly 64 MiB is still accepted.
    if (::fstat(fd.get(), &info) == 0 && info.st_size > static_cast<off_t>(kMaxFileBytes))
        return tooLarge();
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            detail = errnoText("cannot read the registry file", path);
            return ERROR_CANTREAD;
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes)
            return tooLarge();
        text.append(buf, static_cast<std::size_t>(n));
    }
    std::string why;
    if (!RegistryText::parse(text, root, why)) {
        root.clear();
        detail = "the registry file " + path + " is damaged (" + why +
                 "); it is left unchanged until it is repaired or removed";
        return ERROR_REGISTRY_CORRUPT;
    }
    return ERROR_SUCCESS;
}

// Runs one read-change-write cycle under the lock. A callback that fails or leaves changed false
// ends it without a write, and its own code is returned.
LONG RegistryStore::modify(const Change& change, std::string& detail) const
{
    qvx::files::HeldPath file;
    if (const LONG rc = holdFolder(file, true, detail); rc != ERROR_SUCCESS)
        return rc;
    const std::string lock = lockPath();
    std::string why;
    // The lock sits on its own file because saving puts a new file in place of the .reg file: a
    // lock on the old one would not stop a writer that opened the new one.
    FileDescriptor lockFd(
        qvx::files::OpenOwnFileAt(file.Folder(), m_rootName + ".lock", qvx::files::OwnFileMode::Create, &why));
    if (lockFd.get() < 0) {
        detail = "cannot open the registry lock file " + lock + ": " + why;
        return ERROR_CANTWRITE;
    }
    while (::flock(lockFd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            detail = errnoText("cannot lock", lock);
            return ERROR_CANTWRITE;
        }
    }
    // The lock ends when lockFd closes.
    RegistryKeyNode root;
    // Loading has to follow locking; a tree read earlier could miss another writer's change and
    // then overwrite it.
    LONG rc = load(file, root, detail);
    if (rc != ERROR_SUCCESS)
        return rc;
    bool changed = false;
    rc = change(root, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    const std::string text = RegistryText::format(root, m_rootName);
    // Checked before writing, since load would reject a larger file as damaged.
    if (text.size() > kMaxFileBytes) {
        detail = "the change would make the registry file " + filePath() + " larger than " +
                 std::to_string(kMaxFileBytes >> 20) + " MiB; nothing was written";
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    return writeAtomically(file, text, detail);
}

LONG RegistryStore::writeAtomically(const qvx::files::HeldPath& file, const std::string& text,
                                    std::string& detail) const
{
    std::string why;
    if (file.Replace(text, &why) != 0) {
        detail = "cannot write the registry file " + filePath() + ": " + why + "; the old file is kept as it was";
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

}  // namespace qvx::registry
