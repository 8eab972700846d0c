/*
 * Picks the format of a save from the store's format value and the file name, and tells the format
 * of a file to be opened from its bytes alone. Classifying stops at the first line feed or at
 * kFirstLineLimit bytes, so a large file costs no more than a small one.
 */
#include "server/store/ProjectFormatChoice.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "platform/files/ProjectFileReplacement.h"
#include "server/projectfiles/ProjectFileName.h"
#include "server/projectfiles/ProjectFileOpen.h"

namespace {
namespace project_format_choice {

// The longest first line looked at, line feed included.
constexpr std::size_t kFirstLineLimit = 32766;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace project_format_choice
}  // namespace

bool HasDeviceConfigurationExtension(const std::string& path)
{
    // The compare is exact: the any-case match rests on LastComponentExtension giving the
    // extension in lower case, dot included.
    return LastComponentExtension(path) == ".dcf";
}

ProjectSaveFormat ChooseProjectSaveFormat(uint32_t projectFormat, const std::string& path)
{
    if (projectFormat == kFixedWidthProjectFormat)
        return ProjectSaveFormat::FixedWidth;
    if (HasDeviceConfigurationExtension(path))
        return ProjectSaveFormat::DeviceConfiguration;
    return ProjectSaveFormat::Text;
}

ProjectFileContent ClassifyProjectFile(const std::string& path, std::string* failure)
{
    std::string why;
    const int fd = OpenProjectFileForReading(path, why);
    if (fd < 0) {
        if (failure)
            *failure = why;
        return ProjectFileContent::Unreadable;
    }
    std::unique_ptr<std::FILE, project_format_choice::FileCloser> file(::fdopen(fd, "rb"));
    // fdopen takes the descriptor over only when it succeeds. On failure it is closed here, after
    // errno was read, because close may change errno.
    if (!file) {
        if (failure)
            *failure = ProjectFileFailure(path, "opened", errno);
        ::close(fd);
        return ProjectFileContent::Unreadable;
    }
    std::size_t taken = 0;
    std::size_t beforeNul = 0;
    bool nulSeen = false;
    bool lineEnded = false;
    while (taken < project_format_choice::kFirstLineLimit) {
        const int c = std::fgetc(file.get());
        if (c == EOF)
            break;
        ++taken;
        if (c == '\n') {
            lineEnded = true;
            break;
        }
        if (c == '\0')
            nulSeen = true;
        else if (!nulSeen)
            ++beforeNul;
    }
    // A text project holds no NUL byte: a short file that ends in its first
    // line after one is a cut fixed-width file, which its reader refuses.
    if (nulSeen && !lineEnded && taken < project_format_choice::kFirstLineLimit)
        return ProjectFileContent::FixedWidth;
    // The line feed and the bytes from the first NUL on are in `taken` but not in `beforeNul`.
    // "[A]\r\n" gives 5 > 4 + 2, false, so Text; 20 characters, then NULs and fields up to a line
    // feed as byte 100, give 100 > 20 + 2, so FixedWidth.
    return taken > beforeNul + 2 ? ProjectFileContent::FixedWidth : ProjectFileContent::Text;
}
