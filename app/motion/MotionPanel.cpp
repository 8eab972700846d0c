/*
 * Builds the Motion Panel: four pages with one execution pane each, and a single status pane that
 * follows the active page. BuildPages creates the panes and their groups and then subscribes to
 * transfer class 50; when such a transfer is written, the subscriber refreshes the panes and hands
 * on the unit labels. Leaving a page, pressing the close button or destroying the panel sends the
 * halt command to the panes concerned, which works only while their windows exist, so halting
 * comes first in every teardown.
 */
#include "app/motion/MotionPanel.h"

#include <QMainWindow>
#include <utility>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/DynOpExecPane.h"
#include "app/motion/EndSubscription.h"
#include "app/motion/ExecutionStatusPane.h"
#include "app/motion/IndexExecPane.h"
#include "app/motion/JogExecPane.h"
#include "app/motion/PVTExecPane.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/FaultReporter.h"

using namespace kv_resources;

namespace {

constexpr int kWorkingUnitsClass = 50;
constexpr UINT kHelpCommand = 57670;
constexpr int kStatusHeight = 142;

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Creates a pane in the panel and puts it into a new group of the page.
template <class Pane>
bool AddPane(CMotionPanel& panel, std::unique_ptr<Pane>& pane, int page, const char* group, int height)
{
    // The pane stays in the caller's member even if a later step fails; Create then clears it
    // through DestroyPanes.
    pane = std::make_unique<Pane>(&panel);
    if (!pane->CreatePane(&panel) || !pane->IsReady())
        return false;
    const int index = panel.AddGroup(page, group);
    return index >= 0 && panel.AddWindow(index, pane.get(), height) >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMotionPanel, CMFCTasksPane)
ON_WM_SETFOCUS()
ON_COMMAND(kHelpCommand, &CMotionPanel::OnHelp)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMotionPanel::ConfigUpdateSubscriber::~ConfigUpdateSubscriber()
{
    // A subscriber that goes away removes itself from the panel, so that Subscribe can make a new
    // one and Unsubscribe does not touch a dead pointer.
    if (m_panel != nullptr) {
        m_panel->m_subscriber = nullptr;
        m_panel->m_subscribedTo = nullptr;
    }
}

bool CMotionPanel::ConfigUpdateSubscriber::TransferWritten(int)
{
    if (m_panel == nullptr)
        return true;
    CMotionPanel* panel = m_panel;
    SafeCall("working units", [panel] {
        panel->RefreshPanes();
        if (CUserUnitsTranslation* units = GetUserUnitsTranslation())
            panel->SetUnitTexts(units->GetPositionUnitLabel(), units->GetVelocityUnitLabel());
    });
    return true;
}

CMotionPanel::CMotionPanel()
{
    RegisterMotionPanelResources();
}

CMotionPanel::~CMotionPanel()
{
    // The order matters: the halts need the panes' windows, and the subscription has to end before
    // the panes go because its callback refreshes them.
    HaltAll();
    Unsubscribe();
    DestroyPanes();
}

BOOL CMotionPanel::Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, BOOL bHasGripper, UINT nID,
                          DWORD dwStyle)
{
    // A parent whose widget is not a QMainWindow gives a null frame here.
    auto* frame = pParentWnd != nullptr ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    return Create(title, frame, rect, bHasGripper, nID, dwStyle);
}

