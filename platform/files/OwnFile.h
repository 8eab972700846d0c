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

// Opens path without following a link at its last component (O_NOFOLLOW,
// O_CLOEXEC, and without blocking on a FIFO or a device), and keeps it only
// when it is a regular file the user owns and, for Read, of at most
// maxBytes. The descriptor is blocking again when it is handed out. -1,
// with the reason in *why ("it is a symbolic link", or the system's text),
// otherwise; nothing is made or changed then.
int OpenOwnFile(const std::string& path, OwnFileMode mode, std::string* why = nullptr,
                std::uint64_t maxBytes = UINT64_MAX);

// Opens path for reading (following links: the user chose the name) without
// blocking on a FIFO or a device, and keeps it only when it is a regular
// file of at most maxBytes, whoever owns it. -1, with the reason in *why,
// otherwise.
int OpenRegularFileForReading(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);

}  // namespace qvx::files
