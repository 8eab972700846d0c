#pragma once
// A path walked once, and everything after the walk done relative to the
// folder it ended on. Between a check by name and a use by name another user
// who may write a folder on the way can swap a folder for a symbolic link;
// a folder held open cannot be swapped, so nothing done through it can land
// anywhere but in the folder that was checked.
//
// The walk starts at "/" (a relative path is taken from the current folder's
// name) and opens one component at a time without following links
// (O_PATH|O_NOFOLLOW). A symbolic link is followed, by reading the link it
// opened and walking on from its target, only when nobody but the user or
// the system could have put it there:
//   - every folder walked through to reach it belongs to the user or root
//     (another user's folder is theirs to change at any time, whatever its
//     mode), and
//   - the link is the user's or root's, or its folder is writable by nobody
//     but its owner (the kernel's rule for a sticky folder, where the
//     folder owner's link counts as safe, is contained in this: the folder
//     is the user's or root's).
// Any other link is refused, naming it and why. At most kMaxLinks are
// followed on one walk.

#include "platform/files/OwnFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qvx::files {

// Whether a link at the path's last name is followed (a save writes the file
// the user's link names) or taken as it stands (a log is never written
// through a link).
enum class LastLink { Keep, Follow };

// What the walk does with a folder on the way that is missing.
enum class MissingFolders { Refuse, Make };

class HeldPath {
public:
    static constexpr int kMaxLinks = 40;

    HeldPath() = default;
    ~HeldPath();
    HeldPath(HeldPath&& other) noexcept;
    HeldPath& operator=(HeldPath&& other) noexcept;
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;

    // Walks path to the folder that holds its last name. Missing folders on
    // the way are refused, or made (0700) with MissingFolders::Make. False,
    // with the reason in *why (naming the component), when a link is
    // refused (errno EACCES), the links loop, or a folder cannot be opened
    // (errno says why).
    bool Walk(const std::string& path, LastLink last, std::string* why = nullptr,
              MissingFolders missing = MissingFolders::Refuse);

    // Holds `name` in the folder `folder` already open (the HeldPath owns
    // the descriptor from now on; folderPath names it in messages): what a
    // walk gives, for a file in a folder opened and checked by OpenFolder.
    void Hold(int folder, std::string folderPath, std::string name);

    bool IsHeld() const { return folder_ >= 0; }
    // The folder, an O_PATH descriptor; -1 before a walk succeeded.
    int Folder() const { return folder_; }
    // The last name in the folder; "." when the path names a folder by
    // "/" or "..".
    const std::string& Name() const { return name_; }
    // The path as walked (links resolved), for messages only: nothing is
    // ever opened by it.
    const std::string& FolderPath() const { return folderPath_; }
    std::string Path() const;

    // Opens the file at Name() in the folder: never through a link
    // (O_NOFOLLOW), never blocking on a FIFO or a device, and keeps it only
    // when it is a regular file of the user's own with no other name when it
    // is written, and for Read of at most maxBytes. -1 with the reason in
    // *why otherwise; nothing is made or changed then. The descriptor is
    // blocking and close-on-exec.
    int OpenFile(OwnFileMode mode, std::string* why = nullptr, std::uint64_t maxBytes = UINT64_MAX) const;

    // Replaces the file at Name() whole or not at all: a file nobody can
    // name (O_TMPFILE) or one of a random name, written, synced, given the
    // replaced file's mode and renamed over the name; the folder is synced
    // after. 0 on success, else the errno of the step that failed, with the
    // reason in *why; the file under the name is then as it was and no
    // temporary file is left.
    int Replace(std::string_view content, std::string* why = nullptr) const;

    // Renames Name() to `to` in the same folder. 0 or the errno.
    int RenameTo(const std::string& to) const;

    // Opens the folder at Name() (O_PATH, never through a link), making it
    // with `mode` when missing and `make`. -1 with the reason in *why.
    int OpenFolder(bool make, mode_t mode, std::string* why = nullptr) const;

private:
    void Reset();

    int folder_ = -1;
    std::string folderPath_;
    std::string name_;
};

}  // namespace qvx::files
