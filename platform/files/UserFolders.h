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

#include <string>

namespace qvx::files {

// $HOME when it is an absolute path, else the user's password entry; empty
// when there is neither.
std::string HomeFolder();

// Makes the folder (missing parents too, 0700) and checks that it is
// private. False, with the reason in *why, when it cannot be made or is not
// private: a link, not a folder, another user's, or open to others.
bool MakePrivateFolder(const std::string& path, std::string* why = nullptr);

// Checks an existing folder by the same rule, without making anything.
bool IsPrivateFolder(const std::string& path, std::string* why = nullptr);

// Whether the folder that holds path (its last component taken off) is one
// nobody but the user (or the system) may change: owned by the user or by
// root, and not writable by group or others. Files read from it, such as
// settings, cannot have been planted by another user.
bool IsTrustedFolderOf(const std::string& path, std::string* why = nullptr);

// The private folder <base>/<name>, made when missing: <base> is
// $XDG_RUNTIME_DIR when it is an absolute path to a folder, else the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache), never a folder that other
// users share. Empty, with the reason in *why, when it cannot be had.
std::string PrivateRuntimeFolder(const std::string& name, std::string* why = nullptr);

// The programs' state folder for logs, made private when missing:
// $XDG_STATE_HOME/quivex, else ~/.local/state/quivex. Empty, with the
// reason in *why, when it cannot be had.
std::string StateFolder(std::string* why = nullptr);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents (not
// made here). Empty when there is no home folder.
std::string DocumentsFolder();

}  // namespace qvx::files
