#pragma once

// The pane of an analog command input: the base rows and the dead band.

#include "app/editors/AIBaseConfigPane.h"

class AICommandConfigPane : public AIBaseConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit AICommandConfigPane(CWnd* parent);

    // The base rows and the dead band.
    void Refresh() override;

protected:
    void OnDeadbandKillFocus();
};
