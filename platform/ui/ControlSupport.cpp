/*
 * Linear, case-insensitive searches over a list read through a callback, so different controls can
 * share them.
 */
#include "platform/ui/ControlSupport.h"

int SortedInsertIndex(int count, const std::function<QString(int)>& textAt, const QString& text)
{
    for (int i = 0; i < count; ++i) {
        if (QString::compare(textAt(i), text, Qt::CaseInsensitive) > 0)
            return i;
    }
    return count;
}

int FindTextIndex(int count, int startAfter, const std::function<QString(int)>& textAt, const QString& text, bool exact)
{
    const int start = startAfter < 0 ? -1 : startAfter;
    for (int k = 1; k <= count; ++k) {
        // With 3 items and startAfter 1 the visits are 2, 0, 1, the starting item last; with -1
        // they are 0, 1, 2.
        const int i = (start + k) % count;
        const QString item = textAt(i);
        if (exact ? QString::compare(item, text, Qt::CaseInsensitive) == 0
                  : item.startsWith(text, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}
