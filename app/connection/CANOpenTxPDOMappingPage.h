#pragma once

// "TPDO Mapping": the drive's transmit PDOs. Objects dragged or pasted from
// the tree go into the last PDO.

#include "app/connection/CANOpenPDOMappingPage.h"

class CCANOpenTxPDOMappingPage : public CCANOpenPDOMappingPage {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCANOpenTxPDOMappingPage)

public:
    CCANOpenTxPDOMappingPage() = default;

    void CreateTreeCategories() override;
    void CreateListColumns() override;
    void CreateContainer() override;
    void FillTreeCategories() override;
    void ExpandTree() override;
    void AddPdoRow(int& row, CPDO* pdo) override;
    void AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry) override;
    bool WriteMapping() override;
    void Refresh() override;

protected:
    bool IsReceivePage() const override { return false; }

    HTREEITEM m_categories[8] = {};
};
