#pragma once
// The balloon tooltip of the numeric edit's errors: one tool, the edit itself,
// titled "Kavelin Error", whose description is the error text, shown the
// next time the tip appears.

#include <string>

#include "platform/ui/ToolTipCtrl.h"

class CQVXToolTipCtrl : public CToolTipCtrl {
public:
    static constexpr const char* kTitle = "Kavelin Error";
    // The toolbar image drawn as the balloon's icon, 32 by 32 pixels.
    static constexpr UINT kIconImage = 1040;
    static constexpr int kIconSize = 32;
    // The balloon's own look: a gradient from 0xE1A568 to 0xDE5C25 at 45
    // degrees, white text, border 0xF6A671.
    static CMFCToolTipInfo ErrorLook();

    // Also gives every tooltip of the program the balloon look (white to
    // 0xF0E4E4, text 0x50533D, border 0xA89590; icon, bold label,
    // separator and description, rounded).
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
