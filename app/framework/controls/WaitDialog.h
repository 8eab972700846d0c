#pragma once
// The please-wait dialog shown during long drive operations: modeless, with
// the program's name as caption and one line of text (the template's, or a
// string resource chosen with SetMessageId).

#include <string>

#include "platform/ui/Dialog.h"

class CWaitDialog : public CDialog {
public:
    explicit CWaitDialog(CWnd* pParent = nullptr);

    // A non-zero string id replaces the template's text at initialisation.
    void SetMessageId(UINT id) { m_messageId = id; }
    // Creates the dialog modeless, shows it and paints it at once, so that it
    // is on the screen before the blocking call that follows.
    BOOL ShowModeless(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
    UINT m_messageId = 0;
};
