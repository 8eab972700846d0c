/*
 * Opens the views that menu commands ask for and arranges the tab groups they stand in. A command
 * enters at RunViewOpener, which finds its opener, takes a fixed template or chooses one by values
 * read from the drive model, and passes the id through OpenViewByTemplate to the application's
 * OpenView. The other services prepare or follow such an opening: they ask about unsaved
 * documents, close other views, and split, activate or size the groups. Pinned views are
 * recognized by name and are treated apart from the rest.
 */
#include "app/shell/MainFrame.h"
#include "app/shell/MainFrameSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

#include "platform/ui/FormView.h"

using namespace main_frame;

// ---------------------------------------------------------------- services to OpenView

bool CMainFrame::CanSwitchView()
{
    // With multiple views allowed, CloseOtherViews closes nothing here, so there is no reason to
    // ask about unsaved changes.
    if (m_multipleViews)
        return true;
    CKavelin300App* app = GetApp();
    if (!app)
        return true;
    bool answer = true;
    for (CDocument* document : OpenDocuments(*app)) {
        if (IsPinnedViewName(DocNameOf(document)))
            continue;
        answer = document->SaveModified() == 1;
    }
    return answer;
}

void CMainFrame::ActivateTabGroup(bool pinned)
{
    // Without exactly two groups there is no other side to go to, and the active tab stays as it
    // is.
    if (GetMDITabGroupCount() != 2)
        return;
    const std::vector<CMDIChildWnd*> tabs = GetMDITabGroup(pinned ? 1 : 0);
    if (!tabs.empty())
        MDIActivate(tabs.back());
}

void CMainFrame::ArrangeTabGroups(bool onlyNewGroup)
{
    if (GetMDITabGroupCount() != 1)
        return;
    // This is a copy of the tab order, so the moves below do not disturb the loops that walk it.
    const std::vector<CMDIChildWnd*> tabs = GetMDITabGroup(0);
    if (onlyNewGroup) {
        // The new group takes the active tab, so the view to be split off must be active before
        // the call. Sizing follows only when the split succeeded.
        if (!tabs.empty() && MDITabNewGroup(TRUE))
            PlacePinnedGroup();
        return;
    }
    CMDIClientArea& area = GetMDIClientArea();
    auto labelOf = [&area](CMDIChildWnd* child) { return area.GetTabTitle(child->GetWidget()); };
    CMDIChildWnd* first = nullptr;
    for (CMDIChildWnd* child : tabs) {
        if (!IsPinnedViewName(labelOf(child))) {
            first = child;
            break;
        }
    }
    if (!first)
        return;
    // The group commands act on the active tab, which is why each view is activated just before it
    // is moved. With the tabs A, Scope, B, C, A founds the new group, then C and B follow it, and
    // Scope stays behind in the first group.
    MDIActivate(first);
    MDITabNewGroup(TRUE);
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
        if (*it == first || IsPinnedViewName(labelOf(*it)))
            continue;
        MDIActivate(*it);
        MDITabMoveToNextGroup(TRUE);
    }
    // The moves left another tab active, so the first ordinary view is brought back to the front.
    MDIActivate(first);
}

namespace {

// The form views of a tab group's frames.
std::vector<CFormView*> FormViewsOf(const std::vector<CMDIChildWnd*>& tabs)
{
    std::vector<CFormView*> views;
    for (CMDIChildWnd* child : tabs) {
        // A null frame, a frame without a view and a view that is not a form are left out, so the
        // result can be shorter than the tabs and its indexes do not match theirs.
        if (auto* view = child ? dynamic_cast<CFormView*>(child->GetActiveView()) : nullptr)
            views.push_back(view);
    }
    return views;
}

// What a group's width holds besides its form: the room its view's area
// lacks against the group (frames, margins).
int ChromeOf(CFormView& view, QWidget& group)
{
    auto* area = qobject_cast<QScrollArea*>(view.GetViewContainer());
    // A group 420 wide around a viewport of at most 400 gives 20. A view without a scroll area
    // counts as 0, and so does a viewport wider than the group.
    return area ? std::max(0, group.width() - area->maximumViewportSize().width()) : 0;
}

}  // namespace

