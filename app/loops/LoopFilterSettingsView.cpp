/*
 * Edits the velocity feedback's filter bandwidth and its smoothing value, each through a text box
 * and a slider. InitView loads the transfer and keeps a snapshot of the drive's values; Refresh
 * then prepares the controls and starts polling if the view is not editable. A changed value goes
 * into the edited model, is written at once, displayed again and marked as changed. The display
 * functions also record the slider positions, which OnHScroll needs to tell a real move from a
 * repeated notification. Apply keeps what was written, while revert, or closing with changes,
 * writes the snapshot back.
 */
#include "app/loops/LoopFilterSettingsView.h"

#include <cmath>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/texts/ConfigurationTexts.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Feedback.h"
#include "app/model/LoopGainSet.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberText.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CLoopFilterSettingsView)

namespace {
namespace loop_filter_settings_view {

constexpr UINT kHelpArticle = 701;
constexpr UINT kHelpGroup = 780;
constexpr int kProjectOnly = 1;
constexpr int kConfigurationClass = 13;
constexpr int kFeedbackClass = 18;
// The shared source slot of the velocity loop's feedback.
constexpr int kVelocityFeedbackSlot = 4;

std::string Trimmed(const std::string& text)
{
    return std::string(TrimBlanks(std::string_view(text)));
}

}  // namespace loop_filter_settings_view
}  // namespace

BEGIN_MESSAGE_MAP(CLoopFilterSettingsView, CQVXSetupView)
ON_EN_SETFOCUS(IDC_LF_FREQUENCY, &CLoopFilterSettingsView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_LF_SMOOTHING, &CLoopFilterSettingsView::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LF_FREQUENCY, &CLoopFilterSettingsView::OnKillFocusFrequency)
ON_EN_KILLFOCUS(IDC_LF_SMOOTHING, &CLoopFilterSettingsView::OnKillFocusSmoothing)
ON_WM_HSCROLL()
ON_WM_TIMER()
END_MESSAGE_MAP()

CLoopFilterSettingsView::CLoopFilterSettingsView()
    : CQVXSetupView((EnsureLoopResources(), IDD_LOOP_FILTER_VIEW), loop_filter_settings_view::kProjectOnly)
{
    static const int edits[] = {IDC_LF_FREQUENCY, IDC_LF_SMOOTHING};
    AddNumericEdits(edits, 2);
    static const int enables[] = {IDC_LF_FREQUENCY_SLIDER, IDC_LF_SMOOTHING_SLIDER};
    AddEnableControls(enables, 2);
    AddHelpTopic(2);
}

CLoopFilterSettingsView::~CLoopFilterSettingsView() = default;

void CLoopFilterSettingsView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LF_FREQUENCY_SLIDER, m_frequencySlider);
    DDX_Control(pDX, IDC_LF_SMOOTHING_SLIDER, m_smoothingSlider);
}

// The result is null when the model or gain set 0 is missing, so callers test it before use.
qvx_drive::VelocityLoopSettings* CLoopFilterSettingsView::Edited()
{
    qvx_drive::DriveModel* model = loop_panes::Edited();
    qvx_drive::LoopGainSet* set = model != nullptr ? model->GetControl().GetGainSet(0) : nullptr;
    return set != nullptr ? &set->GetVelocityLoop() : nullptr;
}

void CLoopFilterSettingsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText(VelocityFeedbackFiltersCaption);
    }
    if (CDocument* document = GetDocument()) {
        document->SetTitle(VelocityFeedbackFiltersCaption);
    }
    CreateInfoPane(this, IDC_LOOP_INFO_PANE);
    CQVXSetupView::OnInitialUpdate();
}

