#include "platform/files/UserFolders.h"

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

std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool Refuse(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Makes each missing folder on the way to path (0700: a folder made for the
// user is the user's alone).
bool MakeParents(const std::string& path, std::string* why)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return Refuse(why, "the folder " + part + " cannot be made: " + std::strerror(errno));
    }
    return true;
}

}  // namespace

std::string HomeFolder()
{
    if (std::string home = AbsoluteVariable("HOME"); !home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

bool IsPrivateFolder(const std::string& path, std::string* why)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Refuse(why, "the folder " + path + " cannot be read: " + std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return Refuse(why, "the folder " + path + " is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return Refuse(why, path + " is not a folder");
    if (info.st_uid != ::geteuid())
        return Refuse(why, "the folder " + path + " belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    if ((info.st_mode & 077) != 0)
        return Refuse(why, "the folder " + path + " is open to other users (mode " + OctalMode(info.st_mode) + ")");
    return true;
}

bool IsTrustedFolderOf(const std::string& path, std::string* why)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return Refuse(why, "the folder " + folder + " cannot be read: " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return Refuse(why, folder + " is not a folder");
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return Refuse(why,
                      "the folder " + folder + " belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Refuse(why, "other users may write the folder " + folder + " (mode " + OctalMode(info.st_mode) + ")");
    return true;
}

bool MakePrivateFolder(const std::string& path, std::string* why)
{
    if (path.empty() || path[0] != '/')
        return Refuse(why, "the folder '" + path + "' is not an absolute path");
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!MakeParents(folder, why))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(why, "the folder " + folder + " cannot be made: " + std::strerror(errno));
    return IsPrivateFolder(folder, why);
}

std::string PrivateRuntimeFolder(const std::string& name, std::string* why)
{
    std::string base = AbsoluteVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!base.empty() && (::stat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        base.clear();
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
