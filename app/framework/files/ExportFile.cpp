#include "app/framework/files/ExportFile.h"

#include "platform/files/ProjectFileReplacement.h"

namespace qvx_files {

bool WriteWholeFile(const std::string& path, const std::string& content, std::string* why)
{
    std::string failure = path.empty() ? std::string("No file was named.\n") : ReplaceFileWhole(path, content, "file");
    if (failure.empty())
        return true;
    if (why != nullptr)
        *why = std::move(failure);
    return false;
}

}  // namespace qvx_files
