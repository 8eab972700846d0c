#pragma once

// A fixed pane telling the user that the view it sits in writes to the drive
// at once (template 1019).

#include "app/framework/editing/QVXSetupPane.h"

class CQVXSetupView;

class CQVXInfoPane : public CQVXSetupPane {
public:
    explicit CQVXInfoPane(CWnd* parent = nullptr);

    int GetTemplateId() override;
    void ShowData() override {}
    bool Validate() override { return true; }
    bool Apply() override { return true; }
    void OnClosePane() override {}
};

// Creates an information pane over the rectangle of the view's control
// `controlId`, shows it and hands it to the view, which deletes it.
CQVXInfoPane* CreateInfoPane(CQVXSetupView* view, int controlId);
