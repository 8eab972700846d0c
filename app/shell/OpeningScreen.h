#pragma once
// The opening screen: asks whether to open a project file or connect to a
// drive. Each button ends the dialog with OK and its choice; closing it any
// other way gives Cancel and no choice.

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

class OpeningScreen : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    enum Choice { None = 0, OpenProject = 1, ConnectDrive = 2 };

    explicit OpeningScreen(CWnd* pParent = nullptr);

    int GetChoice() const { return m_nChoice; }

    BOOL OnInitDialog() override;

protected:
    void OnOpen();
    void OnConnect();

private:
    CMFCButton m_btnOpen;
    CMFCButton m_btnConnect;
    int m_nChoice = None;
};
