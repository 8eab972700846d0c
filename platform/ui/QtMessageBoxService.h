#pragma once
// Message boxes as Qt message boxes (the program's service).

#include "platform/ui/MessageBoxService.h"

class QtMessageBoxService : public IMessageBoxService {
public:
    int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT type) override;
};
