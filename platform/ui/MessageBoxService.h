#pragma once
// Message boxes go through this service so that no test ever blocks: the
// program uses QtMessageBoxService, tests a ScriptedMessageBox.

#include <memory>
#include <string>

#include "platform/ui/UiDefs.h"

class CWnd;

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // type: MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, ... with an MB_ICON*
    // and MB_DEFBUTTON* value. Returns IDOK, IDCANCEL, IDYES, IDNO, ...
    virtual int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT type) = 0;
};

IMessageBoxService& GetMessageBoxService();
std::shared_ptr<IMessageBoxService> SetMessageBoxService(std::shared_ptr<IMessageBoxService> service);

// A message box with the program's name as caption; while an application
// object exists it goes through CWinApp::DoMessageBox.
int AfxMessageBox(const std::string& text, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with a text from the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
