#pragma once
// File and folder choosers as Qt dialogs (the program's service).

#include <QString>

#include "platform/ui/FileDialogService.h"

class QtFileDialogService : public IFileDialogService {
public:
    bool ChooseFile(CWnd* owner, const FileDialogRequest& request, std::string& path) override;
    bool ChooseFolder(CWnd* owner, const std::string& title, const std::string& initialDir, std::string& path) override;

    // "Projects (*.kdf)|*.kdf|All Files (*.*)|*.*||" -> "Projects (*.kdf);;All Files (*)".
    static QString ToQtFilter(const std::string& filter);
};
