/*
 * Keeps an error text until a relayed message hands it to the tooltip control. SetText only stores
 * the text; the first suitable message in RelayEvent passes it on and sets m_shown, and Hide
 * resets both. A new text therefore takes the order Hide, SetText, RelayEvent.
 */
#include "app/framework/controls/QVXToolTipCtrl.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// The look every tooltip of the program takes.
CMFCToolTipInfo ApplicationLook()
{
    CMFCToolTipInfo info;
    info.m_bBalloonTooltip = TRUE;
    info.m_bDrawIcon = TRUE;
    info.m_bDrawDescription = TRUE;
    info.m_bBoldLabel = TRUE;
    info.m_bRoundedCorners = TRUE;
    info.m_bDrawSeparator = TRUE;
    info.m_clrFill = kWhite;
    info.m_clrFillGradient = 0xF0E4E4;
    info.m_clrText = 0x50533D;
    info.m_clrBorder = 0xA89590;
    return info;
}

}  // namespace

CMFCToolTipInfo CQVXToolTipCtrl::ErrorLook()
{
    // The error balloon draws its own background, text and border over the
    // program's look.
    CMFCToolTipInfo info = ApplicationLook();
    // A COLORREF holds blue in its high byte: 0xE1A568 is red 0x68, green 0xA5 and blue 0xE1, a
    // light blue.
    info.m_clrFill = 0xE1A568;
    info.m_clrFillGradient = 0xDE5C25;
    info.m_nGradientAngle = 45;
    info.m_clrText = kWhite;
    info.m_clrBorder = 0xF6A671;
    return info;
}

BOOL CQVXToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (!CToolTipCtrl::Create(pParentWnd, dwStyle))
        return FALSE;
    m_tool = pParentWnd;
    const CMFCToolTipInfo application = ApplicationLook();
    SetTooltipParams(&application);
    const CMFCToolTipInfo own = ErrorLook();
    SetParams(&own);
    SetIcon(kIconImage, CSize(kIconSize, kIconSize));
    return AddTool(pParentWnd, kTitle);
}

bool CQVXToolTipCtrl::RelayEvent(MSG* pMsg)
{
    if (!pMsg)
        return false;
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        break;
    // Other messages leave m_shown alone, so the pending text still waits for the next key or
    // mouse message.
    default:
        return false;
    }
    // While m_shown is set, the description is not renewed, even if SetText has been called since.
    if (!m_shown && m_tool) {
        SetDescription(m_text);
        UpdateTipText(kTitle, m_tool);
        m_lastToolId = m_tool->GetDlgCtrlID();
        m_shown = true;
    }
    CToolTipCtrl::RelayEvent(pMsg);
    return true;
}

void CQVXToolTipCtrl::Hide()
{
    m_shown = false;
    m_text.clear();
    SetDescription({});
}
