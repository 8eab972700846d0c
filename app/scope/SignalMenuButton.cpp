/*
 * Passes child notifications straight to CMFCButton, bypassing any handling in CQVXMenuButton.
 */
#include "app/scope/SignalMenuButton.h"

BOOL CSignalMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CMFCButton::OnChildNotify(message, wParam, lParam, pResult);
}
