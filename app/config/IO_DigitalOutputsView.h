#pragma once
// The "Digital Outputs" page: drive events and output functions dragged from
// a tree of what the connected drive offers onto a list of the drive's
// digital outputs, removed again, each output's active level, and each
// output's live state polled while a drive is connected. Edits stay in the
// edited model until the page is applied (the digital I/O transfer).

#include <memory>
#include <vector>

#include "app/framework/controls/OwnerDrawButton.h"
#include "app/framework/controls/TreeCtrlEx.h"
#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_events {
struct IoFunctionInfo;
}
namespace qvx_drive {
class DriveModel;
class PDIO;
}  // namespace qvx_drive

class CIO_DigitalOutputsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIO_DigitalOutputsView)

public:
    static constexpr UINT kHelpTopic = 767;
    static constexpr UINT kHelpId = 724;
    static constexpr UINT_PTR kPollTimer = 150;
    static constexpr UINT kPollPeriod = 500;

    // One line of the list: an output and one of its functions, or none.
    struct OutputAssignment {
        int output = 0;
        bool reserved = false;
        std::string reservedBy;
        const qvx_events::IoFunctionInfo* function = nullptr;
    };

    CIO_DigitalOutputsView();
    ~CIO_DigitalOutputsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnCloseView() override;
    bool IsControlEnabled(int controlId) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const std::vector<OutputAssignment>& GetAssignments() const { return m_rows; }
    bool IsPolling() const { return m_polling; }
    // The drop rules and the drop itself, as a release of a dragged function
    // over line `row` makes them.
    bool CanDrop(int row, const qvx_events::IoFunctionInfo* function) const;
    bool DropFunction(int row, const qvx_events::IoFunctionInfo* function);
    void DeleteSelectedAssignment();

    // ---- message handlers ----
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnAssignmentChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnActiveLevelClicked();
    void OnTimer(UINT_PTR nIDEvent);

private:
    qvx_drive::DriveModel* Model(int index) const;
    qvx_drive::PDIO* Output(qvx_drive::DriveModel* model, int output) const;
    int OutputCount() const;
    void BuildFunctionTree();
    void BuildAssignmentList();
    void ShowAssignments();
    void RefreshOutputStates();
    void StartStatePolling();
    void StopStatePolling();
    void InsertInOrder(const OutputAssignment& row);
    int SelectedRow() const;
    void SelectRow(int row);
    void EndDrag();

    std::vector<OutputAssignment> m_rows;
    CTreeCtrlEx m_tree;
    CListCtrl m_list;
    COwnerDrawButton m_delete;
    CImageList m_images;
    bool m_created = false;
    bool m_polling = false;
    bool m_pollFailureShown = false;
    int m_activeLevel = 0;
    // The drag of a function from the tree.
    bool m_dragging = false;
    const qvx_events::IoFunctionInfo* m_dragged = nullptr;
    std::unique_ptr<CImageList> m_dragImage;
    int m_dropRow = -1;
};
