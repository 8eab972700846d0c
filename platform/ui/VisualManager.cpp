/*
 * Turns a look into a Qt palette and applies it to the whole application. ColoursFor supplies
 * eight colours per look, PaletteFor spreads them over the palette roles, and SetLook records the
 * choice before installing style and palette. The status bar colour is worked out from the
 * recorded look, not from the application's current palette.
 */
#include "platform/ui/VisualManager.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

// ColoursFor fills these by position and all eight have the same type, so swapping or inserting a
// field compiles without complaint but shifts the colours.
struct LookColours {
    QColor window, base, alternate, button, text, highlight, highlightedText, toolTip;
};

LookColours ColoursFor(VisualLook look)
{
    switch (look) {
    case VisualLook::Classic:
        return {QColor(212, 208, 200), Qt::white, QColor(236, 233, 216), QColor(212, 208, 200), Qt::black,
                QColor(10, 36, 106),   Qt::white, QColor(255, 255, 225)};
    case VisualLook::Blue:
        return {QColor(214, 228, 245), Qt::white, QColor(233, 241, 251), QColor(200, 219, 242), QColor(21, 66, 139),
                QColor(255, 213, 140), Qt::black, QColor(242, 247, 253)};
    case VisualLook::Black:
        return {QColor(64, 64, 64),    QColor(38, 38, 38),   QColor(52, 52, 52), QColor(83, 83, 83),
                QColor(235, 235, 235), QColor(255, 198, 92), Qt::black,          QColor(90, 90, 90)};
    case VisualLook::Silver:
        return {QColor(221, 224, 230), Qt::white, QColor(238, 240, 243), QColor(208, 212, 221), QColor(56, 56, 56),
                QColor(255, 213, 140), Qt::black, QColor(248, 248, 250)};
    case VisualLook::Aqua:
        return {QColor(204, 226, 231), Qt::white, QColor(228, 241, 244), QColor(186, 215, 222), QColor(30, 60, 70),
                QColor(255, 213, 140), Qt::black, QColor(240, 248, 250)};
    case VisualLook::Standard:
    // A value outside the enum also gets the standard colours.
    default:
        return {QColor(240, 240, 240), Qt::white, QColor(245, 245, 245), QColor(233, 233, 233), Qt::black,
                QColor(51, 153, 255),  Qt::white, QColor(255, 255, 225)};
    }
}

}  // namespace

// Built on the first call and shared from then on, starting with the Standard look.
CVisualManager& CVisualManager::Instance()
{
    static CVisualManager manager;
    return manager;
}

QPalette CVisualManager::PaletteFor(VisualLook look)
{
    const LookColours c = ColoursFor(look);
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternate);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    // This text is drawn on Base, which is white in the light looks, so it is black there even
    // where window text is tinted, as in Blue. Only Black has a dark base and needs its light
    // text.
    p.setColor(QPalette::Text, look == VisualLook::Black ? c.text : QColor(Qt::black));
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::ToolTipBase, c.toolTip);
    p.setColor(QPalette::ToolTipText, look == VisualLook::Black ? c.text : QColor(Qt::black));
    p.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    // The calls above set a role for all colour groups, so the disabled greys have to follow them
    // or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

void CVisualManager::SetLook(VisualLook look)
{
    // Recorded even when there is no QApplication to apply it to, so GetLook and the pane colour
    // still follow the choice.
    m_look = look;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // QApplication takes ownership of the style. If Fusion cannot be created, the palette still
    // goes onto the current style.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(PaletteFor(look));
}

COLORREF CVisualManager::GetStatusBarPaneColor() const
{
    const QColor c = PaletteFor(m_look).color(QPalette::Window);
    // For Blue, the window colour (214, 228, 245) becomes 0x00F5E4D6.
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