void CMainFrame::PlacePinnedGroup()
{
    // The pinned view (the scope) stands beside the others where the area
    // holds both: the others at their forms' full width, the pinned one at
    // least at its smallest (it lays out for the room it gets), at most at
    // its full width. Where the area cannot, it becomes a tab of the others'
    // group, which has the whole area. The pinned group is the one whose
    // tabs are all pinned views: it is the second when the scope opened
    // last, the first when an ordinary view opened after it.
    if (GetMDITabGroupCount() != 2)
        return;
    CMDIClientArea& area = GetMDIClientArea();
    // Pending layout requests are carried out first, because the widths measured below would
    // otherwise be those from before the split.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto allPinned = [&area](const std::vector<CMDIChildWnd*>& tabs) {
        return !tabs.empty() && std::all_of(tabs.begin(), tabs.end(), [&area](CMDIChildWnd* child) {
            return IsPinnedViewName(area.GetTabTitle(child->GetWidget()));
        });
    };
    int pinnedGroup = -1;
    // The second group is tried first, so it is the one taken when both hold nothing but pinned
    // views.
    for (int group = 1; group >= 0 && pinnedGroup < 0; --group) {
        if (allPinned(GetMDITabGroup(group)))
            pinnedGroup = group;
    }
    if (pinnedGroup < 0)
        return;
    const std::vector<CMDIChildWnd*> pinnedTabs = GetMDITabGroup(pinnedGroup);
    const std::vector<CFormView*> pinned = FormViewsOf(pinnedTabs);
    const std::vector<CFormView*> others = FormViewsOf(GetMDITabGroup(1 - pinnedGroup));
    if (pinned.empty() || !pinnedTabs.back()->GetWidget())
        return;
    // The frame's widget lies somewhere inside the group's tab widget; climbing the parents finds
    // the widget whose width is that of the whole group.
    QWidget* pinnedArea = pinnedTabs.back()->GetWidget()->parentWidget();
    while (pinnedArea && !qobject_cast<QTabWidget*>(pinnedArea))
        pinnedArea = pinnedArea->parentWidget();
    if (!pinnedArea)
        return;
    const int chrome = ChromeOf(*pinned.back(), *pinnedArea);
    // The width measured around the pinned form is added to the other forms as well. If the other
    // group has no form views, this stays 0 and the pinned view may grow to its full width.
    int othersWidth = 0;
    for (CFormView* view : others)
        othersWidth = std::max(othersWidth, view->GetTemplateFormSize().cx + chrome);
    const int extent = area.GetGroupsExtent();
    const int smallest = pinned.back()->GetMinimumFormSize().cx + chrome;
    const int full = pinned.back()->GetTemplateFormSize().cx + chrome;
    // Suppose the others need 700, and the pinned view 400 at least and 600 in full. An extent of
    // 1000 leaves 300, so the pinned view becomes a tab. An extent of 1200 leaves 500, which it
    // gets; 1600 leaves 900, of which it takes 600 and the others get 1000.
    if (extent - othersWidth < smallest) {
        // The view that was active stays active: it may be the one whose
        // width left no room.
        CMDIChildWnd* active = MDIGetActive();
        MDIActivate(pinnedTabs.back());
        // The move goes toward the other group: forward from the first, back from the second.
        MDITabMoveToNextGroup(pinnedGroup == 0 ? TRUE : FALSE);
        if (active && active != pinnedTabs.back())
            MDIActivate(active);
        return;
    }
    const int width = std::min(full, std::max(smallest, extent - othersWidth));
    // The sizes are given in group order, so the pinned width goes second or first depending on
    // where that group stands.
    if (pinnedGroup == 1)
        area.SetGroupSizes({extent - width, width});
    else
        area.SetGroupSizes({width, extent - width});
}

void CMainFrame::CloseOtherViews(CDocument* keep)
{
    if (m_multipleViews)
        return;
    IMainFrameServices::CloseOtherViews(keep);
}

// ---------------------------------------------------------------- view openers

void CMainFrame::OpenViewByTemplate(UINT templateId)
{
    if (CKavelin300App* app = GetApp())
        app->OpenView(templateId, std::string());
}

// Raises E_POINTER when the transfer manager or the edited model is absent, so a caller that gets
// a value knows both were there. The transfer is ensured before the model is read, because the
// kind is taken from the model. EditedMotorDynamicsKind and LacksFeature11 work the same way with
// their own transfers.
int CMainFrame::EditedNetworkKind()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetEditedModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(27);
    return model->GetNetwork().GetNetwork().GetKind();
}

int CMainFrame::EditedMotorDynamicsKind()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* model = app ? app->GetEditedModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(26);
    return model->GetPowerStage().GetMotor().GetDynamicsKind();
}

bool CMainFrame::LacksFeature11()
{
    CKavelin300App* app = GetApp();
    qvx_drive::TransferManager* manager = app ? app->GetTransferManager() : nullptr;
    // Unlike the two functions above, this one reads the drive values model and not the edited
    // one.
    qvx_drive::DriveModel* model = app ? app->GetDriveValuesModel() : nullptr;
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    manager->EnsureTransfer(8);
    return model->GetControlBoard().GetFirmware().LacksFeature(11);
}

