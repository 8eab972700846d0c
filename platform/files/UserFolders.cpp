/*
 * Works out the user's folders from the environment and makes or checks the private ones before
 * their paths are handed out. PrivateRuntimeFolder and StateFolder choose a base and pass the full
 * path to MakePrivateFolder, while IsTrustedFolderOf goes through IsPrivateFolder. Both ways end
 * in IsPrivateFolderAt, which judges an open descriptor, so the folder checked is the one the walk
 * reached even if its name changes meanwhile. A base variable that is not absolute counts as
 * unset. HomeFolder and DocumentsFolder only name a path and check nothing on disk.
 */
#include "platform/files/UserFolders.h"

#include "platform/files/HeldPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::files {
namespace {

// The variable's value when it is an absolute path (a relative one is
// ignored, as the base directory rules ask).
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: 040755 becomes
// "0755". Four digits and the NUL fit in text.
std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Returns false so that a check can store its reason and fail in one statement; a null why drops
// the text.
bool Refuse(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

}  // namespace

std::string HomeFolder()
{
    if (std::string home = AbsoluteVariable("HOME"); !home.empty())
        return home;
    // The effective user counts, as in the owner check of IsPrivateFolderAt. The entry lies in
    // storage a later getpwuid may overwrite, so pw_dir is copied into the result at once.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

bool IsPrivateFolderAt(int fd, const std::string& path, std::string* why, const FolderRule& rule)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Refuse(why, "the folder " + path + " cannot be read: " + std::strerror(errno));
    // Asked before S_ISDIR, since a descriptor of the link itself would fail that test too and
    // give the vaguer reason.
    if (S_ISLNK(info.st_mode))
        return Refuse(why, "the folder " + path + " is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return Refuse(why, path + " is not a folder");
    if (info.st_uid != ::geteuid() && !(rule.rootMayOwn && info.st_uid == 0))
        return Refuse(why, "the folder " + path + " belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    // Any group or other bit outside `allowed` refuses the folder. With othersMay 055, mode 0755
    // leaves 0 and passes, while 0775 leaves 020 and fails. With othersMay 0 and the sharing group
    // as owner, 0770 passes and 0771 leaves 001.
    mode_t allowed = rule.othersMay & 077;
    if (rule.sharingGroup && info.st_gid == *rule.sharingGroup)
        allowed |= 070;
    if ((info.st_mode & 077 & ~allowed) == 0)
        return true;
    // Under 055 only write bits can be left over, hence the wording about writing.
    if (rule.othersMay != 0)
        return Refuse(why, "other users may write the folder " + path + " (mode " + OctalMode(info.st_mode) + ")");
    return Refuse(why, "the folder " + path + " is open to other users (mode " + OctalMode(info.st_mode) + ")");
}

bool IsPrivateFolder(const std::string& path, std::string* why, const FolderRule& rule)
{
    HeldPath held;
    if (!held.Walk(path, rule.followLink ? LastLink::Follow : LastLink::Keep, why))
        return false;
    const int fd = held.OpenFolder(false, 0, why);
    if (fd < 0)
        return false;
    const bool kept = IsPrivateFolderAt(fd, path, why, rule);
    ::close(fd);
    return kept;
}

bool IsTrustedFolderOf(const std::string& path, std::string* why)
{
    const std::size_t slash = path.rfind('/');
    // "/a/b/c" gives "/a/b", "/c" gives "/" and a bare "c" gives ".", the current folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return IsPrivateFolder(folder, why, kFolderOnlyTheUserChanges);
}

bool MakePrivateFolder(const std::string& path, std::string* why, const FolderRule& rule)
{
    if (path.empty() || path[0] != '/')
        return Refuse(why, "the folder '" + path + "' is not an absolute path");
    std::string folder = path;
    // "/a/b//" becomes "/a/b", so the last component is the folder's own name; "/" alone stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Walked once, the missing folders on the way made (0700) as it goes,
    // and the folder itself made and checked in the folder the walk holds.
    HeldPath held;
    if (!held.Walk(folder, rule.followLink ? LastLink::Follow : LastLink::Keep, why, MissingFolders::Make))
        return false;
    const int fd = held.OpenFolder(true, 0700, why);
    if (fd < 0)
        return false;
    // The folder may have been there before with another owner or mode, so having opened it is not
    // enough.
    const bool kept = IsPrivateFolderAt(fd, folder, why, rule);
    ::close(fd);
    return kept;
}

std::string PrivateRuntimeFolder(const std::string& name, std::string* why, std::string* notice)
{
    // The runtime directory is the user's own and closed to others, or it
    // is not one: a shared /tmp, or another user's left in the environment
    // by su, would let that user make the folder first.
    std::string base = AbsoluteVariable("XDG_RUNTIME_DIR");
    // A refused runtime directory is no failure: the refusal goes to stderr and *notice, not to
    // *why, and clearing base leads on to the cache folder.
    if (std::string refusal; !base.empty() && !IsPrivateFolder(base, &refusal)) {
        const std::string text = "XDG_RUNTIME_DIR is not used for " + name + ": " + refusal;
        std::fprintf(stderr, "%s\n", text.c_str());
        if (notice)
            *notice = text;
        base.clear();
    }
    if (base.empty())
        base = AbsoluteVariable("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            Refuse(why, "there is no private folder for " + name + ": set XDG_RUNTIME_DIR or HOME");
            return {};
        }
        base = home + "/.cache";
    }
    const std::string folder = base + "/" + name;
    // The reason in *why comes from MakePrivateFolder here; the caller sees only the empty path.
    return MakePrivateFolder(folder, why) ? folder : std::string();
}

std::string StateFolder(std::string* why)
{
    std::string base = AbsoluteVariable("XDG_STATE_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            Refuse(why, "there is no state folder for the logs: set XDG_STATE_HOME or HOME");
            return {};
        }
        base = home + "/.local/state";
    }
    const std::string folder = base + "/quivex";
    return MakePrivateFolder(folder, why) ? folder : std::string();
}

std::string DocumentsFolder()
{
    if (std::string documents = AbsoluteVariable("XDG_DOCUMENTS_DIR"); !documents.empty())
        return documents;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/Documents";
}

}  // namespace qvx::files
