#pragma once
// The Yes/No question shown before a change that makes the configuration
// incompatible with the Orvane host library. IDOK (Yes) means continue.

#include "platform/ui/Dialog.h"

class CDisableOrvaneDialog : public CDialog {
public:
    explicit CDisableOrvaneDialog(CWnd* pParent = nullptr);
};
