#pragma once

// The common mapping page of the fieldbus PDO views: the tree lists the
// mappable objects by category, the list every PDO of a container with its
// mapped objects under it. Objects are mapped by dragging or by copy and
// paste (always into the container's last PDO), removed, moved, replaced by
// presets and applied to the drive. A derived page supplies its template,
// container, categories, columns, rows, presets and writing.

#include <memory>
#include <vector>

#include "app/connection/PDOObjectDataContainer.h"
#include "app/connection/TreeListDragAndDropPropPage.h"
#include "app/framework/controls/OwnerDrawButton.h"
#include "platform/ui/Menu.h"

class CPDOMappingPage : public CTreeListDragAndDropPropPage {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kTreeId = 3320;
    static constexpr int kListId = 3321;
    static constexpr int kLoadPresetId = 3316;
    static constexpr int kMoveUpId = 3317;
    static constexpr int kMoveDownId = 3318;
    static constexpr int kExportId = 3319;
    static constexpr int kRemoveId = 1141;
    static constexpr int kCapacityId = 3322;
    static constexpr UINT kDisabledImage = 590;
    static constexpr UINT kEnabledImage = 591;
    static constexpr DWORD_PTR kCategoryData = static_cast<DWORD_PTR>(-1);

    explicit CPDOMappingPage(UINT templateId);
    ~CPDOMappingPage() override;

    void OnDrop(CListCtrl* target) override;

    virtual void OnAssignmentSelectionChanged();
    virtual void RemoveSelectedObject();
    virtual void MoveSelectedObjectDown();
    virtual void MoveSelectedObjectUp();
    virtual void ShowPresetMenu();
    virtual void CreateRowImages();
    virtual void InitializeContainer();
    virtual void FillObjectTree();
    virtual int FillAssignmentList();
    // What pages showing one row per word ask of a row's size when they
    // enable the buttons: the selected row is the 32-bit object's; the
    // 64-bit object's; the row above, or two above, is the 64-bit object's.
    // False here.
    virtual bool IsSelectedRow32Bit() { return false; }
    virtual bool IsSelectedRow64Bit() { return false; }
    virtual bool IsRowAbove64Bit() { return false; }
    virtual bool IsRowTwoAbove64Bit() { return false; }
    virtual bool LoadPreset(int mode);
    virtual void EnablePdoSettings(bool enable);
    virtual void SelectAssignmentRow(int row, int topRow);
    virtual bool InsertTreeObjects(HTREEITEM parent, const std::vector<int32_t>& mappingIds);
    virtual void SetModified(bool modified);
    virtual void CreateTreeCategories() = 0;
    virtual void CreateListColumns() = 0;
    virtual void CreateContainer() = 0;
    virtual void CreatePresetMenu() = 0;
    virtual void FillTreeCategories() = 0;
    virtual void ExpandTree() = 0;
    virtual void AddPdoRow(int& row, CPDO* pdo) = 0;
    virtual void AddObjectRow(int& row, int& objectCounter, CPDO::pdo_mapped_object* entry) = 0;
    virtual bool WriteMapping() = 0;
    virtual void OnRowSelected() = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnApply() override;
    void InitView() override {}

    CPDOObjectDataContainer* GetContainer() { return m_container.get(); }
    bool IsPageModified() const { return m_modified; }
    int GetSelectedRow() const { return m_selectedRow; }
    HTREEITEM GetCopiedTreeItem() const { return m_copiedTreeItem; }
    CImageList* GetRowImages() { return m_rowImages.get(); }
    CMenu* GetPresetMenu() { return m_presetMenu.get(); }
    CPDO* GetShownPdo() { return m_shownPdo; }

    // ---- message map ----
    void OnBeginDragNotify(NMHDR* pNMHDR, LRESULT* pResult) { OnBeginDrag(pNMHDR, pResult); }
    void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRemoveClicked() { RemoveSelectedObject(); }
    void OnMoveDownClicked() { MoveSelectedObjectDown(); }
    void OnMoveUpClicked() { MoveSelectedObjectUp(); }
    void OnLoadPresetClicked() { ShowPresetMenu(); }

protected:
    // The entry of an object row, null for a PDO row or no row.
    CPDO::pdo_mapped_object* EntryOfRow(int row);
    // Moves the selected object one place within its PDO and keeps it selected.
    void MoveSelectedObject(bool down);
    // Shows a failed server call to the user.
    void ReportComError(const std::exception& error);
    // The server the editing services hand out (null without one).
    CComPtr<IPellix> Pellix();
    // The move and remove buttons' bitmaps, by their enabled state, and the
    // hand shown while the mouse is over them.
    void ShowButtonImages();

    std::unique_ptr<CPDOObjectDataContainer> m_container;
    bool m_modified = false;
    COwnerDrawButton m_moveUpButton;
    COwnerDrawButton m_moveDownButton;
    COwnerDrawButton m_removeButton;
    std::unique_ptr<CMenu> m_presetMenu;
    HTREEITEM m_copiedTreeItem = nullptr;
    std::unique_ptr<CImageList> m_rowImages;
    int m_selectedRow = -1;
    CPDO* m_shownPdo = nullptr;

private:
    // Rebuilding the list changes its selection: the page's own changes are
    // not taken as the user's.
    bool m_filling = false;
};
