#pragma once
// The file of one registry root. Reading takes the file as it is (writers replace it with a
// rename, so a reader sees either the old or the new file whole). Changing takes an flock on a
// separate lock file, reads the file again, applies the change and writes a temporary file that
// is flushed and renamed over the old one; a damaged file is reported and never replaced.

#include "platform/registry/RegistryKeyNode.h"

#include "platform/files/HeldPath.h"

#include <cstddef>
#include <functional>
#include <string>

namespace qvx::registry {

class RegistryStore {
public:
    // The largest registry file read or written: far beyond any real registry, and small enough
    // that a runaway or hostile file cannot exhaust memory. A larger file is damaged; a change
    // that would make the file larger is refused with ERROR_NOT_ENOUGH_QUOTA.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    RegistryStore(std::string folder, std::string rootName);

    // A missing file is an empty root. On failure detail tells what went wrong. A file or
    // folder that another user owns or others may write, or a file that is a link or not a
    // regular file, is refused (ERROR_ACCESS_DENIED): it could name code the user would run.
    LONG load(RegistryKeyNode& root, std::string& detail) const;

    // The change answers a result code and sets changed when it altered the tree; the file is
    // rewritten only for a successful change that altered something.
    using Change = std::function<LONG(RegistryKeyNode& root, bool& changed)>;
    LONG modify(const Change& change, std::string& detail) const;

    std::string filePath() const { return m_folder + "/" + m_rootName + ".reg"; }
    std::string lockPath() const { return m_folder + "/" + m_rootName + ".lock"; }

private:
    // Walks to the folder (absolute, the user's or the system's and closed to writes by others),
    // made when `make`, and holds the registry file's name in it. ERROR_FILE_NOT_FOUND when it is
    // missing and not to be made.
    LONG holdFolder(qvx::files::HeldPath& file, bool make, std::string& detail) const;
    LONG load(const qvx::files::HeldPath& file, RegistryKeyNode& root, std::string& detail) const;
    LONG writeAtomically(const qvx::files::HeldPath& file, const std::string& text, std::string& detail) const;

    std::string m_folder;
    std::string m_rootName;
};

}  // namespace qvx::registry
