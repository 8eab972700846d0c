#pragma once
// The Drive Status pane: while a drive is online it lists, by event group,
// the drive's active events, those kept in its history and, on demand, the
// inactive ones, polling every 500 ms. Its toolbar expands and collapses the
// tree, resets the event history and switches the inactive and history
// events on and off. A group keeps its summary image when it is expanded.

#include <map>
#include <memory>

#include "app/framework/controls/DriveDataUser.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeCtrl.h"

class CCmdUI;

namespace qvx_drive {
class EventSettings;
class EventActionSettings;
class EventStatusEntry;
class EventActionEntry;
}  // namespace qvx_drive

class CStatus : public CDockablePane, public CDriveDataUser {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTreeId = 2867;
    static constexpr UINT kPollTimer = 280;
    static constexpr UINT kPollPeriod = 500;
    static constexpr UINT kHelpTopic = 707;
    // Item states (and the state of a group without items).
    static constexpr int kActiveDisabling = 1;
    static constexpr int kActive = 2;
    static constexpr int kHistory = 4;
    static constexpr int kInactive = 8;
    static constexpr int kEmptyGroup = 16;

    CStatus();
    ~CStatus() override;

    // The state an event's item shows, 0 for no item.
    static int EventState(const qvx_drive::EventStatusEntry& event, const qvx_drive::EventActionEntry* action,
                          bool showHistory, bool showInactive);
    // The image index of a state.
    static int ImageOf(int state);

    CTreeCtrl& GetTree() { return m_tree; }
    CToolBar& GetToolBar() { return m_toolBar; }
    bool IsShowInactive() const { return m_showInactive; }
    bool IsShowHistory() const { return m_showHistory; }
    bool IsPolling() const { return m_polling; }
    // One poll as the timer runs it.
    void Poll();
    // Shows these readings unless they equal the ones shown and no refresh
    // is forced.
    void Show(const qvx_drive::EventSettings& events, const qvx_drive::EventActionSettings& actions);

    void SuspendDriveData() override;
    void ResumeDriveData(bool online) override;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnHelp();
    void OnExpand();
    void OnCollapse();
    void OnExpandAll();
    void OnCollapseAll();
    void OnResetEvents();
    void OnShowInactive();
    void OnShowHistory();
    void OnUpdateResetEvents(CCmdUI* pCmdUI);
    void OnUpdateShowInactive(CCmdUI* pCmdUI);
    void OnUpdateShowHistory(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);

private:
    void StartPolling();
    void StopPolling();
    void Layout();

    CTreeCtrl m_tree;
    CToolBar m_toolBar;
    CImageList m_images;
    std::map<int, HTREEITEM> m_groups;  // catalog group index -> root item
    bool m_showInactive = false;
    bool m_showHistory = true;
    bool m_forceRefresh = false;
    bool m_expandAllPending = false;
    bool m_collapseAllPending = false;
    bool m_polling = false;
    bool m_registered = false;
    bool m_pollFailing = false;
    std::unique_ptr<qvx_drive::EventSettings> m_eventsShown;
    std::unique_ptr<qvx_drive::EventActionSettings> m_actionsShown;
};
