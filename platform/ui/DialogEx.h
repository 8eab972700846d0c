#pragma once
// The feature pack's dialog base; the same as CDialog here.

#include "platform/ui/Dialog.h"

class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
