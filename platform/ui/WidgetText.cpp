/*
 * Reads and writes the text of a widget whatever its Qt class. Both functions test for a top-level
 * window first and then try the classes in turn, so they agree on where the text lives. Labels and
 * widgets of other classes keep it in a dynamic property, so reading returns exactly what was set.
 */
#include "platform/ui/WidgetText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

namespace {
constexpr const char* kTextProperty = "qvxWindowText";
}

// A doubled mark becomes one ampersand and a single one is dropped, even at the end: "&Save &&
// Quit" gives "Save & Quit".
QString StripAccessMark(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                // Skips the second half of the pair, which would otherwise be taken for a new
                // mark.
                ++i;
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

void SetWidgetText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    if (widget->isWindow()) {
        widget->setWindowTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The label shows the text without marks, so the original is kept here for GetWidgetText.
        label->setProperty(kTextProperty, text);
        const bool noPrefix = label->property("qvxNoPrefix").toBool();
        label->setText(noPrefix ? text : StripAccessMark(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A combo box that is not editable ignores the call; its text follows the selected item.
        if (combo->isEditable())
            combo->setEditText(text);
    } else {
        widget->setProperty(kTextProperty, text);
    }
}

QString GetWidgetText(const QWidget* widget)
{
    if (!widget)
        return {};
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const QVariant v = label->property(kTextProperty);
        // The property is missing if the label's text was only ever set directly. A stored empty
        // text still counts as valid.
        return v.isValid() ? v.toString() : label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    // Gives an empty string if no text was ever stored.
    return widget->property(kTextProperty).toString();
}
