#pragma once

// "RPDO Mapping": the drive's receive PDOs. Its objects are never added
// here (the tree is shown disabled and no drag starts); they are removed,
// reordered in configurable PDOs and replaced by presets.

#include "app/connection/CANOpenPDOMappingPage.h"

class CCANOpenRxPDOMappingPage : public CCANOpenPDOMappingPage {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCANOpenRxPDOMappingPage)

public:
    CCANOpenRxPDOMappingPage() = default;

    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) override;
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
    int TypeOfItem(int item) const override { return item == 1 ? Async : SyncAcyclic; }
    int ItemOfType(int type) const override { return type == Async ? 1 : 0; }
    bool IsReceivePage() const override { return true; }

    HTREEITEM m_categories[6] = {};
};
