#pragma once
// Helpers shared by the control classes: routing a Qt signal to the window
// that wraps the widget now (a default wrapper or a subclassing member), and
// marking programmatic changes so they do not pass for the user's.

#include <QObject>
#include <QVariant>

#include "platform/ui/FaultReporter.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <functional>

// Where a text goes in a list kept sorted without regard to case: before the
// first item whose text is greater.
int SortedInsertIndex(int count, const std::function<QString(int)>& textAt, const QString& text);
// The first item after startAfter (-1: from the top, wrapping round) whose text
// begins with the text, or equals it when exact, without regard to case; -1
// when none.
int FindTextIndex(int count, int startAfter, const std::function<QString(int)>& textAt, const QString& text,
                  bool exact);

// Runs f(window) for the window of `widget`, when it has one; faults are reported.
template <class F>
void RouteToWnd(const QObject* widget, const char* where, F&& f)
{
    CWindowManager* mgr = CWindowManager::Existing();
    CWnd* wnd = mgr ? mgr->FromWidgetExact(widget) : nullptr;
    if (!wnd)
        return;
    SafeCall(where, [&] { f(*wnd); });
}

// While alive, changes to the widget count as made by the program.
class CSilentScope {
public:
    explicit CSilentScope(QObject* widget) : m_widget(widget)
    {
        if (m_widget)
            m_widget->setProperty("qvxSilent", m_widget->property("qvxSilent").toInt() + 1);
    }
    ~CSilentScope()
    {
        if (m_widget)
            m_widget->setProperty("qvxSilent", m_widget->property("qvxSilent").toInt() - 1);
    }
    CSilentScope(const CSilentScope&) = delete;
    CSilentScope& operator=(const CSilentScope&) = delete;
    static bool IsSilent(const QObject* widget) { return widget && widget->property("qvxSilent").toInt() > 0; }

private:
    QObject* m_widget;
};