void CLoopFilterSettingsView::InitView()
{
    m_timer = 0;
    m_changed = false;
    try {
        if (qvx_drive::TransferManager* manager = loop_panes::Manager()) {
            manager->EnsureTransfer(kTransferClass);
        }
        // The snapshot is taken from the drive's values rather than the edited model, because
        // revert has to restore what the drive held. If there is no gain set and no earlier
        // snapshot, m_snapshot stays null and OnRevert writes nothing.
        qvx_drive::DriveModel* model = loop_panes::DriveValues();
        const qvx_drive::LoopGainSet* set = model != nullptr ? model->GetControl().GetGainSet(0) : nullptr;
        if (set != nullptr) {
            m_snapshot = std::make_unique<qvx_drive::VelocityLoopSettings>();
            m_snapshot->CopyFrom(set->GetVelocityLoop());
            m_savedSmoothing = m_snapshot->GetTorqueConstantOverInertia();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    SetHelpContext(loop_filter_settings_view::kHelpArticle, loop_filter_settings_view::kHelpGroup);
}

void CLoopFilterSettingsView::Refresh()
{
    try {
        // Refresh can run repeatedly, so the old timer goes first; otherwise polling would
        // continue after the view became editable.
        StopTimer();
        UpdateControls();
        // Polling is limited to the read-only state because each poll refills the text boxes and
        // would overwrite what a user is typing.
        if (!IsEditable()) {
            m_timer = SetTimer(kTimerId, kTimerPeriod);
        }
        IEditingServices* services = GetEditingServices();
        // This must follow UpdateControls, which enables the same controls. Without exclusive
        // access only smoothing is locked; the frequency controls keep their state.
        if (services != nullptr && !services->HasExclusiveAccess()) {
            for (int id : {IDC_LF_SMOOTHING, IDC_LF_SMOOTHING_SLIDER}) {
                if (CWnd* control = GetDlgItem(id)) {
                    control->EnableWindow(FALSE);
                }
            }
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    CQVXSetupView::Refresh();
    UpdateData(FALSE);
}

void CLoopFilterSettingsView::UpdateControls()
{
    const bool supported = loop_panes::HasLoopFeature(0);
    // All four controls get the general state first; the smoothing test further down only ever
    // disables, so the two steps cannot be swapped.
    for (int id : {IDC_LF_FREQUENCY, IDC_LF_SMOOTHING, IDC_LF_FREQUENCY_SLIDER, IDC_LF_SMOOTHING_SLIDER}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(supported ? TRUE : FALSE);
        }
    }

    qvx_drive::TransferManager* manager = loop_panes::Manager();
    // The source slot and the motor feedback examined below belong to these two classes, so both
    // are ensured before the test.
    if (manager != nullptr) {
        manager->EnsureTransfer(loop_filter_settings_view::kConfigurationClass);
        manager->EnsureTransfer(loop_filter_settings_view::kFeedbackClass);
    }
    // Smoothing needs a motor feedback the drive can smooth.
    bool smoothing = false;
    if (qvx_drive::DriveModel* edited = loop_panes::Edited()) {
        const qvx_drive::DriveConfigurationSettings& configuration = edited->GetControl().GetDriveConfiguration();
        const qvx_drive::Feedback* feedback = edited->GetPowerStage().GetMotorFeedback();
        const int type = feedback != nullptr ? feedback->GetType() : -1;
        // Smoothing is offered if the velocity feedback slot equals source (3, 0), or equals
        // source (6, 0) while the motor feedback type is 0 or 1. A missing feedback gives type -1,
        // which fails the second case but does not affect the first.
        smoothing = configuration.SourceEquals(loop_filter_settings_view::kVelocityFeedbackSlot,
                                               qvx_drive::ControlSource(3, 0)) ||
                    (configuration.SourceEquals(loop_filter_settings_view::kVelocityFeedbackSlot,
                                                qvx_drive::ControlSource(6, 0)) &&
                     (type == 0 || type == 1));
    }
    if (!smoothing) {
        for (int id : {IDC_LF_SMOOTHING, IDC_LF_SMOOTHING_SLIDER}) {
            if (CWnd* control = GetDlgItem(id)) {
                control->EnableWindow(FALSE);
            }
        }
    }
    for (int id : {IDC_LF_SMOOTHING_LABEL, IDC_LF_SMOOTHING, IDC_LF_SMOOTHING_SLIDER}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(smoothing ? SW_SHOW : SW_HIDE);
        }
    }

    loop_panes::ConfigureSlider(m_frequencySlider, kAllPassPosition);
    loop_panes::ConfigureSlider(m_smoothingSlider, kSmoothingCount);
    // If there is no manager these stay zero, and BuildSmoothingTable then returns a table of
    // zeros.
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (manager != nullptr) {
        manager->GetRange(kTransferClass, kSmoothingCode, &resolution, &minimum, &maximum);
    }
    m_smoothingTable = BuildSmoothingTable(resolution, maximum, kSmoothingCount);
    ShowFilterFrequency();
    ShowSmoothing();
}

// Fills positions 1 to count with logarithmically spaced values from step to maximum, each rounded
// to a multiple of step; position 0 stays 0. With step 1, maximum 10 and count 4 the raw values
// are 1, 2.15, 4.64 and 10, so the table is 0, 1, 2, 5, 10.
std::vector<double> CLoopFilterSettingsView::BuildSmoothingTable(double step, double maximum, int count)
{
    std::vector<double> values(count >= 0 && count <= 100000 ? static_cast<std::size_t>(count) + 1 : 1, 0.0);
    // The negated comparisons also catch NaN. A count below 2 would divide by zero in the spacing,
    // and a maximum not above step leaves no range to spread over.
    if (!(step > 0.0) || !std::isfinite(maximum) || !(maximum > step) || count < 2 || count > 100000) {
        return values;
    }
    const double low = std::log10(step);
    const double span = std::log10(maximum) - low;
    for (int p = 1; p <= count; ++p) {
        const double g = std::pow(10.0, low + (p - 1) * span / (count - 1));
        // Adding one half before truncating rounds to the nearest multiple. Close positions can
        // therefore share a value when the step is coarse.
        const double k = std::trunc(g / step + 0.5);
        values[static_cast<std::size_t>(p)] = step * k;
    }
    return values;
}

// Finds the highest position whose value does not exceed x. In the table 0, 1, 2, 5, 10 the value
// 4 gives position 2, and 10 or more gives position 4. An empty table, a negative x or NaN gives
// 0.
int CLoopFilterSettingsView::SmoothingPositionOf(const std::vector<double>& table, double x)
{
    if (table.empty() || !(x >= 0.0)) {
        return 0;
    }
    const int last = static_cast<int>(table.size()) - 1;
    if (x >= table.back()) {
        return last;
    }
    int position = 0;
    for (int p = 0; p <= last; ++p) {
        // The scan does not stop at the first match, so among equal entries the last one wins.
        if (table[static_cast<std::size_t>(p)] <= x) {
            position = p;
        }
    }
    return position;
}

void CLoopFilterSettingsView::ShowFilterFrequency()
{
    const qvx_drive::VelocityLoopSettings* settings = Edited();
    // A disabled filter, or missing settings, is displayed as the all-pass position whatever
    // bandwidth is stored.
    const double f = settings != nullptr && settings->GetFeedbackFilterEnabled()
                         ? settings->GetFeedbackFilterBandwidth()
                         : static_cast<double>(kAllPassPosition);
    // The text keeps four significant digits and the slider whole numbers: 123.46 becomes 123.5 in
    // the box and 124 for the slider.
    const double shown = RoundToSignificant(f, 4);
    const double rounded = std::trunc(shown + 0.5);
    // The range is tested before the cast, because converting a non-finite or too large double to
    // int is undefined.
    const int position = std::isfinite(rounded) && rounded > 0.0
                             ? (rounded > kAllPassPosition ? kAllPassPosition : static_cast<int>(rounded))
                             : 0;
    if (rounded > kFrequencyLimit) {
        SetDlgItemText(IDC_LF_FREQUENCY, "All Pass");
    } else {
        SetDlgItemText(IDC_LF_FREQUENCY, loop_filter_settings_view::Trimmed(FormatGeneral(shown, 4)));
    }
    m_frequencyPosition = position;
    if (m_frequencySlider.GetSafeHwnd() != nullptr) {
        m_frequencySlider.SetPos(position);
        // The control may limit the position it was given, so the recorded one is read back;
        // OnHScroll compares against what the slider really holds.
        m_frequencyPosition = m_frequencySlider.GetPos();
    }
}

void CLoopFilterSettingsView::ShowSmoothing()
{
    qvx_drive::TransferManager* manager = loop_panes::Manager();
    // The text is taken from the transfer value, whereas the slider position below comes from the
    // edited model.
    const double value =
        manager != nullptr ? RoundToSignificant(manager->GetValue(kTransferClass, kSmoothingCode, 1.0), 5) : 0.0;
    SetDlgItemText(IDC_LF_SMOOTHING, loop_filter_settings_view::Trimmed(FormatGeneral(value, 4)));
    const qvx_drive::VelocityLoopSettings* settings = Edited();
    if (settings != nullptr) {
        // The position is that of the nearest table value not above the setting. With the table 0,
        // 1, 2, 5, 10 a typed 4 rests at position 2; recording this keeps a notification without
        // movement from replacing 4 by 2.
        m_smoothingPosition = SmoothingPositionOf(m_smoothingTable, settings->GetTorqueConstantOverInertia());
    }
    if (m_smoothingSlider.GetSafeHwnd() != nullptr && settings != nullptr) {
        m_smoothingSlider.SetPos(m_smoothingPosition);
    }
}

void CLoopFilterSettingsView::Write()
{
    if (qvx_drive::TransferManager* manager = loop_panes::Manager()) {
        manager->WriteTransfer(kTransferClass, true, false);
    }
}

void CLoopFilterSettingsView::MarkChanged()
{
    // From here on, reverting or closing writes the snapshot back until Apply or a completed
    // revert clears the flag.
    m_changed = true;
    SetApplyState(true, 0);
}

void CLoopFilterSettingsView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Without a scroll bar the ID is 0, so neither slider branch runs and only the base class
    // handles the message.
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    try {
        qvx_drive::VelocityLoopSettings* settings = Edited();
        // The End key, or a slider still where the value puts it, applies
        // nothing; the view counts as changed all the same.
        if (id == IDC_LF_FREQUENCY_SLIDER) {
            if (nSBCode != loop_panes::kEndKeyCode && settings != nullptr &&
                m_frequencySlider.GetPos() != m_frequencyPosition) {
                settings->SetFeedbackFilterBandwidth(static_cast<double>(m_frequencySlider.GetPos()));
                // Moving the slider also switches the filter on, so a filter that was disabled
                // takes effect at the chosen bandwidth.
                settings->SetFeedbackFilterEnabled(true);
                Write();
            }
            // Runs even if nothing was written, which puts the slider back to the position of the
            // stored value after the End key.
            ShowFilterFrequency();
            MarkChanged();
        } else if (id == IDC_LF_SMOOTHING_SLIDER) {
            const int position = m_smoothingSlider.GetPos();
            // The position is checked against the table because the table can be shorter than the
            // slider's range or not yet built.
            if (nSBCode != loop_panes::kEndKeyCode && settings != nullptr && position != m_smoothingPosition &&
                position >= 0 && static_cast<std::size_t>(position) < m_smoothingTable.size()) {
                settings->SetTorqueConstantOverInertia(m_smoothingTable[static_cast<std::size_t>(position)]);
                Write();
            }
            ShowSmoothing();
            MarkChanged();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    CQVXSetupView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CLoopFilterSettingsView::OnEditSetFocus()
{
    CQVXSetupView::OnEditSetFocus();
    CWnd* focus = CWnd::GetFocus();
    const int id = focus != nullptr && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
    // This text is the baseline for IsEditedNumber when the focus leaves. Focus on another control
    // clears it.
    m_remembered = id == IDC_LF_FREQUENCY || id == IDC_LF_SMOOTHING
                       ? loop_filter_settings_view::Trimmed(focus->GetWindowText())
                       : std::string();
}

// Compares text rather than numbers, because the box shows a rounded value. A stored 123.46 is
// shown as 123.5; merely tabbing through the box leaves the text equal, so the stored value is not
// replaced by the rounded one. Text that does not parse is refused as well.
bool CLoopFilterSettingsView::IsEditedNumber(int editId, double& value)
{
    const std::string text = loop_filter_settings_view::Trimmed(GetDlgItemText(editId));
    return text != m_remembered && ParseDouble(text, value);
}

void CLoopFilterSettingsView::OnKillFocusFrequency()
{
    try {
        double value = 0.0;
        qvx_drive::VelocityLoopSettings* settings = Edited();
        if (IsEditedNumber(IDC_LF_FREQUENCY, value) && settings != nullptr) {
            // An entry out of range is clamped rather than rejected; -5, for example, is written
            // as 0.
            if (value > kFrequencyLimit) {
                value = kFrequencyLimit;
            }
            if (value < 0.0) {
                value = 0.0;
            }
            settings->SetFeedbackFilterBandwidth(value);
            Write();
            MarkChanged();
        }
        // Also runs after unchanged or unreadable input, replacing the typed text with the stored
        // value.
        ShowFilterFrequency();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CLoopFilterSettingsView::OnKillFocusSmoothing()
{
    try {
        double value = 0.0;
        qvx_drive::VelocityLoopSettings* settings = Edited();
        if (IsEditedNumber(IDC_LF_SMOOTHING, value) && settings != nullptr) {
            double resolution = 0.0;
            double minimum = 0.0;
            double maximum = 0.0;
            if (qvx_drive::TransferManager* manager = loop_panes::Manager()) {
                manager->GetRange(kTransferClass, kSmoothingCode, &resolution, &minimum, &maximum);
            }
            // Unlike the frequency, an unsuitable value is dropped, and ShowSmoothing restores the
            // old one. Without a manager maximum stays 0, so no value passes.
            if (value > 0.0 && value <= maximum) {
                settings->SetTorqueConstantOverInertia(value);
                Write();
                MarkChanged();
            }
        }
        ShowSmoothing();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

// Makes Enter commit the current field without leaving it. The kill-focus message runs the field's
// handler, and the set-focus message that follows stores the refreshed text as the new baseline.
// Both are sent directly, so the real focus stays on the edit control, which OnEditSetFocus relies
// on to identify it.
BOOL CLoopFilterSettingsView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = CWnd::GetFocus();
        const int id = focus != nullptr && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
        if (id == IDC_LF_FREQUENCY || id == IDC_LF_SMOOTHING) {
            focus->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
            focus->SendMessage(EM_SCROLLCARET, 0, 0);
            focus->SendMessage(WM_KILLFOCUS, 0, 0);
            focus->SendMessage(EM_SETSEL, 0, -1);
            focus->SendMessage(EM_SCROLLCARET, 0, 0);
            focus->SendMessage(WM_SETFOCUS, 0, 0);
        }
        // Enter is consumed for whichever control has the focus, so it does not reach the base
        // class.
        return TRUE;
    }
    return CQVXSetupView::PreTranslateMessage(pMsg);
}

void CLoopFilterSettingsView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CQVXSetupView::OnTimer(nIDEvent);
        return;
    }
    qvx_drive::TransferManager* manager = loop_panes::Manager();
    if (manager == nullptr) {
        return;
    }
    try {
        manager->ReadTransfer(kTransferClass, 0);
        manager->RevertTransfer(kTransferClass);
        ShowFilterFrequency();
        ShowSmoothing();
        manager->ReadFromDrive(kTransferClass, false);
        // A success re-arms the error report. During a run of failures only the first is shown,
        // while the timer keeps trying.
        m_pollFailed = false;
    } catch (const _com_error& error) {
        if (!m_pollFailed) {
            m_pollFailed = true;
            ReportLoopComError(error);
        }
    }
}

void CLoopFilterSettingsView::OnApply()
{
    if (!IsModified()) {
        return;
    }
    // The values are already in the drive, so only the flag is cleared. This must happen before
    // CloseFrame, because OnCloseView reverts while the flag is set.
    m_changed = false;
    if (IEditingServices* services = GetEditingServices()) {
        services->SetProjectModified();
    }
    SetApplyState(false, 0);
    CloseFrame();
}

void CLoopFilterSettingsView::OnRevert()
{
    if (!IsEditable() || !m_changed) {
        return;
    }
    try {
        qvx_drive::VelocityLoopSettings* settings = Edited();
        if (settings != nullptr && m_snapshot != nullptr) {
            settings->SetFeedbackFilterBandwidth(m_snapshot->GetFeedbackFilterBandwidth());
            settings->SetTorqueConstantOverInertia(m_savedSmoothing);
            Write();
        }
        // Reached only if the write did not throw; after an error the flag stays set, so a later
        // revert or close tries again.
        m_changed = false;
        if (IEditingServices* services = GetEditingServices()) {
            services->UpdateAllDocuments(this);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CLoopFilterSettingsView::OnCloseView()
{
    // Stopping first keeps a poll from touching the controls while the view closes.
    StopTimer();
    if (m_changed) {
        OnRevert();
    }
}

void CLoopFilterSettingsView::StopTimer()
{
    // Zero means no timer, which also covers a failed SetTimer, so repeated calls are harmless.
    if (m_timer != 0) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}
