#pragma once
// Files the programs open in folders that others may write (a shared project
// folder, an old log folder): a symbolic link planted under the expected name
// is never followed, and only a regular file of the user's own is used, so a
// planted name can neither redirect a write nor hang a read.

#include <cstdint>
#include <string>

namespace qvx::files {

enum class OwnFileMode {
    Read,         // read only, never made
    Write,        // write only, never made
    Create,       // write only, made (0600) when missing
    CreateAppend  // as Create, every write at the end
};

// The path with every symbolic link on the way resolved, none of them one
// another user could have planted: a link is followed when it is the
// user's own, when it lies in a folder nobody else may write, or when it
// belongs to the owner of the sticky folder it lies in (the kernel's rule
// for the last component, kept here for every one, and stricter for a
// folder others may write that is not sticky). The last component's link
// is resolved too when followLast, else left as it stands. Empty, with the
// reason in *why, when a link is refused or the links loop; a missing
// folder is left for the open to report.
std::string PathWithoutPlantedLinks(const std::string& path, bool followLast, std::string* why = nullptr);

// Opens path without following a link at its last component (O_NOFOLLOW,
// O_CLOEXEC, and without blocking on a FIFO or a device) nor a link on the
// way another user could have planted (PathWithoutPlantedLinks), and keeps
// it only when it is a regular file the user owns, with no other name (one
// link) when it is written, and, for Read, of at most maxBytes. The
// descriptor is blocking again when it is handed out. -1, with the reason
// in *why ("it is a symbolic link", or the system's text), otherwise;
// nothing is made or changed then.
int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why = nullptr,
                std::uint64_t maxBytes = UINT64_MAX);

// A debug log the programs keep only on request: <folder>/<name>, folder
// being the user's state folder when empty (StateFolder). It is opened
// (OpenOwnFile, appending, made when missing) when `wanted` or when
// something is already there under its name, and emptied first unless
// `append`. -1 with *why empty when it is neither wanted nor there; -1
// with the reason in *why when it cannot be had. *path names the file.
int OpenDebugLog(const std::string& folder, const std::string& name, bool wanted, bool append, std::string* path,
                 std::string* why);

// Opens path for reading (following links: the user chose the name) without
// blocking on a FIFO or a device, and keeps it only when it is a regular
// file of at most maxBytes, whoever owns it. -1, with the reason in *why,
// otherwise.
int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);

}  // namespace qvx::files
