#pragma once

#include "app/framework/controls/QVXMenuButton.h"

// The "+" and "?" buttons: their drop-down arrow is drawn, but the view
// opens their menus itself, so that every click reaches it.
class CSignalMenuButton : public CQVXMenuButton {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
