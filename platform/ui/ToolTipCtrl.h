#pragma once
// Tool tips for windows: a text per tool window, shown by Qt when the mouse
// rests on the tool. Qt watches the mouse itself, so RelayEvent has nothing to
// do; Activate(FALSE) hides every tip of this control until reactivated.

#include <string>
#include <vector>

#include "platform/ui/Size.h"
#include "platform/ui/Wnd.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

// The look of tooltips: shape, what a tip draws (an icon left of the text,
// the label in bold, a separator line, the description under the label) and
// the colours as COLORREF, kDefault meaning the style's own. A fill gradient
// runs from the fill colour to the gradient colour at the angle in degrees
// (0 left to right, 90 bottom to top).
struct CMFCToolTipInfo {
    static constexpr COLORREF kDefault = COLORREF(-1);

    BOOL m_bBalloonTooltip = FALSE;
    BOOL m_bDrawIcon = FALSE;
    BOOL m_bDrawDescription = FALSE;
    BOOL m_bBoldLabel = TRUE;
    BOOL m_bRoundedCorners = FALSE;
    BOOL m_bDrawSeparator = FALSE;
    int m_nMaxDescrWidth = 200;
    COLORREF m_clrFill = kDefault;
    COLORREF m_clrFillGradient = kDefault;
    int m_nGradientAngle = -1;  // -1: top to bottom
    COLORREF m_clrText = kDefault;
    COLORREF m_clrBorder = kDefault;

    bool operator==(const CMFCToolTipInfo&) const = default;
};

class CToolTipCtrl {
public:
    // The application's look for every tooltip (Qt's tooltip palette: the
    // fill, its gradient and the text colour); null restores the defaults.
    static void SetTooltipParams(const CMFCToolTipInfo* pParams);
    static const CMFCToolTipInfo& GetTooltipParams();

    CToolTipCtrl() = default;
    ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, const std::string& text, const CRect* lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(const std::string& text, CWnd* pWnd, UINT_PTR nIDTool = 0);
    // The tip of a tool; empty when it has none.
    std::string GetToolText(CWnd* pWnd) const;
    void Activate(BOOL bActivate);
    BOOL IsActive() const { return m_active; }
    void RelayEvent(MSG*) {}
    int SetMaxTipWidth(int iWidth);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }

    // This control's own look, over the application's (null: the
    // application's again). With a look of its own a tip is drawn as rich
    // text (icon, label, separator, description) on a tool-tip style of its
    // tool windows (fill or gradient, text, border, rounded corners).
    void SetParams(const CMFCToolTipInfo* pParams);
    // The look in force: the control's own, else the application's.
    const CMFCToolTipInfo& GetParams() const;
    bool HasOwnParams() const { return m_ownParams; }
    // The icon drawn left of the text: an image of the resource table, at
    // this size (0 = none).
    void SetIcon(UINT imageId, CSize size);
    UINT GetIconId() const { return m_iconId; }
    CSize GetIconSize() const { return m_iconSize; }
    // The text under the label (the tool's text is the label).
    void SetDescription(const std::string& text);
    const std::string& GetDescription() const { return m_description; }
    // What Qt shows for the tool: the rich text and the style sheet of the
    // tool window (both empty without a look of its own).
    std::string GetToolStyleSheet() const;
    std::string GetToolRichText(CWnd* pWnd) const;

private:
    struct Tool {
        HWND hwnd = nullptr;
        std::string text;
        mutable bool styled = false;  // the tool window carries this control's style
    };
    void Apply(const Tool& tool) const;

    HWND m_parent = nullptr;
    bool m_active = true;
    int m_maxWidth = -1;
    std::vector<Tool> m_tools;
    bool m_ownParams = false;
    CMFCToolTipInfo m_params;
    UINT m_iconId = 0;
    CSize m_iconSize;
    std::string m_description;
};
