#pragma once
// The folders the programs keep their files in. Nothing goes into the current
// folder: logs go to the user's state folder, projects to the documents
// folder, sockets and links to a private runtime folder.
//
// A private folder is a real folder (not a link) that the user owns and
// nobody else may enter (mode 0700). One rule makes and checks all of them:
// the run command's, the COM layer's, the hot-key relay's, the virtual CAN
// bus's and the registry's; scripts/common.sh keeps the same rule for the
// scripts (qvx_private_dir).

#include <optional>
#include <string>
#include <sys/types.h>

namespace qvx::files {

// What else a folder may be and still be used. The default is private: a
// real folder (not a link) that the user owns and nobody else may enter.
struct FolderRule {
    // The permission bits (of 077) group and others may hold: 055 lets them
    // read and enter, never write.
    mode_t othersMay = 0;
    // A folder of root's counts as the user's: only the system changes it.
    bool rootMayOwn = false;
    // A link at the folder's own name is followed (the user named it).
    bool followLink = false;
    // The one group whose members may share the folder: the group bits are
    // allowed when the folder belongs to it.
    std::optional<gid_t> sharingGroup;
};

// A folder nobody but the user (or the system) may change, which others
// may read: where settings and the registry are read from.
inline const FolderRule kFolderOnlyTheUserChanges{055, true, true, std::nullopt};

// $HOME when it is an absolute path, else the user's password entry; empty
// when there is neither.
std::string HomeFolder();

// Makes the folder (missing parents too, 0700) and checks that it is
// private. False, with the reason in *why, when it cannot be made or is not
// private: a link, not a folder, another user's, or open to others.
bool MakePrivateFolder(const std::string& path, std::string* why = nullptr, const FolderRule& rule = {});

// Checks an existing folder by the same rule, without making anything. The
// one check of every folder the programs keep to themselves; the reason
// names the folder and, for another owner or an open mode, the uid or mode.
bool IsPrivateFolder(const std::string& path, std::string* why = nullptr, const FolderRule& rule = {});

// The same check of a folder already open (an O_PATH descriptor of the
// folder a walk ended on, HeldPath); `path` names it in the reason.
bool IsPrivateFolderAt(int fd, const std::string& path, std::string* why = nullptr, const FolderRule& rule = {});

// Whether the folder that holds path (its last component taken off) is one
// nobody but the user (or the system) may change: owned by the user or by
// root, and not writable by group or others. Files read from it, such as
// settings, cannot have been planted by another user.
bool IsTrustedFolderOf(const std::string& path, std::string* why = nullptr);

// The private folder <base>/<name>, made when missing: <base> is
// $XDG_RUNTIME_DIR when it is an absolute path to a private folder of the
// user's, else the user's cache folder ($XDG_CACHE_HOME, else ~/.cache),
// never a folder that other users share. A runtime directory passed over
// is said on stderr and in *notice. Empty, with the reason in *why, when it
// cannot be had.
std::string PrivateRuntimeFolder(const std::string& name, std::string* why = nullptr, std::string* notice = nullptr);

// The programs' state folder for logs, made private when missing:
// $XDG_STATE_HOME/quivex, else ~/.local/state/quivex. Empty, with the
// reason in *why, when it cannot be had.
std::string StateFolder(std::string* why = nullptr);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents (not
// made here). Empty when there is no home folder.
std::string DocumentsFolder();

}  // namespace qvx::files
