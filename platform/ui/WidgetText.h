#pragma once
// The text of any widget the layer creates, as a window text: a window's
// title, a label's or button's text, an edit's contents. Labels take the
// dialog-template convention for '&' (an access-key mark; "&&" is one '&').

#include <QString>

class QWidget;

void SetWidgetText(QWidget* widget, const QString& text);
QString GetWidgetText(const QWidget* widget);
// "&Name" -> "Name", "a && b" -> "a & b".
QString StripAccessMark(const QString& text);