BOOL CMotionPanel::Create(const std::string& title, QMainWindow* frame, const CRect& rect, BOOL bHasGripper, UINT nID,
                          DWORD dwStyle)
{
    if (!CMFCTasksPane::Create(title, frame, rect, bHasGripper, nID, dwStyle))
        return FALSE;
    // A partly built panel is not kept: the panes made so far go first, then the panel's own
    // window.
    if (!BuildPages()) {
        DestroyPanes();
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

bool CMotionPanel::BuildPages()
{
    SetPageCaption(kIndexesPage, "Indexes");
    if (!AddPane(*this, m_index, kIndexesPage, "Indexes", 320))
        return false;
    // GetPagePane finds panes by these page constants, so each AddPage must return the matching
    // one. Adding the pages in another order makes the build fail.
    if (AddPage("Dynamic") != kDynamicPage || !AddPane(*this, m_dynamic, kDynamicPage, "Dynamic Index", 250))
        return false;
    if (AddPage("Jog") != kJogPage || !AddPane(*this, m_jog, kJogPage, "Jog", 250))
        return false;
    if (AddPage("PVT") != kPvtPage || !AddPane(*this, m_pvt, kPvtPage, "PVT", 100))
        return false;
    m_statusGroup = AddGroup(kIndexesPage, "Motion Status");
    m_status = std::make_unique<CExecutionStatusPane>(this);
    if (m_statusGroup < 0 || !m_status->Create(IDD_EXEC_STATUS, this) ||
        AddWindow(m_statusGroup, m_status.get(), kStatusHeight) < 0)
        return false;
    CollapseAllGroups(FALSE);
    m_lastPage = kIndexesPage;
    Subscribe();
    return true;
}

CExecutionPane* CMotionPanel::GetPagePane(int page) const
{
    switch (page) {
    case kIndexesPage:
        return m_index.get();
    case kDynamicPage:
        return m_dynamic.get();
    case kJogPage:
        return m_jog.get();
    case kPvtPage:
        return m_pvt.get();
    default:
        return nullptr;
    }
}

void CMotionPanel::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    if (m_dynamic)
        m_dynamic->SetUnitTexts(position, velocity);
    if (m_index)
        m_index->SetUnitTexts(position, velocity);
    if (m_jog)
        m_jog->SetUnitTexts(position, velocity);
    if (m_status)
        m_status->SetUnitTexts(position, velocity);
}

void CMotionPanel::RefreshPanes()
{
    // Tried on every refresh because there may have been no manager when the panel was built; an
    // existing subscription makes it return at once.
    Subscribe();
    if (m_index)
        m_index->Refresh();
    if (m_dynamic)
        m_dynamic->RefreshEnables();
    if (m_jog)
        m_jog->Reload();
}

void CMotionPanel::Subscribe()
{
    if (m_subscriber != nullptr)
        return;
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return;
    m_subscriber = new ConfigUpdateSubscriber(this);
    m_subscribedTo = manager;
    manager->Subscribe(m_subscriber, {kWorkingUnitsClass});
}

void CMotionPanel::Unsubscribe()
{
    if (m_subscriber != nullptr)
        kv_ii::EndSubscription(m_subscriber, std::exchange(m_subscribedTo, nullptr));
}

void CMotionPanel::HaltPage(int page)
{
    CExecutionPane* pane = GetPagePane(page);
    // SendMessage returns only after the pane has handled the command, so a caller may destroy the
    // pane right afterwards. Panes without a window are skipped.
    if (pane != nullptr && pane->GetSafeHwnd() != nullptr)
        pane->SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
}

void CMotionPanel::HaltAll()
{
    // Relies on the page constants running without gaps from kIndexesPage to kPvtPage. Unlike
    // HaltPage, it leaves out panes that report no operation.
    for (int page = kIndexesPage; page <= kPvtPage; ++page) {
        CExecutionPane* pane = GetPagePane(page);
        if (pane != nullptr && pane->GetOperation() != 0)
            HaltPage(page);
    }
}

void CMotionPanel::OnActivateTasksPanePage()
{
    const int page = GetActivePage();
    // Activating the page that is already current must not halt its motion.
    if (page == m_lastPage)
        return;
    if (m_status) {
        // The status pane moves by dropping its group and making a new one on the active page;
        // m_statusGroup has to take the new index, or the next move would remove the wrong group.
        RemoveGroup(m_statusGroup);
        m_statusGroup = AddGroup(page, "Status");
        AddWindow(m_statusGroup, m_status.get(), kStatusHeight);
    }
    const int left = m_lastPage;
    // Updated before the halt, so a repeated activation of this page during it returns early.
    // Going from Jog to PVT, the halt goes to Jog.
    m_lastPage = page;
    HaltPage(left);
}

void CMotionPanel::OnPressCloseButton()
{
    HaltPage(GetActivePage());
}

void CMotionPanel::OnSetFocus(CWnd* pOldWnd)
{
    CMFCTasksPane::OnSetFocus(pOldWnd);
    // Only a panel the user sees shows its help (not one made hidden).
    if (!IsVisible())
        return;
    if (IEditingServices* services = GetEditingServices())
        services->ShowHelpContext(kHelpTopic, kHelpTopic, 0);
}

void CMotionPanel::OnHelp()
{
    if (IEditingServices* services = GetEditingServices())
        services->ShowHelpContext(kHelpTopic, kHelpTopic, 1);
}

void CMotionPanel::OnDestroy()
{
    // Must precede the base class call, while the panes can still receive the command.
    HaltAll();
    CMFCTasksPane::OnDestroy();
}

void CMotionPanel::DestroyPanes()
{
    // All windows are destroyed while every pane object still exists, and only then are the
    // objects released. Null and windowless panes are skipped, so this also works after a failed
    // build or when called twice.
    for (CWnd* pane :
         {static_cast<CWnd*>(m_index.get()), static_cast<CWnd*>(m_dynamic.get()), static_cast<CWnd*>(m_jog.get()),
          static_cast<CWnd*>(m_pvt.get()), static_cast<CWnd*>(m_status.get())}) {
        if (pane != nullptr && pane->GetSafeHwnd() != nullptr)
            pane->DestroyWindow();
    }
    m_index.reset();
    m_dynamic.reset();
    m_jog.reset();
    m_pvt.reset();
    m_status.reset();
}
