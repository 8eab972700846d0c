/*
 * Writes an export through ReplaceFileWhole, whose empty answer means success, and turns a failure
 * into the message for the user.
 */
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

std::string ExportFailureMessage(const std::string& failed, const std::string& why)
{
    std::string reason = why;
    // The trailing line break goes, so "No file was named.\n" is followed by one blank line, not
    // two.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    std::string message = failed;
    if (!reason.empty())
        message += "\n\n" + reason;
    return message + "\n\nA file already there under its name was kept as it was.";
}

}  // namespace qvx_files
