#pragma once
// The balloon tooltip of the numeric edit's errors: one tool, the edit itself,
// titled "Kavelin Error", whose description is the error text.

#include <string>

#include "platform/ui/ToolTipCtrl.h"

class CQVXToolTipCtrl : public CToolTipCtrl {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // The description shown the next time the tooltip appears.
    void SetText(const std::string& text) { m_text = text; }
    const std::string& GetText() const { return m_text; }
    // Relays only the key and mouse messages that move or pop a tooltip;
    // before the first relay of a hidden tooltip its description is renewed.
    // Answers whether the message was relayed.
    bool RelayEvent(MSG* pMsg);
    // Pops the tooltip and empties the text.
    void Hide();
    bool IsShown() const { return m_shown; }
    int GetLastToolId() const { return m_lastToolId; }

private:
    CWnd* m_tool = nullptr;
    std::string m_text;
    int m_lastToolId = 0;
    bool m_shown = false;
};
