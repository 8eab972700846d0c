#include "server/store/ProjectFormatChoice.h"

#include <cstddef>
#include <cstdio>
#include <memory>

#include "server/params/TextUtilities.h"

namespace {

// The longest first line looked at, line feed included.
constexpr std::size_t kFirstLineLimit = 32766;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool HasDeviceConfigurationExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        return false;
    std::string extension = path.substr(dot);
    MakeLower(extension);
    return extension == ".dcf";
}

ProjectSaveFormat ChooseProjectSaveFormat(uint32_t projectFormat, const std::string& path)
{
    if (projectFormat == kFixedWidthProjectFormat)
        return ProjectSaveFormat::FixedWidth;
    if (HasDeviceConfigurationExtension(path))
        return ProjectSaveFormat::DeviceConfiguration;
    return ProjectSaveFormat::Text;
}

ProjectFileContent ClassifyProjectFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return ProjectFileContent::Unreadable;
    std::size_t taken = 0;
    std::size_t beforeNul = 0;
    bool nulSeen = false;
    while (taken < kFirstLineLimit) {
        const int c = std::fgetc(file.get());
        if (c == EOF)
            break;
        ++taken;
        if (c == '\n')
            break;
        if (c == '\0')
            nulSeen = true;
        else if (!nulSeen)
            ++beforeNul;
    }
    return taken > beforeNul + 2 ? ProjectFileContent::FixedWidth : ProjectFileContent::Text;
}
