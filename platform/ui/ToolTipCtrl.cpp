/*
 * Puts tool tips on the widgets of registered windows, either as plain text in an application-wide
 * look or as rich text with a style sheet when the control has parameters of its own. Each control
 * keeps a list of tools keyed by window handle, and the setters change the control's state and
 * then run Apply over that list, because a widget holds a finished copy of its tip. The
 * application-wide look goes into Qt's tool tip palette instead and is shared by the controls
 * without their own parameters.
 */
#include "platform/ui/ToolTipCtrl.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPalette>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/ui/Cp1252.h"
#include "platform/ui/ResourceTable.h"

namespace {

CMFCToolTipInfo& ApplicationParams()
{
    static CMFCToolTipInfo params;
    return params;
}

// Qt's tooltip palette before the application set a look of its own.
std::optional<QPalette>& OriginalTipPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

QColor ToColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QString ColorName(COLORREF color)
{
    return ToColor(color).name(QColor::HexRgb);
}

// The gradient's ends in the tip's bounding box (0..1 each way).
void GradientEnds(int angle, double& x1, double& y1, double& x2, double& y2)
{
    double dx = 0.0;
    double dy = 1.0;  // top to bottom
    // A negative angle keeps the top-to-bottom default. Otherwise the angle turns counterclockwise
    // from left to right, with the sine negated because y grows downwards: 0 runs from (0, 0.5) to
    // (1, 0.5), 90 from (0.5, 1) to (0.5, 0).
    if (angle >= 0) {
        const double radians = angle * std::numbers::pi / 180.0;
        dx = std::cos(radians);
        dy = -std::sin(radians);
    }
    x1 = 0.5 - dx / 2.0;
    y1 = 0.5 - dy / 2.0;
    x2 = 0.5 + dx / 2.0;
    y2 = 0.5 + dy / 2.0;
}

bool HasGradient(const CMFCToolTipInfo& p)
{
    // Both colours must be set and differ; otherwise the callers fall back to a plain fill, or to
    // none.
    return p.m_clrFill != CMFCToolTipInfo::kDefault && p.m_clrFillGradient != CMFCToolTipInfo::kDefault &&
           p.m_clrFillGradient != p.m_clrFill;
}

}  // namespace

void CToolTipCtrl::SetTooltipParams(const CMFCToolTipInfo* pParams)
{
    // Null goes back to the defaults. The parameters are stored even when there is no application
    // object yet, but the palette is then left alone.
    ApplicationParams() = pParams ? *pParams : CMFCToolTipInfo();
    if (!qApp)
        return;
    // Captured once, before the first change. Every call starts again from this copy, so a colour
    // set earlier does not linger when the new parameters leave it at default.
    if (!OriginalTipPalette())
        OriginalTipPalette() = QToolTip::palette();
    QPalette palette = *OriginalTipPalette();
    const CMFCToolTipInfo& p = ApplicationParams();
    if (HasGradient(p)) {
        double x1, y1, x2, y2;
        GradientEnds(p.m_nGradientAngle, x1, y1, x2, y2);
        QLinearGradient gradient(x1, y1, x2, y2);
        // The ends are fractions of the painted box, so the gradient stretches with the size of
        // each tip.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0.0, ToColor(p.m_clrFill));
        gradient.setColorAt(1.0, ToColor(p.m_clrFillGradient));
        palette.setBrush(QPalette::ToolTipBase, QBrush(gradient));
    } else if (p.m_clrFill != CMFCToolTipInfo::kDefault) {
        palette.setColor(QPalette::ToolTipBase, ToColor(p.m_clrFill));
    }
    if (p.m_clrText != CMFCToolTipInfo::kDefault)
        palette.setColor(QPalette::ToolTipText, ToColor(p.m_clrText));
    QToolTip::setPalette(palette);
}

const CMFCToolTipInfo& CToolTipCtrl::GetTooltipParams()
{
    return ApplicationParams();
}

CToolTipCtrl::~CToolTipCtrl()
{
    // With both flags off, Apply empties the tip of each remaining tool and takes back the style
    // sheet it had set, so the widgets keep nothing of this control.
    m_active = false;
    m_ownParams = false;
    for (const Tool& t : m_tools)
        Apply(t);
}

void CToolTipCtrl::SetParams(const CMFCToolTipInfo* pParams)
{
    m_ownParams = pParams != nullptr;
    m_params = pParams ? *pParams : CMFCToolTipInfo();
    for (const Tool& t : m_tools)
        Apply(t);
}

const CMFCToolTipInfo& CToolTipCtrl::GetParams() const
{
    return m_ownParams ? m_params : ApplicationParams();
}

void CToolTipCtrl::SetIcon(UINT imageId, CSize size)
{
    m_iconId = imageId;
    m_iconSize = size;
    for (const Tool& t : m_tools)
        Apply(t);
}

void CToolTipCtrl::SetDescription(const std::string& text)
{
    m_description = text;
    for (const Tool& t : m_tools)
        Apply(t);
}

