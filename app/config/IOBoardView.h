#pragma once
// The "Extended I/O" page: how many banks of the I/O extension board go to
// analog inputs, analog outputs, digital inputs and digital outputs. A choice
// that takes digital points which carry functions asks, through the
// "Digital I/O Conflicts" dialog, whether to over-ride them.

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class IOBoardView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(IOBoardView)

public:
    static constexpr UINT kHelpTopic = 803;
    static constexpr UINT kHelpId = 724;

    IOBoardView();
    ~IOBoardView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    // The editor's check; when the board's lines are taken, valid exactly
    // when the user lets the conflict dialog free them.
    bool IsDataValid() override;
    void OnCloseView() override;

    // ---- message handlers ----
    void OnSelectAnalogInputs();
    void OnSelectAnalogOutputs();
    void OnSelectDigitalInputs();
    void OnSelectDigitalOutputs();
};
