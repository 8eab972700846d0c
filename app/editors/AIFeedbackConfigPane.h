#pragma once

// The pane of an analog feedback input: the base rows, the rotary/linear
// choice and the scaled unit.

#include "app/editors/AIBaseConfigPane.h"

class AIFeedbackConfigPane : public AIBaseConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit AIFeedbackConfigPane(CWnd* parent);

    // The base rows, the rotary/linear choice and the scaled units.
    void Refresh() override;

protected:
    void OnRotary();
    void OnLinear();
    void OnUnitSelected();

private:
    void Choose(int type);

    int m_choice = -1;
};
