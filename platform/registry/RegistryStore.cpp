#include "platform/registry/RegistryStore.h"

#include "platform/registry/RegistryText.h"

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

std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Creates the folder and its missing parents, private to the user.
bool makeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }

 private:
  int m_fd;
};

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RegistryStore::RegistryStore(std::string folder, std::string rootName)
    : m_folder(std::move(folder)), m_rootName(std::move(rootName)) {}

LONG RegistryStore::checkFolder(std::string& detail) const {
  if (m_folder.empty() || m_folder[0] != '/') {
    detail = "there is no registry folder: set HOME or XDG_CONFIG_HOME (or QVX_REGISTRY_DIR)";
    return ERROR_CANTOPEN;
  }
  struct stat info {};
  if (::stat(m_folder.c_str(), &info) != 0) return ERROR_SUCCESS;  // made private when first written
  // The registry names the libraries and programs that get started: it is
  // read only from a folder nobody else may change.
  std::string why;
  if (!qvx::files::IsPrivateFolder(m_folder, &why, qvx::files::kFolderOnlyTheUserChanges)) {
    detail = "the registry is not used: " + why;
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::load(RegistryKeyNode& root, std::string& detail) const {
  root.clear();
  if (const LONG rc = checkFolder(detail); rc != ERROR_SUCCESS) return rc;
  const std::string path = filePath();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return ERROR_SUCCESS;
    if (errno == ELOOP) {
      detail = "the registry file " + path + " is a symbolic link; it is not used";
      return ERROR_ACCESS_DENIED;
    }
    detail = errnoText("cannot open the registry file", path);
    return ERROR_CANTOPEN;
  }
  {
    struct stat own {};
    if (::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode) || (own.st_uid != ::geteuid() && own.st_uid != 0) ||
        (own.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      detail = "the registry file " + path + " is not a regular file of this user, or others may write it; it is not used";
      return ERROR_ACCESS_DENIED;
    }
  }
  auto tooLarge = [&] {
    detail = "the registry file " + path + " is damaged (larger than " +
             std::to_string(kMaxFileBytes >> 20) +
             " MiB); it is left unchanged until it is repaired or removed";
    return ERROR_REGISTRY_CORRUPT;
  };
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > static_cast<off_t>(kMaxFileBytes)) return tooLarge();
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      detail = errnoText("cannot read the registry file", path);
      return ERROR_CANTREAD;
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes) return tooLarge();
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

LONG RegistryStore::modify(const Change& change, std::string& detail) const {
  if (const LONG rc = checkFolder(detail); rc != ERROR_SUCCESS) return rc;
  if (!makeFolders(m_folder)) {
    detail = errnoText("cannot create the registry folder", m_folder);
    return ERROR_CANTWRITE;
  }
  const std::string lock = lockPath();
  FileDescriptor lockFd(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lockFd.get() < 0) {
    detail = errnoText("cannot open the registry lock file", lock);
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
  LONG rc = load(root, detail);
  if (rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  rc = change(root, changed);
  if (rc != ERROR_SUCCESS || !changed) return rc;
  const std::string text = RegistryText::format(root, m_rootName);
  if (text.size() > kMaxFileBytes) {
    detail = "the change would make the registry file " + filePath() + " larger than " +
             std::to_string(kMaxFileBytes >> 20) + " MiB; nothing was written";
    return ERROR_NOT_ENOUGH_QUOTA;
  }
  return writeAtomically(text, detail);
}

LONG RegistryStore::writeAtomically(const std::string& text, std::string& detail) const {
  const std::string path = filePath();
  std::string temp = path + ".XXXXXX";
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    detail = errnoText("cannot create a temporary file beside", path);
    return ERROR_CANTWRITE;
  }
  bool ok = writeAll(fd.get(), text) && ::fsync(fd.get()) == 0;
  ok = (::close(fd.release()) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    detail = errnoText("cannot write the registry file", path);
    ::unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  // Make the rename itself durable.
  FileDescriptor dir(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return ERROR_SUCCESS;
}

}  // namespace qvx::registry
