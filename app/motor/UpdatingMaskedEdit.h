#pragma once

#include <array>

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

// A masked edit that, after its own check of a changed text, tells its
// dialog with EN_UPDATE (its EN_CHANGE stays with the edit).
class CUpdatingMaskedEdit : public CQVXMaskedEdit {
    DECLARE_MESSAGE_MAP()

protected:
    void OnChangeThenUpdate();
};
