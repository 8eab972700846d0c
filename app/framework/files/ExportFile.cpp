#include "app/framework/files/ExportFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace qvx_files {

namespace {

bool WriteAll(int fd, const std::string& content)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return ::fsync(fd) == 0;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& content)
{
    if (path.empty())
        return false;
    // A unique name in the target's folder, so that the rename stays on one
    // file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, content);
    const bool closed = ::close(fd) == 0;
    std::error_code error;
    if (written && closed) {
        // mkstemp makes the file readable by its owner only; an export is an
        // ordinary file.
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     error);
        if (::rename(temporary.c_str(), path.c_str()) == 0)
            return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace qvx_files
