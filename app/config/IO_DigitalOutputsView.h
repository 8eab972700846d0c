#pragma once
// The "Digital Outputs" page: drive events and output functions on the
// drive's digital outputs, each output's active level and live state.

#include "app/config/DigitalIOView.h"
#include "platform/ui/RuntimeClass.h"

class CIO_DigitalOutputsView : public CDigitalIOView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIO_DigitalOutputsView)

public:
    static constexpr UINT kHelpTopic = 767;
    static constexpr UINT kHelpId = 724;

    CIO_DigitalOutputsView();
    ~CIO_DigitalOutputsView() override;
};
