#pragma once
// The file dialog service of tests: records each request and answers with the
// next scripted path, or as cancelled when the script is empty.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/FileDialogService.h"

class ScriptedFileDialog : public IFileDialogService {
public:
    // The next chooser returns this path; nullopt answers with Cancel.
    void Answer(std::optional<std::string> path) { m_answers.push_back(std::move(path)); }
    const std::vector<FileDialogRequest>& FileRequests() const { return m_fileRequests; }
    const std::vector<std::string>& FolderTitles() const { return m_folderTitles; }

    bool ChooseFile(CWnd* owner, const FileDialogRequest& request, std::string& path) override;
    bool ChooseFolder(CWnd* owner, const std::string& title, const std::string& initialDir, std::string& path) override;

private:
    bool Next(std::string& path);
    std::deque<std::optional<std::string>> m_answers;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_folderTitles;
};
