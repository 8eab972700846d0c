/*
 * Keeps one program-wide nesting depth and pushes or pops one Qt override cursor with each step.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int g_depth = 0;
}

CWaitCursor::CWaitCursor()
{
    Begin();
}
CWaitCursor::~CWaitCursor()
{
    End();
}

void CWaitCursor::Restore()
{
    if (g_depth > 0)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

void CWaitCursor::Begin()
{
    ++g_depth;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CWaitCursor::End()
{
    // A surplus End must not pop an override cursor that someone else set.
    if (g_depth == 0)
        return;
    --g_depth;
    QGuiApplication::restoreOverrideCursor();
}

int CWaitCursor::Depth()
{
    return g_depth;
}
