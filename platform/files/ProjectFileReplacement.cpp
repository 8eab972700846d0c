#include "platform/files/ProjectFileReplacement.h"

#include "platform/files/OwnFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ProjectFileFailure(const std::string& path, const char* what, int error)
{
    return "The project file " + path + " could not be " + what + ": " + std::strerror(error) + ".\n";
}

namespace {
namespace project_file_replacement {

// The temporary file's name beside `path`: its name with `suffix`, the name
// shortened where both would not fit in one file name (a legal name of 250
// bytes leaves no room for the suffix).
std::string TemporaryName(const std::string& path, const std::string& suffix)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t keep = path.size() - start;
    if (keep + suffix.size() > NAME_MAX) {
        keep = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
        // Never half a UTF-8 character.
        while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80)
            --keep;
    }
    return path.substr(0, start + keep) + suffix;
}

}  // namespace project_file_replacement
}  // namespace

std::string ReplaceProjectFile(const std::string& linkOrPath, std::string_view content)
{
    // Saving over a symbolic link replaces the file it names, in that
    // file's folder; the link stays. No link on the way that another user
    // could have planted (the file's or one of its folders') is followed.
    std::string refusal;
    const std::string path = qvx::files::PathWithoutPlantedLinks(linkOrPath, true, &refusal);
    if (path.empty())
        return "The project file " + linkOrPath + " could not be written: " + refusal + ".\n";
    // Distinct temporary names for saves that run at once.
    static std::atomic<int> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = project_file_replacement::TemporaryName(path, ".tmp" + std::to_string(getpid()) + "-" +
                                                                      std::to_string(serial++));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ProjectFileFailure(linkOrPath, "created", errno);
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    std::size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return ProjectFileFailure(linkOrPath, "written", error);
    }
    // Make the rename itself durable.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}
