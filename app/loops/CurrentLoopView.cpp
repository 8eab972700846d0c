/*
 * Edits the torque loop's two gain fields through a single CurrentLoopGroup. Refresh selects the
 * last method and has the group create its editor, and the first load also fills m_saved. Typed
 * values, slider moves and the Calculate button then reach the drive through an editor, and
 * MarkDriveChanged records that there is something to keep or undo. KeepDriveValues drops that
 * mark, while OnRevert and a close without Apply restore m_saved. When the view cannot edit, a
 * timer reloads and shows the drive's values.
 */
#include "app/loops/CurrentLoopView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/loops/CurrentLoopEditorFactory.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberText.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CCurrentLoopView)

namespace {

constexpr UINT kHelpArticle = 770;
constexpr UINT kHelpGroup = 780;
// The slider notification of the End key: it applies nothing.
constexpr UINT kEndKeyCode = TB_BOTTOM;
constexpr char kGainCalculationFailed[] = "The gain calculation failed.\nPlease check the motor setup.";

// The method chosen last in any current loop view of this run.
int g_lastMethod = CurrentLoopEditor::kMethodKpKi;

// The order follows CurrentLoopGroup::Ids, whose members are all ints, so the compiler does not
// notice an exchanged pair.
const CurrentLoopGroup::Ids kTorqueIds{IDC_CL_TORQUE_METHOD, IDC_CL_TORQUE_GAIN, IDC_CL_TORQUE_GAIN_SLIDER,
                                       IDC_CL_LAG_LABEL,     IDC_CL_TORQUE_LAG,  IDC_CL_TORQUE_LAG_SLIDER};

}  // namespace

// Leaving an edit applies it. Gaining the focus only records its text for the later comparison.
BEGIN_MESSAGE_MAP(CCurrentLoopView, CQVXSetupView)
ON_CBN_SELCHANGE(IDC_CL_TORQUE_METHOD, &CCurrentLoopView::OnMethodChange)
ON_EN_SETFOCUS(IDC_CL_TORQUE_GAIN, &CCurrentLoopView::OnGainSetFocus)
ON_EN_SETFOCUS(IDC_CL_TORQUE_LAG, &CCurrentLoopView::OnGainSetFocus)
ON_EN_KILLFOCUS(IDC_CL_TORQUE_GAIN, &CCurrentLoopView::OnGainKillFocus)
ON_EN_KILLFOCUS(IDC_CL_TORQUE_LAG, &CCurrentLoopView::OnLagKillFocus)
ON_BN_CLICKED(IDC_CL_TORQUE_CALCULATE, &CCurrentLoopView::OnCalculate)
ON_WM_HSCROLL()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCurrentLoopView::CCurrentLoopView()
    : CQVXSetupView((EnsureLoopResources(), IDD_CURRENT_LOOP_VIEW), 0),
      m_group(CurrentLoopEditor::kTorqueLoop, kTorqueIds)
{
    static const int edits[] = {IDC_CL_TORQUE_GAIN, IDC_CL_TORQUE_LAG};
    // The counts here and below must be changed together with their arrays.
    AddNumericEdits(edits, 2);
    static const int enables[] = {IDC_CL_TORQUE_METHOD, IDC_CL_TORQUE_GAIN_SLIDER, IDC_CL_TORQUE_LAG_SLIDER,
                                  IDC_CL_TORQUE_CALCULATE};
    AddEnableControls(enables, 4);
    AddHelpTopic(2);
}

CCurrentLoopView::~CCurrentLoopView() = default;

void CCurrentLoopView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    m_group.Exchange(pDX);
}

void CCurrentLoopView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText("Current Loop Gains");
    }
    CreateInfoPane(this, IDC_CL_INFO_PANE);
    CQVXSetupView::OnInitialUpdate();
}

// Puts the view in the unchanged state. The snapshot m_saved is not touched; the group fills it on
// the first load.
void CCurrentLoopView::InitView()
{
    m_sliderCount = kSliderCount;
    m_timer = 0;
    m_driveChanged = false;
    SetApplyState(false, 0);
    SetHelpContext(kHelpArticle, kHelpGroup);
}

