#pragma once

// The sequence editor: one sequence of the drive's motion program at a
// time as a list of steps, a palette of step kinds to add, moving and
// deleting steps, naming the sequence, the selected step's editor pane on
// the right (the index edit pane for a move step), and Apply writing the
// whole program and its display-only texts to the drive.

#include <cstdint>
#include <memory>
#include <string>

#include "app/framework/controls/OwnerDrawButton.h"
#include "app/framework/controls/TreeCtrlEx.h"
#include "app/framework/editing/QVXSetupView.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MotionCache.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/MotionViewSelection.h"
#include "app/motion/SequenceStepList.h"
#include "platform/ui/RuntimeClass.h"

class CActionEditPane;
class CImageList;
class CIndexEditDlg;
class CListCtrl;

namespace qvx_drive {
class Index;
class Sequence;
class Step;
}  // namespace qvx_drive

class CSeqConfigView : public CQVXSetupView,
                       public ISequenceSelectingView,
                       public kv_ii::IActionSubscriber,
                       public kv_ii::IMoveSubscriber {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CSeqConfigView)

public:
    static constexpr int kMaxSteps = 250;
    // The words of head room an added step needs.
    static constexpr int kHeadRoom = 16;

    CSeqConfigView();
    ~CSeqConfigView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    // The index edit pane, when shown, takes the present unit labels.
    void OnUpdate(CView* sender, LPARAM hint, void* object) override;
    // With the step list focused and the view editable now: Delete deletes
    // the selected step, Ctrl+Up and Ctrl+Down move it.
    BOOL PreTranslateMessage(MSG* message) override;
    void Refresh() override;
    void OnApply() override;
    void OnCloseView() override;
    void SelectSequence(int sequence) override;

    void OnSequenceSelected();
    void OnPageSelected();
    void OnNameKillFocus();
    void OnStepSelectionChanged(NMHDR* header, LRESULT* result);
    void MoveSelectedStepUp();
    void MoveSelectedStepDown();
    void DeleteSelectedStep();
    void GoToNextInvalidSequence();
    // A click in the step list: on an item's icon it sets or clears the
    // step's breakpoint.
    void OnStepClick(NMHDR* header, LRESULT* result);
    // Sets or clears the breakpoint of the step at the index; a label step
    // takes none, and a third one is refused. False when nothing changed.
    bool ToggleBreakpoint(int index);

    // Run states: 0 not yet observed, 1 stop requested, 2 idle, 3 run or
    // step requested, 4 executing, 5 paused.
    static constexpr UINT kTimerId = 275;
    static constexpr UINT kPeriod = 1000;
    void OnRun();
    void OnStop();
    void OnSingleStep();
    void OnTimer(UINT_PTR id);
    bool IsControlEnabled(int controlId) override;
    bool IsDataValid() override;
    int GetRunState() const { return m_runState; }

    // Dragging a palette leaf onto the step list: the drag image follows
    // the captured mouse, the item under it shows as the drop target, and
    // the release over the list drops the entry there (below the items: at
    // the end). Groups do not drag, nor does anything beyond the add limit.
    void OnBeginDragFunction(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    bool IsDragging() const { return m_dragging; }
    // The list item shown as the drop target; -1 when none.
    int GetDropItem() const { return m_dropItem; }

    // A palette entry dropped on the step list: before the item at the
    // position, or appended for -1; the new step is selected. False when
    // adding is not allowed or the code names no step.
    bool DropPaletteEntry(uint32_t code, int position);
    // Adding is allowed: editable now, capacity > used + 16, fewer than 250
    // steps.
    bool CanAddStep();

    // The palette's entry codes: group index, kind, sub-list flag, selector
    // and entry packed into one word.
    static uint32_t EntryCode(int group, int kind, int selector = -1, int entry = 0);

    void Update(qvx_drive::Action* action) override;
    // Without a move: the requested sequence (or the shown one) is selected
    // again. With one: the selected move step is pointed at the index of
    // that number the cache holds; when it referred to an older object of
    // the same index, every step of the program referring to that object is.
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;
    // The sequence asked for while another window held the motion program;
    // -1 when none.
    int GetRequestedSequence() const { return m_requested; }

    // Points the program's move steps that refer to one move at another.
    class MoveRefSub : public qvx_drive::MotionCache::StepWorker {
    public:
        MoveRefSub(qvx_drive::Move* from, qvx_drive::Move* to) : m_from(from), m_to(to) {}
        bool Visit(qvx_drive::Step* step) override;

    private:
        qvx_drive::Move* m_from;
        qvx_drive::Move* m_to;
    };

    qvx_drive::MotionCache* GetCache() const { return m_cache; }
    int GetSelectedStep() const { return m_selected; }
    SequenceStepList* GetStepList() const { return m_list.get(); }
    CActionEditPane* GetStepPane() const { return m_pane.get(); }
    CIndexEditDlg* GetIndexDialog() const { return m_indexDlg.get(); }

private:
    CListCtrl& List();
    CTreeCtrlEx& Palette() { return m_palette; }
    void EndDrag();
    // Gives the palette back its selection and its pending press.
    void ReleasePalette();
    void BuildPalette();
    void BuildIoTree();
    void FillSequenceCombo();
    void FillStepList();
    void RefreshStepTexts();
    void UpdateStepImage(int index);
    void UpdateStorageUsage();
    void UpdateStepButtons();
    void UpdateInvalidButton();
    void UpdateRunButtons();
    bool IsIdleNow() const { return m_runState == 2 && m_previousRunState == 2; }
    void SelectItem(int index);
    void SetUpButtons();
    void SetUpList();
    bool ShowStepEditor(qvx_drive::Step* step);
    // Closes the step pane; the index pane only when it holds no edit the
    // motion cache lacks (such a pane is hidden and keeps its edit until a
    // move step shows it again).
    void CloseStepEditor();
    // The step pane and its editor.
    void CloseActionPane();
    void DestroyIndexDialog();
    // The index pane's edit that the motion cache lacks; null for none.
    const qvx_drive::Index* PendingIndex() const;
    // The index of the number the user picked in the index pane, made in the
    // motion cache when its slot is empty, as a dropped index step makes
    // index 0; null when the slot holds something else.
    qvx_drive::Move* StoreIndexForSlot(const qvx_drive::Move* picked);
    std::unique_ptr<qvx_drive::Step> CreateIndexMoveStep();
    int ShownNumber();
    bool IsEditableNow() { return IsEditable() && IsControlEnabled(0); }
    // The index of the move's number that the cache holds, or null.
    qvx_drive::Move* StoredIndexOf(const qvx_drive::Move* move);

    qvx_drive::MotionCache* m_cache = nullptr;
    CTreeCtrlEx m_palette;
    COwnerDrawButton m_up;
    COwnerDrawButton m_down;
    COwnerDrawButton m_delete;
    COwnerDrawButton m_nextInvalid;
    std::unique_ptr<CImageList> m_stepImages;
    std::unique_ptr<CImageList> m_headerImages;
    int m_area = 1;
    std::unique_ptr<SequenceStepList> m_list;
    int m_selected = -1;
    int m_requested = -1;
    std::unique_ptr<kv_ii::ActionEditor> m_editor;
    std::unique_ptr<CActionEditPane> m_pane;
    std::unique_ptr<CIndexEditDlg> m_indexDlg;
    bool m_suspended = false;
    bool m_selecting = false;
    bool m_registered = false;
    int m_runState = 0;
    int m_previousRunState = 0;
    int m_lastMarked = 0;
    bool m_timerRunning = false;
    bool m_dragging = false;
    bool m_dragFromPalette = false;
    HTREEITEM m_dragItem = nullptr;
    int m_dropItem = -1;
    // The palette's selection mode while a drag from it holds it still.
    int m_paletteSelectionMode = -1;
    std::unique_ptr<CImageList> m_dragImage;
};
