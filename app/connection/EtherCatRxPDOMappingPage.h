#pragma once

// "RPDO Mapping" of an EtherCAT drive: the commands the master sends.

#include "app/connection/EtherCatPDOMappingPage.h"

class CEtherCatRxPDOMappingPage : public CEtherCatPDOMappingPage {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CEtherCatRxPDOMappingPage)

public:
    CEtherCatRxPDOMappingPage() = default;

    void CreateContainer() override;

protected:
    const std::vector<PdoObjectGroup>& Groups() const override;
    PdoTypes Direction() const override { return Receive; }
    const char* Title() const override { return "RPDO Mapping"; }
};
