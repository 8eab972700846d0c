#pragma once

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/motor/UniversalEncoderPane.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/ToolTipCtrl.h"

// The template choice of the rotary pane: a list of the templates and the
// data format each gives.
class CBissTemplateDialog : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    enum { kFirstMaker = 0, kSecondMaker = 1, kCustom = 2 };

    explicit CBissTemplateDialog(CWnd* parent = nullptr);

    static UINT TemplateId();
    BOOL OnInitDialog() override;
    // The selected index (-1 when none), then the dialog closes.
    void OnOK() override;
    void OnTemplateSelected();

    int GetChosen() const { return m_chosen; }

private:
    int m_chosen = -1;
};