void CCurrentLoopView::Refresh()
{
    try {
        // After this m_timer is 0, so a refresh never leaves two timers running, and an editable
        // view has none.
        StopTimer();
        if (!IsEditable() && m_timer == 0) {
            m_timer = SetTimer(kTimerId, kTimerPeriod);
        }
        // Selects the item that ChangeMethod reads back, so the order matters.
        m_group.FillMethods(g_lastMethod);
        ChangeMethod();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    // Reached after a reported server error as well.
    CQVXSetupView::Refresh();
}

void CCurrentLoopView::ChangeMethod()
{
    const int method = m_group.SelectedMethod();
    // A box without a selection reports -1, which must not replace the last valid choice.
    if (method >= 0) {
        g_lastMethod = method;
    }
    m_group.ChangeMethod(*this, m_saved, m_sliderCount);
    // The group has rewritten the edits, so the text to compare with must be taken again; the old
    // one would make the new text look typed.
    RememberFocusedText();
}

void CCurrentLoopView::OnMethodChange()
{
    try {
        ChangeMethod();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

// Keeps the trimmed text of the focused gain edit, or nothing when the focus is elsewhere.
// ApplyTypedValue uses it to tell typing from text the view wrote itself, so it has to run after
// each redraw of the edits.
void CCurrentLoopView::RememberFocusedText()
{
    Tracker().OnEditSetFocus();
    CWnd* focus = CWnd::GetFocus();
    // An id of 0 stands for no focus or a focus outside this view, and it matches neither edit.
    const int id = focus != nullptr && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
    if (m_group.FieldOfEdit(id) >= 0) {
        m_remembered = std::string(TrimBlanks(std::string_view(focus->GetWindowText())));
    } else {
        m_remembered.clear();
    }
}

void CCurrentLoopView::OnGainSetFocus()
{
    RememberFocusedText();
}

void CCurrentLoopView::MarkDriveChanged()
{
    m_driveChanged = true;
    SetApplyState(true, 0);
}

// Applies one edit and ends by showing the editor's value again, whether the input was accepted,
// refused or ignored. An edit showing 12.346 that is left untouched is not sent, so the more exact
// value behind those five digits is not replaced by the rounded one.
void CCurrentLoopView::ApplyTypedValue(int field)
{
    const int editId = m_group.EditOf(field);
    try {
        const std::string text(TrimBlanks(std::string_view(GetDlgItemText(editId))));
        double value = 0.0;
        // Text that is not a finite decimal number, or that was not
        // changed, is ignored.
        if (text != m_remembered && ParseDouble(text, value) && m_group.Editor() != nullptr) {
            if (m_group.Editor()->SetValue(field, value)) {
                MarkDriveChanged();
                // Redraws the partner field, 1 for 0 and 0 for 1, from the editor after the
                // change.
                m_group.ShowField(*this, 1 - field);
            } else if (m_group.Editor()->LacksSwitchingFrequency()) {
                AfxMessageBox(kGainCalculationFailed, MB_OK | MB_ICONERROR);
            } else {
                ShowInputError(editId, field == 0 ? "Gain parameter is out of range" : "Lag parameter is out of range");
            }
        }
        m_group.ShowField(*this, field);
        RememberFocusedText();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopView::OnGainKillFocus()
{
    ApplyTypedValue(0);
}

void CCurrentLoopView::OnLagKillFocus()
{
    ApplyTypedValue(1);
}

void CCurrentLoopView::OnCalculate()
{
    try {
        // Gains that come out as the loop held them change nothing: the
        // view is marked changed only by a gain that moved.
        bool changed = false;
        if (!RunGainCalculation(CurrentLoopEditor::kTorqueLoop, &changed)) {
            AfxMessageBox(kGainCalculationFailed, MB_OK | MB_ICONERROR);
        }
        if (changed) {
            MarkDriveChanged();
        }
        // Needed after a failure too, since one of the gains may have been written.
        m_group.ShowFields(*this);
        RememberFocusedText();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // A scroll message without a control, or from a control outside the group, gives -1 and goes
    // only to the base class.
    const int field = pScrollBar != nullptr ? m_group.FieldOfSlider(pScrollBar->GetDlgCtrlID()) : -1;
    if (field >= 0) {
        try {
            // The End key is tested first, so ApplySlider is not called for it and nothing is
            // sent.
            if (nSBCode != kEndKeyCode && m_group.ApplySlider(field)) {
                MarkDriveChanged();
            }
            // The slider shows the value that holds, also after the End key.
            m_group.ShowFields(*this);
            RememberFocusedText();
        } catch (const _com_error& error) {
            ReportLoopComError(error);
        }
    }
    CQVXSetupView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CCurrentLoopView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CQVXSetupView::OnTimer(nIDEvent);
        return;
    }
    CurrentLoopEditor* editor = m_group.Editor();
    // Only a view that cannot edit polls, and only once it has an editor. A leftover tick in an
    // editable view changes nothing.
    if (IsEditable() || editor == nullptr) {
        return;
    }
    PollCurrentLoopGroups(*this, {&m_group}, m_pollFailed, [this] { RememberFocusedText(); });
}

void CCurrentLoopView::OnApply()
{
    // Clears m_driveChanged through the reference before the frame closes, which keeps OnCloseView
    // from undoing the applied values.
    KeepDriveValues(*this, m_driveChanged);
}

void CCurrentLoopView::OnRevert()
{
    if (!IsEditable() || !m_driveChanged) {
        return;
    }
    try {
        if (m_saved != nullptr && m_group.Editor() != nullptr) {
            m_group.Editor()->RestoreSettings(m_saved.get());
        }
        // Follows the restore, so a server error there leaves the flag and the Apply state set for
        // another attempt.
        m_driveChanged = false;
        SetApplyState(false, 0);
        IEditingServices* services = GetEditingServices();
        // The other views are refreshed only at access level 0; at other levels the revert ends
        // with this view's own state.
        if (services != nullptr && services->GetAccessLevel() == 0) {
            services->UpdateAllDocuments(this);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopView::OnCloseView()
{
    // The controls still exist at this point, so the selection can be read for the next view of
    // this run.
    const int method = m_group.SelectedMethod();
    if (method >= 0) {
        g_lastMethod = method;
    }
    StopTimer();
    // Still set only when changes were made and not applied. OnRevert then writes the snapshot
    // back, provided the view is editable.
    if (m_driveChanged) {
        OnRevert();
    }
}

void CCurrentLoopView::StopTimer()
{
    // Does nothing without a running timer, so Refresh and OnCloseView can call it
    // unconditionally.
    if (m_timer != 0) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}
