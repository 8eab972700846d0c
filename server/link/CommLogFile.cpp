#include "server/link/CommLogFile.h"

#include "platform/files/OwnFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CCommLogFile::~CCommLogFile()
{
    Close();
}

std::string CCommLogFile::FileName(int n)
{
    return n == 0 ? std::string("CommErr.txt") : "CommErr" + std::to_string(n) + ".txt";
}

bool CCommLogFile::Open(const std::string& prefix)
{
    std::lock_guard guard(lock_);
    if (fd_ >= 0)
        return true;
    for (int n = 0; n <= kFallbackNames; ++n) {
        const std::string path = prefix + FileName(n);
        // Never through a link, and only a regular file of the user's own:
        // a name planted in a shared folder is passed over, never emptied.
        const int fd = qvx::files::OpenOwnFile(path, qvx::files::OwnFileMode::CreateAppend);
        if (fd < 0)
            continue;
        // Held by another writer: leave its contents alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        failed_ = false;
        path_ = path;
        return true;
    }
    return false;
}

void CCommLogFile::Close()
{
    std::lock_guard guard(lock_);
    if (fd_ >= 0)
        ::close(fd_);  // also ends the lock
    fd_ = -1;
    path_.clear();
}

bool CCommLogFile::IsOpen() const
{
    std::lock_guard guard(lock_);
    return fd_ >= 0;
}

std::string CCommLogFile::Path() const
{
    std::lock_guard guard(lock_);
    return path_;
}

void CCommLogFile::Write(std::string_view record)
{
    std::lock_guard guard(lock_);
    if (fd_ < 0 || failed_)
        return;
    while (!record.empty()) {
        const ssize_t n = ::write(fd_, record.data(), record.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        record.remove_prefix(static_cast<std::size_t>(n));
    }
}