// A command without an opener is ignored. Where the template depends on the drive, an id of 0
// means that no view fits and none is opened. The model readers may raise a COM error, which
// leaves this function before any view opens.
void CMainFrame::RunViewOpener(UINT command)
{
    using view_openers::Choice;
    const view_openers::ViewOpener* opener = view_openers::FindViewOpener(command);
    if (!opener)
        return;
    switch (opener->choice) {
    case Choice::Fixed:
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::RpdoByNetwork:
    case Choice::TpdoByNetwork: {
        const int kind = EditedNetworkKind();
        const UINT id = opener->choice == Choice::RpdoByNetwork ? view_openers::RpdoTemplate(kind)
                                                                : view_openers::TpdoTemplate(kind);
        if (id)
            OpenViewByTemplate(id);
        // The help topics follow the network kind even when no template was found for it.
        SwapPdoHelpTopics(kind);
        break;
    }
    case Choice::PdoEventsByNetwork:
        if (const UINT id = view_openers::PdoEventsTemplate(EditedNetworkKind()))
            OpenViewByTemplate(id);
        break;
    case Choice::CurrentLoopByDynamics:
        if (const UINT id = view_openers::CurrentLoopTemplate(EditedMotorDynamicsKind()))
            OpenViewByTemplate(id);
        break;
    case Choice::TemperatureByFeature11:
        OpenViewByTemplate(view_openers::TemperatureTemplate(LacksFeature11()));
        break;
    case Choice::Index:
        // The position within the command range is stored before the view opens, so that it is in
        // place during the opening: the command first + 3 gives 3.
        s_requestedIndex = static_cast<int>(command - opener->first);
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::Sequence:
        SetRequestedSequence(static_cast<int>(command - opener->first));
        OpenViewByTemplate(opener->templateId);
        break;
    case Choice::Scope:
        OnOpenScope();
        break;
    case Choice::AutoComm:
        OnOpenAutoComm();
        break;
    }
}

// Both branches pass the same id pairs with the arguments exchanged, so one undoes the other when
// the network kind changes between openings.
void CMainFrame::SwapPdoHelpTopics(int networkKind)
{
    CDynamicHelpViewBar* bar = GetHelpBar();
    if (!bar)
        return;
    if (networkKind == 1) {
        bar->ReplaceTopic(789, 786, false);
        bar->ReplaceTopic(789, 787, true);
    } else {
        bar->ReplaceTopic(786, 789, false);
        bar->ReplaceTopic(787, 789, true);
    }
}

void CMainFrame::OnOpenScope()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    IMessageBoxService& boxes = GetMessageBoxService();
    if (!app->IsProjectActive()) {
        boxes.Show(this, kNoActiveProject, "No Active Project", MB_OK | MB_ICONERROR);
        return;
    }
    if (CView* autoComm = app->FindOpenView("AutoComm")) {
        if (AfxMessageBox(
                "Cannot use the Scope during Autocommutation.\n\nWould you like to close the AutoComm window?",
                MB_OKCANCEL) != IDOK)
            return;
        // The question may have let the view go.
        if (CView* still = app->FindOpenView("AutoComm")) {
            (void)autoComm;
            // SendMessage returns only after the frame has handled the close, so the scope is not
            // requested while that message is still waiting.
            if (CFrameWnd* frame = still->GetParentFrame())
                frame->SendMessage(WM_CLOSE);
        }
    }
    OpenViewByTemplate(131);
}

void CMainFrame::OnOpenAutoComm()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    if (app->FindOpenView("Scope")) {
        if (AfxMessageBox("Cannot AutoCommutate while the scope is open.\n\nWould you like to close the scope?",
                          MB_OKCANCEL) == IDOK) {
            if (CView* scope = app->FindOpenView("Scope")) {
                if (CFrameWnd* frame = scope->GetParentFrame())
                    frame->SendMessage(WM_CLOSE);
            }
        }
    }
    // The checks on running routines offer no choice, only a notice: the view is not opened until
    // the routine has ended and the user asks again.
    if (app->IsHomingActive()) {
        AfxMessageBox("Cannot AutoCommutate while Homing.\n\nPlease allow the routine to finish first.", MB_OK);
        return;
    }
    if (app->IsPhaseDetectActive(true)) {
        AfxMessageBox("Cannot AutoCommutate during Phase Detect.\n\nPlease allow the routine to finish first.", MB_OK);
        return;
    }
    OpenViewByTemplate(337);
}
