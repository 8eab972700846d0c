/*
 * Holds three process-wide values behind setter and getter pairs, each 0 until set; the setters
 * store what they are given and take no lock.
 */
#include "app/shell/ProcessFlags.h"

namespace {

BYTE g_engineeringMode = 0;
BYTE g_privateLabel = 0;
int g_requestedSequence = 0;

}  // namespace

void SetEngineeringMode(BYTE on)
{
    g_engineeringMode = on;
}

BYTE IsEngineeringMode()
{
    return g_engineeringMode;
}

void SetPrivateLabel(BYTE on)
{
    g_privateLabel = on;
}

BYTE IsPrivateLabel()
{
    return g_privateLabel;
}

void SetRequestedSequence(int sequence)
{
    g_requestedSequence = sequence;
}

int GetRequestedSequence()
{
    return g_requestedSequence;
}