// Empty without own parameters, which Apply takes as the sign to remove a sheet set earlier.
// Colours left at default add no property to the rule.
std::string CToolTipCtrl::GetToolStyleSheet() const
{
    if (!m_ownParams)
        return {};
    const CMFCToolTipInfo& p = m_params;
    QString rule = QStringLiteral("QToolTip {");
    if (HasGradient(p)) {
        double x1, y1, x2, y2;
        GradientEnds(p.m_nGradientAngle, x1, y1, x2, y2);
        rule += QStringLiteral(" background: qlineargradient(x1:%1, y1:%2, x2:%3, y2:%4, stop:0 %5, stop:1 %6);")
                    .arg(x1, 0, 'f', 3)
                    .arg(y1, 0, 'f', 3)
                    .arg(x2, 0, 'f', 3)
                    .arg(y2, 0, 'f', 3)
                    .arg(ColorName(p.m_clrFill), ColorName(p.m_clrFillGradient));
    } else if (p.m_clrFill != CMFCToolTipInfo::kDefault) {
        rule += QStringLiteral(" background: %1;").arg(ColorName(p.m_clrFill));
    }
    if (p.m_clrText != CMFCToolTipInfo::kDefault)
        rule += QStringLiteral(" color: %1;").arg(ColorName(p.m_clrText));
    if (p.m_clrBorder != CMFCToolTipInfo::kDefault)
        rule += QStringLiteral(" border: 1px solid %1;").arg(ColorName(p.m_clrBorder));
    if (p.m_bRoundedCorners || p.m_bBalloonTooltip)
        rule += QStringLiteral(" border-radius: 6px;");
    rule += QStringLiteral(" padding: 4px; }");
    return rule.toStdString();
}

std::string CToolTipCtrl::GetToolRichText(CWnd* pWnd) const
{
    if (!m_ownParams || !pWnd)
        return {};
    const CMFCToolTipInfo& p = m_params;
    // The text becomes part of HTML, so characters such as < and & must be escaped to show as
    // typed.
    const QString label = Cp1252ToQString(GetToolText(pWnd)).toHtmlEscaped();
    QString text = p.m_bBoldLabel ? QStringLiteral("<b>%1</b>").arg(label) : label;
    if (p.m_bDrawDescription && !m_description.empty()) {
        text += p.m_bDrawSeparator ? QStringLiteral("<hr>") : QStringLiteral("<br>");
        // Escaping comes before the line breaks are replaced; the other way round the inserted
        // <br> tags would show as text.
        text += Cp1252ToQString(m_description).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
    QString icon;
    if (p.m_bDrawIcon && m_iconId != 0 && m_iconSize.cx > 0 && m_iconSize.cy > 0) {
        const QImage image = CResourceTable::Instance().FindImage(m_iconId);
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Scaling ignores the aspect ratio: a 32 x 16 picture with an icon size of 16 x 16 is
            // squeezed to half its width. The PNG is embedded in the HTML as base64, so the tip
            // needs no image file.
            image.scaled(m_iconSize.cx, m_iconSize.cy).save(&buffer, "PNG");
            icon = QStringLiteral("<td><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\"></td>")
                       .arg(QString::fromLatin1(png.toBase64()))
                       .arg(m_iconSize.cx)
                       .arg(m_iconSize.cy);
        }
    }
    const QString width = p.m_nMaxDescrWidth > 0 ? QStringLiteral(" width=\"%1\"").arg(p.m_nMaxDescrWidth) : QString();
    // The three values go in with one arg call, so a "%1" inside the tool's text is not taken for
    // a placeholder.
    return QStringLiteral("<table><tr>%1<td%2>%3</td></tr></table>").arg(icon, width, text).toStdString();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD)
{
    m_parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    return TRUE;
}

// Brings one widget in line with the control's state; a tool whose window or widget no longer
// resolves is skipped. The rich text is looked up through the tool list, so the tool must be in
// the list with its text set before this runs.
void CToolTipCtrl::Apply(const Tool& tool) const
{
    CWnd* wnd = CWnd::FromHandle(tool.hwnd);
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return;
    if (!m_active) {
        w->setToolTip(QString());
    } else if (m_ownParams) {
        w->setToolTip(QString::fromStdString(GetToolRichText(wnd)));
    } else {
        w->setToolTip(Cp1252ToQString(tool.text));
    }
    // The tool window's style reaches its tips only (a look of its own).
    const QString sheet = QString::fromStdString(GetToolStyleSheet());
    if (!sheet.isEmpty() && m_active) {
        w->setStyleSheet(sheet);
        tool.styled = true;
    } else if (tool.styled) {
        w->setStyleSheet(QString());
        tool.styled = false;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const std::string& text, const CRect*, UINT_PTR)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    auto it =
        std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
    // One entry per window: adding a window again replaces its text. The rectangle and the id are
    // ignored.
    if (it == m_tools.end())
        it = m_tools.insert(m_tools.end(), Tool{pWnd->GetSafeHwnd(), {}});
    it->text = text;
    Apply(*it);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR)
{
    if (!pWnd)
        return;
    auto it =
        std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
    if (it == m_tools.end())
        return;
    // With the text empty and own parameters switched off for the moment, Apply sets an empty tip
    // and removes the sheet. The flag is put back afterwards for the other tools, and the entry is
    // erased last because Apply still reads it.
    it->text.clear();
    const bool own = m_ownParams;
    m_ownParams = false;
    Apply(*it);
    m_ownParams = own;
    m_tools.erase(it);
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* pWnd, UINT_PTR nIDTool)
{
    // A window that is not yet a tool is added by this.
    AddTool(pWnd, text, nullptr, nIDTool);
}

std::string CToolTipCtrl::GetToolText(CWnd* pWnd) const
{
    if (!pWnd)
        return {};
    auto it =
        std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
    return it == m_tools.end() ? std::string() : it->text;
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    // Switching off empties the tips on the widgets but keeps the texts in the list, so switching
    // on again restores them.
    m_active = bActivate != FALSE;
    for (const Tool& t : m_tools)
        Apply(t);
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    // The previous width is handed back so that a caller can restore it later.
    const int old = m_maxWidth;
    m_maxWidth = iWidth;
    return old;
}
