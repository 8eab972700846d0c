/*
 * Both choosers log their request first and then draw from one shared queue, so answers must be
 * scripted in the order the dialogs will open.
 */
#include "platform/ui/ScriptedFileDialog.h"

bool ScriptedFileDialog::Next(std::string& path)
{
    if (m_answers.empty())
        return false;
    const std::optional<std::string> answer = m_answers.front();
    m_answers.pop_front();
    // A scripted Cancel uses up its entry and leaves path unchanged.
    if (!answer)
        return false;
    path = *answer;
    return true;
}

bool ScriptedFileDialog::ChooseFile(CWnd*, const FileDialogRequest& request, std::string& path)
{
    m_fileRequests.push_back(request);
    return Next(path);
}

bool ScriptedFileDialog::ChooseFolder(CWnd*, const std::string& title, const std::string&, std::string& path)
{
    m_folderTitles.push_back(title);
    return Next(path);
}
