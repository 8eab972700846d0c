/*
 * Connects four velocity gains, each with an edit and a slider, to a VelocityLoopEditor. User
 * input reaches the editor when an edit loses focus or a slider moves, and ShowGain then reads the
 * value back into both controls. The tables must be configured before ShowGain, which uses them to
 * place the slider. While the pane is disabled, the timer reloads the editor, so the controls
 * follow the drive.
 */
#include "app/loops/VelocityLoop.h"

#include "app/framework/editing/PrivateMessages.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/loops/VelocityLoopEditor.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

// The three arrays share one index, which the focus handlers also use: index 3 is kAff, IDC_VL_AFF
// and IDC_VL_AFF_SLIDER. An entry must be added or moved in all of them together.
constexpr int kFields[VelocityLoop::kGainCount] = {VelocityLoopEditor::kKp, VelocityLoopEditor::kKi,
                                                   VelocityLoopEditor::kKd, VelocityLoopEditor::kAff};
constexpr int kEdits[VelocityLoop::kGainCount] = {IDC_VL_KP, IDC_VL_KI, IDC_VL_KD, IDC_VL_AFF};
constexpr int kSliders[VelocityLoop::kGainCount] = {IDC_VL_KP_SLIDER, IDC_VL_KI_SLIDER, IDC_VL_KD_SLIDER,
                                                    IDC_VL_AFF_SLIDER};
constexpr int kSignificantDigits = 5;

}  // namespace

BEGIN_MESSAGE_MAP(VelocityLoop, CQVXEditPane)
ON_EN_SETFOCUS(IDC_VL_KP, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_VL_KI, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_VL_KD, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_VL_AFF, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_VL_KP, &VelocityLoop::OnKillFocusKp)
ON_EN_KILLFOCUS(IDC_VL_KI, &VelocityLoop::OnKillFocusKi)
ON_EN_KILLFOCUS(IDC_VL_KD, &VelocityLoop::OnKillFocusKd)
ON_EN_KILLFOCUS(IDC_VL_AFF, &VelocityLoop::OnKillFocusAff)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

VelocityLoop::VelocityLoop(CWnd* parent) : CQVXEditPane((EnsureLoopResources(), kTemplateId), parent)
{
    // The arrays that map the gains also register the controls, so a new gain needs no second list
    // here.
    AddNumericEdits(kEdits, kGainCount);
    AddEnableControls(kSliders, kGainCount);
}

VelocityLoop::~VelocityLoop() = default;

// The cast gives null for a missing editor as well as for one of another type.
VelocityLoopEditor* VelocityLoop::Editor() const
{
    return dynamic_cast<VelocityLoopEditor*>(GetEditor());
}

void VelocityLoop::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditPane::DoDataExchange(pDX);
    for (int i = 0; i < kGainCount; ++i) {
        DDX_Control(pDX, kSliders[i], m_sliders[i]);
    }
}

BOOL VelocityLoop::OnInitDialog()
{
    CQVXEditPane::OnInitDialog();
    m_count = 500;
    try {
        if (VelocityLoopEditor* editor = Editor()) {
            editor->Snapshot();
        }
        // Tells the parent that the pane starts without changes, before any value is shown.
        NotifyChanged(false);
        RefreshPane();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    return TRUE;
}

bool VelocityLoop::IsControlEnabled(int)
{
    // The control id does not matter: one loop feature decides for the whole pane.
    return loop_panes::HasLoopFeature(0);
}

void VelocityLoop::RefreshPane()
{
    ConfigureAndShow();
    UpdateData(FALSE);
}

void VelocityLoop::ConfigureAndShow()
{
    VelocityLoopEditor* editor = Editor();
    // Finishes for all gains before the second loop shows them. Slider and table get the same
    // m_count, so a position means the same step to both.
    for (int i = 0; i < kGainCount; ++i) {
        loop_panes::ConfigureSlider(m_sliders[i], m_count);
        if (editor != nullptr) {
            editor->ConfigureSlider(kFields[i], m_tables[i], m_count);
        }
    }
    for (int i = 0; i < kGainCount; ++i) {
        ShowGain(i);
    }
}

void VelocityLoop::ShowGain(int index)
{
    ShowFieldDouble(kFields[index], kSignificantDigits, "%4.4g", kEdits[index]);
    double value = 0.0;
    if (Editor() != nullptr && Editor()->GetDouble(kFields[index], value)) {
        // Remembered even when the slider has no window yet, because OnHScroll compares against it
        // later. The window test is needed since a slider is attached only by DoDataExchange.
        m_shownPosition[index] = m_tables[index].PositionOf(value);
        if (m_sliders[index].GetSafeHwnd() != nullptr) {
            m_sliders[index].SetPos(m_shownPosition[index]);
        }
    }
}

void VelocityLoop::OnKillFocusGain(int index)
{
    try {
        // The edit is applied before ShowGain reads the editor; the other way round, the typed
        // text could be replaced before it was used.
        ApplyDoubleEdit(kFields[index], kEdits[index]);
        ShowGain(index);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void VelocityLoop::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The window's own scroll bar arrives as null and gets id 0, which leads to the base class
    // below.
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    int index = -1;
    for (int i = 0; i < kGainCount; ++i) {
        if (kSliders[i] == id) {
            index = i;
        }
    }
    if (index < 0) {
        CQVXEditPane::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    try {
        bool applied = false;
        const int position = m_sliders[index].GetPos();
        // The End key, or a slider that still stands where the value puts
        // it, applies nothing.
        if (nSBCode != loop_panes::kEndKeyCode && position != m_shownPosition[index] && GetEditor() != nullptr) {
            GetEditor()->ChangeDouble(kFields[index], m_tables[index].ValueAt(position));
            applied = true;
        }
        // Runs even when nothing was applied, which puts the slider back where the editor's value
        // belongs, for instance after the editor limited it.
        ShowGain(index);
        // Only an applied move marks the data as changed; a message that changed nothing must not.
        if (applied) {
            NotifyChanged(true);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void VelocityLoop::OnTimerTick()
{
    // While the user can edit, the timer leaves the values alone, so that a reload does not
    // replace an entry in progress.
    if (IsPaneEnabled() || Editor() == nullptr) {
        return;
    }
    Editor()->Reload();
    for (int i = 0; i < kGainCount; ++i) {
        ShowGain(i);
    }
}

void VelocityLoop::RevertEdits()
{
    // Only an enabled pane can hold the user's changes, so otherwise neither the editor nor the
    // parent is touched.
    if (!IsPaneEnabled() || Editor() == nullptr) {
        return;
    }
    Editor()->Revert();
    NotifyChanged(false);
}

void VelocityLoop::NotifyChanged(bool changed)
{
    // The parent gets 1 for changed and 0 for unchanged, and handles it before this call returns.
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_DATA_CHANGED, changed ? 1 : 0, 0);
    }
}
