#pragma once

// The node-guard pane of a CANopen network: guard time and lifetime factor,
// edited through the mode pane's CANProtocolEditor, which this pane borrows
// (both belong to the same view).

#include "app/framework/editing/QVXEditPane.h"

class CCANConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCANConfigPane(CWnd* parent);

    int GetTemplateId() override;
    void OnInitPane() override;
    void ShowData() override;

    void OnGuardTimeKillFocus();
    void OnLifetimeFactorKillFocus();
};
