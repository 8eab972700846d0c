#pragma once

// The EtherCAT mapping page (dialog 583): the mapping base for a drive that
// maps exactly one PDO each way, measured in 16-bit words. The list shows
// one row per word of the PDO, the capacity bar the words used out of 17,
// and the preset menu offers the drive's seven operating modes. There are no
// PDO settings and no export.

#include <vector>

#include "app/connection/PDOMappingPage.h"
#include "app/connection/PdoObjectGroups.h"
#include "platform/ui/ProgressCtrl.h"

class CEtherCatPDOMappingPage : public CPDOMappingPage {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 583;
    // The preset menu's commands: the first is mode 0, "Drive Defaults".
    static constexpr UINT kFirstPresetCommand = 32865;
    static constexpr UINT kLastPresetCommand = 32871;
    static constexpr UINT kHelpArticle = 789;
    static constexpr UINT kHelpGroup = 726;
    static constexpr int kColumnIndex = 1;
    static constexpr int kColumnSize = 2;

    CEtherCatPDOMappingPage();

    // The capacity bar shows the used words of the page's PDO.
    virtual void UpdateCapacityBar();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Refresh() override;
    void CreateTreeCategories() override;
    void FillTreeCategories() override;
    void ExpandTree() override;
    void CreateListColumns() override;
    void CreatePresetMenu() override;
    void AddPdoRow(int& row, CPDO* pdo) override;
    void AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry) override;
    bool IsSelectedRow32Bit() override { return SizeOfRow(m_selectedRow) == "32"; }
    bool IsSelectedRow64Bit() override { return SizeOfRow(m_selectedRow) == "64"; }
    bool IsRowAbove64Bit() override { return SizeOfRow(m_selectedRow - 1) == "64"; }
    bool IsRowTwoAbove64Bit() override { return SizeOfRow(m_selectedRow - 2) == "64"; }
    void OnRowSelected() override;
    bool WriteMapping() override;

    int CapacityMin() const { return m_capacityMin; }
    int CapacityMax() const { return m_capacityMax; }
    CProgressCtrl& CapacityBar() { return m_capacityBar; }

protected:
    // The page's groups; the last, "Extend I/O", goes when it shows nothing.
    virtual const std::vector<PdoObjectGroup>& Groups() const = 0;
    // The direction the page writes.
    virtual PdoTypes Direction() const = 0;
    // The frame's title.
    virtual const char* Title() const = 0;
    void ShowTitle();

    std::string SizeOfRow(int row);

    int m_capacityMin = 0;
    int m_capacityMax = 17;
    CProgressCtrl m_capacityBar;
    std::vector<HTREEITEM> m_groups;
};
