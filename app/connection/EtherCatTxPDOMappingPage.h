#pragma once

// "TPDO Mapping" of an EtherCAT drive: the values the drive returns.

#include "app/connection/EtherCatPDOMappingPage.h"

class CEtherCatTxPDOMappingPage : public CEtherCatPDOMappingPage {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CEtherCatTxPDOMappingPage)

public:
    CEtherCatTxPDOMappingPage() = default;

    void CreateTreeCategories() override;
    void CreateContainer() override;

protected:
    const std::vector<PdoObjectGroup>& Groups() const override;
    PdoTypes Direction() const override { return Transmit; }
    const char* Title() const override { return "TPDO Mapping"; }
};
