#pragma once

// The Motion Panel: a tasks pane with four pages from which the user homes
// the axis, runs stored indexes ("Indexes"), an index typed in on the spot
// ("Dynamic"), jogs ("Jog") and plays PVT files ("PVT"), with the status
// group showing live values on the page in front. Leaving a page, closing
// the panel and destroying it halt what the pane of that page runs.

#include <memory>
#include <string>

#include "app/model/transfer/ITransferSubscriber.h"
#include "platform/ui/MFCTasksPane.h"

class CDynOpExecPane;
class CExecutionPane;
class CExecutionStatusPane;
class CIndexExecPane;
class CJogExecPane;
class CPVTExecPane;

namespace qvx_drive {
class TransferManager;
}

class CMotionPanel : public CMFCTasksPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kHelpTopic = 795;
    enum Page { kIndexesPage = 0, kDynamicPage = 1, kJogPage = 2, kPvtPage = 3 };

    // Tells the panel of changed working units (transfer class 50).
    class ConfigUpdateSubscriber : public qvx_drive::ITransferSubscriber {
    public:
        explicit ConfigUpdateSubscriber(CMotionPanel* panel) : m_panel(panel) {}
        ~ConfigUpdateSubscriber() override;
        bool ApproveChange(int) override { return true; }
        bool TransferWritten(int classNumber) override;
        bool TransferRead(int) override { return true; }
        void Detach() { m_panel = nullptr; }

    private:
        CMotionPanel* m_panel;
    };

    CMotionPanel();
    ~CMotionPanel() override;

    // Creates the pane with its pages, groups and panes; false (and nothing
    // made) when a pane cannot be created.
    BOOL Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);
    BOOL Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    void RefreshPanes();

    CIndexExecPane* GetIndexPane() const { return m_index.get(); }
    CDynOpExecPane* GetDynamicPane() const { return m_dynamic.get(); }
    CJogExecPane* GetJogPane() const { return m_jog.get(); }
    CPVTExecPane* GetPvtPane() const { return m_pvt.get(); }
    CExecutionStatusPane* GetStatusPane() const { return m_status.get(); }
    int GetStatusGroup() const { return m_statusGroup; }
    bool IsSubscribed() const { return m_subscriber != nullptr; }
    // The pane of a page (null for none).
    CExecutionPane* GetPagePane(int page) const;

    // Halts what every page's pane runs (leaving the program or the drive
    // does this before the link closes); a halt that cannot be sent is told
    // to the user by its pane.
    void HaltAll();

    void OnActivateTasksPanePage() override;
    void OnPressCloseButton() override;

    void OnSetFocus(CWnd* pOldWnd);
    void OnHelp();
    void OnDestroy();

private:
    bool BuildPages();
    void Subscribe();
    void Unsubscribe();
    void HaltPage(int page);
    void DestroyPanes();

    std::unique_ptr<CIndexExecPane> m_index;
    std::unique_ptr<CDynOpExecPane> m_dynamic;
    std::unique_ptr<CJogExecPane> m_jog;
    std::unique_ptr<CPVTExecPane> m_pvt;
    std::unique_ptr<CExecutionStatusPane> m_status;
    int m_statusGroup = -1;
    int m_lastPage = 0;
    ConfigUpdateSubscriber* m_subscriber = nullptr;
    qvx_drive::TransferManager* m_subscribedTo = nullptr;
};
