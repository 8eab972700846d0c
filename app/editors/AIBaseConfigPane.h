#pragma once

// The analog input pane with the scale and offset edits above the live
// values.

#include "app/editors/AIConfigPane.h"

class AIBaseConfigPane : public AIConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    AIBaseConfigPane(UINT templateId, CWnd* parent);

    // Scale and offset, then the live values.
    void Refresh() override;

protected:
    BOOL OnInitDialog() override;
    void OnScaleKillFocus();
    void OnOffsetKillFocus();
};
