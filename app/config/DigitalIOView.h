#pragma once
// What the "Digital Inputs" and "Digital Outputs" pages share: functions
// dragged from a tree of what the connected drive offers onto a list of the
// drive's digital points, in point-then-kind-then-number order, removed
// again, each point's active level, and each point's live state polled
// while a drive is connected. Edits stay in the edited model until the page
// is applied. The inputs page adds high-speed capture through the hooks.

#include <memory>
#include <string>
#include <vector>

#include "app/framework/controls/OwnerDrawButton.h"
#include "app/framework/controls/TreeCtrlEx.h"
#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"

namespace qvx_events {
struct IoFunctionInfo;
}
namespace qvx_drive {
class DriveModel;
class PDIO;
class TransferManager;
}  // namespace qvx_drive

class CDigitalIOView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT_PTR kPollTimer = 150;
    static constexpr UINT kPollPeriod = 500;

    // One line of the list: a point and one of its functions, or none.
    struct Assignment {
        int point = 0;
        std::string type;
        bool reserved = false;
        std::string reservedBy;
        int channel = 3;  // the capture channel wired to an input, 3 for none
        const qvx_events::IoFunctionInfo* function = nullptr;
    };

    // What makes the page the inputs' or the outputs' one.
    struct Kind {
        UINT templateId;
        int treeId;
        int listId;
        int signalKind;  // of the board's points
        int ioCount;     // the board's resource count entry
        int functionKind;
        const char* title;
        UINT helpTopic;
    };

    ~CDigitalIOView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnCloseView() override;
    bool IsControlEnabled(int controlId) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const std::vector<Assignment>& GetAssignments() const { return m_rows; }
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

protected:
    explicit CDigitalIOView(const Kind& kind);

    // ---- hooks of the inputs page ----
    virtual void InsertColumns();
    virtual bool ShowsRecord(int group, const qvx_events::IoFunctionInfo& record) const;
    // Type, channel and reservation of a point; true when its functions come
    // from the point's lists (false when the hook gave the base line its own).
    virtual bool DescribePoint(Assignment& row);
    virtual void ShowExtraColumns(int item, const Assignment& row);
    // A drop of a function of a kind the lists do not hold.
    virtual bool CanDropOther(const Assignment& target, const qvx_events::IoFunctionInfo& function) const;
    virtual void AssignOther(const Assignment& target, const qvx_events::IoFunctionInfo& function);
    virtual void DeleteOther(const Assignment& removed, bool lastOfPoint);
    // Before the selection handling; false stops it.
    virtual bool BeforeSelectionChange(int item);
    virtual void AfterSelected(int row);

    qvx_drive::TransferManager* Manager() const;
    qvx_drive::DriveModel* Model(int index) const;
    qvx_drive::PDIO* Point(qvx_drive::DriveModel* model, int point) const;
    int PointCount() const;
    void ShowAssignments();
    int SelectedRow() const;
    void SelectRow(int row);
    CTreeCtrlEx& Tree() { return m_tree; }
    CListCtrl& List() { return m_list; }

private:
    void BuildFunctionTree();
    void BuildAssignmentList();
    void RefreshStates();
    void StartStatePolling();
    void StopStatePolling();
    void InsertInOrder(const Assignment& row);
    void EndDrag();

    Kind m_kind;
    std::vector<Assignment> m_rows;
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
