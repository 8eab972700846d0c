#pragma once

// A plain child dialog that stands in for a source's set-up pane when the
// source cannot be set up, with one explanatory text. Not an editing pane:
// it has nothing to validate or apply.

#include <string>

#include "platform/ui/Dialog.h"

class CCSMessageDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 554;

    explicit CCSMessageDialog(CWnd* parent = nullptr);

    // Shows the text; the window must exist.
    void SetMessage(const std::string& text);
};
