#pragma once
// A docking pane that holds the place of a pane whose own class is not built
// yet (the Motion Panel): it has the real pane's id, title, size and icon, so the
// frame can dock, tab, hide and route help to it. It shows "Not built" and
// counts the help commands it receives.

#include "platform/ui/CreateContext.h"
#include "platform/ui/DockablePane.h"

class CStandInPane : public CDockablePane {
    DECLARE_MESSAGE_MAP()

public:
    CStandInPane() = default;

    int GetHelpRequests() const { return m_helpRequests; }

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnHelp() { ++m_helpRequests; }

private:
    int m_helpRequests = 0;
};
