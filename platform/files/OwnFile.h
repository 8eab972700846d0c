#pragma once
// Files the programs open in folders that others may write (a shared project
// folder, an old log folder): a symbolic link planted under the expected name
// is never followed, and only a regular file of the user's own is used, so a
// planted name can neither redirect a write nor hang a read.

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx::files {

class HeldPath;

enum class OwnFileMode {
    Read,         // read only, never made
    Write,        // write only, never made
    Create,       // write only, made (0600) when missing
    CreateAppend  // as Create, every write at the end
};

// Opens path without following a link at its last component (O_NOFOLLOW,
// O_CLOEXEC, and without blocking on a FIFO or a device) nor a link on the
// way another user could have planted: the path is walked once (HeldPath)
// and the file opened in the folder the walk holds. It is kept only when it
// is a regular file the user owns, with no other name (one link) when it is
// written, and, for Read, of at most maxBytes. The descriptor is blocking
// again when it is handed out. -1, with the reason in *why ("it is a
// symbolic link", the link refused on the way, or the system's text),
// otherwise; nothing is made or changed then.
int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why = nullptr,
                std::uint64_t maxBytes = UINT64_MAX);

// The same open of `name` in the folder `folder` already holds (an O_PATH
// descriptor of a folder a walk ended on): no link at `name` is followed.
int OpenOwnFileAt(int folder, const std::string& name, OwnFileMode mode, std::string* why = nullptr,
                  std::uint64_t maxBytes = UINT64_MAX);

// A debug log the programs keep only on request: <folder>/<name>, folder
// being the user's state folder when empty (StateFolder). It is opened
// (OpenOwnFile, appending, made when missing) when `wanted` or when
// something is already there under its name, and emptied first unless
// `append`. -1 with *why empty when it is neither wanted nor there; -1
// with the reason in *why when it cannot be had. *path names the file;
// *where, when given, keeps the folder it was opened in (to rename the log
// there later without walking its path again).
int OpenDebugLog(const std::string& folder, const std::string& name, bool wanted, bool append, std::string* path,
                 std::string* why, HeldPath* where = nullptr);

// Opens path for reading (following links: the user chose the name) without
// blocking on a FIFO or a device, and keeps it only when it is a regular
// file of at most maxBytes, whoever owns it. -1, with the reason in *why,
// otherwise.
int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);

// Writes all of `content` to fd, again after an interrupted or short write.
// 0, or the errno of the write that failed (EIO when one wrote nothing).
int WriteAll(int fd, std::string_view content);

}  // namespace qvx::files
