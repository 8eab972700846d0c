/*
 * A read-only line edit that records a key press as a hot key and shows its name. keyPressEvent
 * turns the Qt key into a virtual key and modifier bits, stores them through SetHotKey and then
 * calls onUserChange. SetHotKey itself does not call it, so changes by the program stay silent.
 */
#include "platform/ui/HotKeyWidget.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "platform/ui/VirtualKeys.h"

HotKeyWidget::HotKeyWidget(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    SetHotKey(0, 0);
}

QString HotKeyWidget::KeyName(unsigned vk, unsigned modifiers)
{
    if (vk == 0 && modifiers == 0)
        return QStringLiteral("None");
    QStringList parts;
    if (modifiers & HOTKEYF_CONTROL)
        parts << QStringLiteral("Ctrl");
    if (modifiers & HOTKEYF_SHIFT)
        parts << QStringLiteral("Shift");
    if (modifiers & HOTKEYF_ALT)
        parts << QStringLiteral("Alt");
    if (vk != 0) {
        bool keypad = false;
        const int key = VirtualKeyToQtKey(vk, &keypad);
        // A key unknown to Qt is shown as its code, with at least two hex digits, such as 0x07.
        QString name = key == Qt::Key_unknown ? QStringLiteral("0x%1").arg(vk, 2, 16, QLatin1Char('0'))
                                              : QKeySequence(key).toString(QKeySequence::PortableText);
        if (keypad)
            name = QStringLiteral("Num ") + name;
        parts << name;
    }
    return parts.join(QStringLiteral(" + "));
}

void HotKeyWidget::SetHotKey(unsigned vk, unsigned modifiers)
{
    m_vk = vk;
    m_modifiers = modifiers;
    setText(KeyName(vk, modifiers));
}

void HotKeyWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    unsigned hk = 0;
    if (mods & Qt::ControlModifier)
        hk |= HOTKEYF_CONTROL;
    if (mods & Qt::ShiftModifier)
        hk |= HOTKEYF_SHIFT;
    if (mods & Qt::AltModifier)
        hk |= HOTKEYF_ALT;
    // Makes hk non-zero for keypad keys, so Delete on the keypad is recorded as a key and does not
    // clear the field below.
    if (mods & Qt::KeypadModifier)
        hk |= HOTKEYF_EXT;
    const bool modifierOnly =
        key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && hk == 0) {
        SetHotKey(0, 0);
    } else if (modifierOnly) {
        // Key 0 stands for a combination still being pressed; with Ctrl down the field shows
        // "Ctrl" until another key completes it.
        SetHotKey(0, hk);
    } else {
        const unsigned vk = QtKeyToVirtualKey(key, mods);
        // A key without a virtual key leaves the earlier hot key in place and reports nothing.
        if (vk == 0)
            return;
        SetHotKey(vk, hk & ~HOTKEYF_EXT);
    }
    event->accept();
    if (onUserChange)
        onUserChange();
}
