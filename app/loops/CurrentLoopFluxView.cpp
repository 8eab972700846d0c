/*
 * Connects two CurrentLoopGroup objects and the field-weakening edit and slider to the loops'
 * editors. Refresh creates the editors and fills the snapshot m_saved. From then on a left edit, a
 * slider move or a Calculate button goes to an editor, sets m_driveChanged when it counts as a
 * change, and redraws the controls from what the editor reports. Redraws end with
 * RememberFocusedText, so that text written by the view is not taken for typing. OnCloseView
 * reverts to the snapshot while m_driveChanged is set, and a view that cannot edit polls on a
 * timer.
 */
#include "app/loops/CurrentLoopFluxView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CurrentLoopEditorFactory.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberText.h"
#include "app/units/UnitRegistry.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CCurrentLoopFluxView)

namespace {
namespace current_loop_flux_view {

constexpr char kTorqueCalculationFailed[] = "The torque gain calculation failed.\nPlease check the motor setup.";
constexpr char kFluxCalculationFailed[] = "The flux gain calculation failed.\nPlease check the motor setup.";

constexpr UINT kHelpArticle = 770;
constexpr UINT kHelpGroup = 780;
// The trackbar's notification code for the End key. OnHScroll applies nothing for it and puts the
// slider back to the held value.
constexpr UINT kEndKeyCode = TB_BOTTOM;
// Used only with the flux group's editor, which holds this field beside its fields 0 and 1.
constexpr int kFieldWeakening = CurrentLoopEditor::kFieldWeakeningField;

// The methods chosen last for each loop in any flux view of this run.
int g_lastTorqueMethod = CurrentLoopEditor::kMethodKpKi;
// Kept apart from the torque method, so that each combo box comes back with its own last choice
// when a view is refreshed or opened again.
int g_lastFluxMethod = CurrentLoopEditor::kMethodKpKi;

// The order must match CurrentLoopGroup::Ids: method, gain edit, gain slider, lag label, lag edit,
// lag slider. All six are plain ints, so a swapped pair would still compile and bind the wrong
// controls.
const CurrentLoopGroup::Ids kTorqueIds{IDC_CL_TORQUE_METHOD,    IDC_CL_TORQUE_GAIN, IDC_CL_TORQUE_GAIN_SLIDER,
                                       IDC_CL_TORQUE_LAG_LABEL, IDC_CL_TORQUE_LAG,  IDC_CL_TORQUE_LAG_SLIDER};
const CurrentLoopGroup::Ids kFluxIds{IDC_CL_FLUX_METHOD,    IDC_CL_FLUX_GAIN, IDC_CL_FLUX_GAIN_SLIDER,
                                     IDC_CL_FLUX_LAG_LABEL, IDC_CL_FLUX_LAG,  IDC_CL_FLUX_LAG_SLIDER};

// A number rounded half up to an integer, toward zero from there; 0 for a
// value that is not a number or beyond the integer range.
int WholeNumber(double value)
{
    // For example 1499.5 gives 1500 and 2.4 gives 2, while -2.7 becomes -2.2 and then -2. The
    // range test below comes before the cast because converting a double that does not fit into an
    // int is undefined behavior.
    const double rounded = std::trunc(value + 0.5);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(rounded);
}

}  // namespace current_loop_flux_view
}  // namespace

// Typed values are applied when an edit loses the focus, not at each keystroke. The set-focus
// entries share one handler, while each kill-focus handler names its own field and error text.
BEGIN_MESSAGE_MAP(CCurrentLoopFluxView, CQVXSetupView)
ON_CBN_SELCHANGE(IDC_CL_TORQUE_METHOD, &CCurrentLoopFluxView::OnTorqueMethodChange)
ON_CBN_SELCHANGE(IDC_CL_FLUX_METHOD, &CCurrentLoopFluxView::OnFluxMethodChange)
ON_EN_SETFOCUS(IDC_CL_TORQUE_GAIN, &CCurrentLoopFluxView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_TORQUE_LAG, &CCurrentLoopFluxView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_FLUX_GAIN, &CCurrentLoopFluxView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_FLUX_LAG, &CCurrentLoopFluxView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_FIELD_WEAKENING, &CCurrentLoopFluxView::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CL_TORQUE_GAIN, &CCurrentLoopFluxView::OnTorqueGainKillFocus)
ON_EN_KILLFOCUS(IDC_CL_TORQUE_LAG, &CCurrentLoopFluxView::OnTorqueLagKillFocus)
ON_EN_KILLFOCUS(IDC_CL_FLUX_GAIN, &CCurrentLoopFluxView::OnFluxGainKillFocus)
ON_EN_KILLFOCUS(IDC_CL_FLUX_LAG, &CCurrentLoopFluxView::OnFluxLagKillFocus)
ON_EN_KILLFOCUS(IDC_CL_FIELD_WEAKENING, &CCurrentLoopFluxView::OnFieldWeakeningKillFocus)
ON_BN_CLICKED(IDC_CL_TORQUE_CALCULATE, &CCurrentLoopFluxView::OnTorqueCalculate)
ON_BN_CLICKED(IDC_CL_FLUX_CALCULATE, &CCurrentLoopFluxView::OnFluxCalculate)
ON_WM_HSCROLL()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCurrentLoopFluxView::CCurrentLoopFluxView()
    : CQVXSetupView((EnsureLoopResources(), IDD_CURRENT_LOOP_FLUX_VIEW), 0),
      m_torque(CurrentLoopEditor::kTorqueLoop, current_loop_flux_view::kTorqueIds),
      m_flux(CurrentLoopEditor::kFluxLoop, current_loop_flux_view::kFluxIds)
{
    static const int edits[] = {IDC_CL_TORQUE_GAIN, IDC_CL_TORQUE_LAG, IDC_CL_FLUX_GAIN, IDC_CL_FLUX_LAG,
                                IDC_CL_FIELD_WEAKENING};
    // The count is passed separately and must be kept equal to the length of the array; the same
    // holds for the ten controls below.
    AddNumericEdits(edits, 5);
    static const int enables[] = {IDC_CL_TORQUE_METHOD,
                                  IDC_CL_TORQUE_GAIN_SLIDER,
                                  IDC_CL_TORQUE_LAG_SLIDER,
                                  IDC_CL_TORQUE_CALCULATE,
                                  IDC_CL_FLUX_METHOD,
                                  IDC_CL_FLUX_GAIN_SLIDER,
                                  IDC_CL_FLUX_LAG_SLIDER,
                                  IDC_CL_FLUX_CALCULATE,
                                  IDC_CL_FIELD_WEAKENING_SLIDER,
                                  IDC_CL_FIELD_WEAKENING_CALCULATE};
    AddEnableControls(enables, 10);
    AddHelpTopic(2);
}

CCurrentLoopFluxView::~CCurrentLoopFluxView() = default;

// Until the controls are bound here, the sliders and combo boxes have no window, and the code that
// uses them skips them by testing GetSafeHwnd.
void CCurrentLoopFluxView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    m_torque.Exchange(pDX);
    m_flux.Exchange(pDX);
    DDX_Control(pDX, IDC_CL_FIELD_WEAKENING_SLIDER, m_fieldWeakeningSlider);
}

void CCurrentLoopFluxView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText("Current Loop Gains");
    }
    CreateInfoPane(this, IDC_CL_INFO_PANE);
    CQVXSetupView::OnInitialUpdate();
}

void CCurrentLoopFluxView::InitView()
{
    m_sliderCount = kSliderCount;
    m_timer = 0;
    // The flag and the Apply state are reset together, just as MarkDriveChanged sets them
    // together.
    m_driveChanged = false;
    SetApplyState(false, 0);
    SetHelpContext(current_loop_flux_view::kHelpArticle, current_loop_flux_view::kHelpGroup);
}

void CCurrentLoopFluxView::Refresh()
{
    try {
        // Stopping first leaves m_timer at 0, so a repeated refresh starts one new timer at most.
        // A view that has become editable ends up with none.
        StopTimer();
        if (!IsEditable() && m_timer == 0) {
            m_timer = SetTimer(kTimerId, kTimerPeriod);
        }
        // The combo boxes must be filled before ChangeMethod, which takes the method from the
        // selected item.
        m_torque.FillMethods(current_loop_flux_view::g_lastTorqueMethod);
        m_flux.FillMethods(current_loop_flux_view::g_lastFluxMethod);
        // The torque group normally loads the drive's values and fills m_saved. The flux group
        // then finds the snapshot present and neither reloads nor copies, so one snapshot serves
        // both loops. Later refreshes leave it alone too, which keeps the values of the first load
        // for OnRevert.
        ChangeMethod(m_torque, current_loop_flux_view::g_lastTorqueMethod);
        ChangeMethod(m_flux, current_loop_flux_view::g_lastFluxMethod);
        // Needs the flux editor created just above. The slider's range has to be set before
        // ShowFieldWeakening positions it.
        SetUpFieldWeakening();
        ShowFieldWeakening();
        // The message map has no entry for this button, so it is disabled and hidden.
        if (CWnd* calculate = GetDlgItem(IDC_CL_FIELD_WEAKENING_CALCULATE)) {
            calculate->EnableWindow(FALSE);
            calculate->ShowWindow(SW_HIDE);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    // Outside the try block, so the base class refreshes also after a failed server call.
    CQVXSetupView::Refresh();
}

void CCurrentLoopFluxView::ChangeMethod(CurrentLoopGroup& group, int& lastMethod)
{
    const int method = group.SelectedMethod();
    // Without a selection the previous choice stays. It is stored before the editor is replaced,
    // so it survives an exception from there.
    if (method >= 0) {
        lastMethod = method;
    }
    group.ChangeMethod(*this, m_saved, m_sliderCount);
    // Both edits were just rewritten. Without a new remembered text, leaving the focused edit
    // would take the new text for a typed value and send it to the drive.
    RememberFocusedText();
}

void CCurrentLoopFluxView::OnTorqueMethodChange()
{
    try {
        ChangeMethod(m_torque, current_loop_flux_view::g_lastTorqueMethod);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopFluxView::OnFluxMethodChange()
{
    try {
        ChangeMethod(m_flux, current_loop_flux_view::g_lastFluxMethod);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopFluxView::SetUpFieldWeakening()
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // Without a flux editor the maximum stays 0, which makes the slider's range 0 to 0.
    if (CurrentLoopEditor* flux = m_flux.Editor()) {
        flux->GetRange(current_loop_flux_view::kFieldWeakening, resolution, minimum, maximum);
    }
    // The highest whole number not above the maximum (minus half a unit).
    const double truncated = std::trunc(maximum - 0.5);
    // A maximum of 3000 gives 2999.5 and so a top of 2999, with ticks and pages of 299; a maximum
    // of 3000.7 gives 3000. A maximum that is infinite, not a number, too large for an int or
    // below 1.5 gives 0.
    const int top = std::isfinite(truncated) && truncated > 0.0 && truncated < std::numeric_limits<int>::max()
                        ? static_cast<int>(truncated)
                        : 0;
    if (m_fieldWeakeningSlider.GetSafeHwnd() != nullptr) {
        m_fieldWeakeningSlider.SetRange(0, top, FALSE);
        m_fieldWeakeningSlider.SetTicFreq(top / 10);
        m_fieldWeakeningSlider.SetPageSize(top / 10);
        m_fieldWeakeningSlider.SetLineSize(1);
    }
    // The drive's velocity unit names the speed.
    std::string name;
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation()) {
        Unit unit;
        translation->BuildDriveUnit(unit);
        int unitId = 0;
        if (UnitRegistry::Instance().FindUnitId(unit, unitId)) {
            name = UnitRegistry::Instance().GetUnitName(unitId);
        }
    }
    // The name is still empty when there is no translation or the unit is not registered, and the
    // label is then cleared.
    SetDlgItemText(IDC_CL_FIELD_WEAKENING_UNIT, name);
}

void CCurrentLoopFluxView::ShowFieldWeakening()
{
    CurrentLoopEditor* flux = m_flux.Editor();
    const int speed =
        flux != nullptr
            ? current_loop_flux_view::WholeNumber(flux->GetDisplayValue(current_loop_flux_view::kFieldWeakening))
            : 0;
    SetDlgItemText(IDC_CL_FIELD_WEAKENING, FormatInt(speed));
    m_fieldWeakeningPosition = speed;
    if (m_fieldWeakeningSlider.GetSafeHwnd() != nullptr) {
        m_fieldWeakeningSlider.SetPos(speed);
        // Read back because the slider stops at the end of its range. With a speed of 3000 and a
        // top of 2999 the edit shows 3000 and the slider stands at 2999. If 3000 were remembered,
        // OnHScroll would see a difference without any move and write 2999 to the drive.
        m_fieldWeakeningPosition = m_fieldWeakeningSlider.GetPos();
    }
    RememberFocusedText();
}

// Records what the focused gain or lag edit holds now, trimmed in the same way as in
// ApplyTypedValue, which compares the two texts when the edit loses the focus. Call it after any
// code that rewrites the edits.
void CCurrentLoopFluxView::RememberFocusedText()
{
    Tracker().OnEditSetFocus();
    CWnd* focus = CWnd::GetFocus();
    // Focus in another window, or none, gives 0, which belongs to neither group and so clears the
    // remembered text.
    const int id = focus != nullptr && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
    if (m_torque.FieldOfEdit(id) >= 0 || m_flux.FieldOfEdit(id) >= 0) {
        m_remembered = std::string(TrimBlanks(std::string_view(focus->GetWindowText())));
    } else {
        // The field-weakening edit remembers nothing: leaving it applies
        // the number it holds.
        m_remembered.clear();
    }
}

void CCurrentLoopFluxView::OnEditSetFocus()
{
    RememberFocusedText();
}

void CCurrentLoopFluxView::MarkDriveChanged()
{
    m_driveChanged = true;
    SetApplyState(true, 0);
}

// Sends the text of one edit to the group's editor and then redraws the edit from the editor. Text
// that is unchanged or not a number is dropped without a message. A refused value gets one of two
// messages: the calculation failure when the editor lacks the switching frequency, otherwise the
// caller's range text.
void CCurrentLoopFluxView::ApplyTypedValue(CurrentLoopGroup& group, int field, const char* failure)
{
    const int editId = group.EditOf(field);
    try {
        const std::string text(TrimBlanks(std::string_view(GetDlgItemText(editId))));
        double value = 0.0;
        if (text != m_remembered && ParseDouble(text, value) && group.Editor() != nullptr) {
            if (group.Editor()->SetValue(field, value)) {
                MarkDriveChanged();
                // The other field of the pair (1 for 0, 0 for 1) is redrawn too, so that it shows
                // what the editor reports after the change.
                group.ShowField(*this, 1 - field);
            } else if (group.Editor()->LacksSwitchingFrequency()) {
                AfxMessageBox(group.GetLoop() == CurrentLoopEditor::kFluxLoop
                                  ? current_loop_flux_view::kFluxCalculationFailed
                                  : current_loop_flux_view::kTorqueCalculationFailed,
                              MB_OK | MB_ICONERROR);
            } else {
                AfxMessageBox(failure, MB_OK);
            }
        }
        // Also runs after a refusal or unreadable text, and so puts the held value back in the
        // edit.
        group.ShowField(*this, field);
        RememberFocusedText();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopFluxView::OnTorqueGainKillFocus()
{
    ApplyTypedValue(m_torque, 0, "Torque gain is out of range");
}

void CCurrentLoopFluxView::OnTorqueLagKillFocus()
{
    ApplyTypedValue(m_torque, 1, "Torque lag is out of range");
}

void CCurrentLoopFluxView::OnFluxGainKillFocus()
{
    ApplyTypedValue(m_flux, 0, "Flux gain is out of range");
}

void CCurrentLoopFluxView::OnFluxLagKillFocus()
{
    ApplyTypedValue(m_flux, 1, "Flux lag is out of range");
}

void CCurrentLoopFluxView::OnFieldWeakeningKillFocus()
{
    try {
        const std::string text(TrimBlanks(std::string_view(GetDlgItemText(IDC_CL_FIELD_WEAKENING))));
        double value = 0.0;
        // The remembered text is empty while this edit has the focus, so the comparison drops only
        // an empty edit. A number is sent even when it was not retyped.
        if (text != m_remembered && ParseDouble(text, value) && m_flux.Editor() != nullptr) {
            if (m_flux.Editor()->SetValue(current_loop_flux_view::kFieldWeakening, value)) {
                MarkDriveChanged();
            } else {
                AfxMessageBox("Field Weakening speed is out of range", MB_OK);
            }
        }
        ShowFieldWeakening();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopFluxView::Calculate(CurrentLoopGroup& group, const char* failure)
{
    try {
        // Gains that come out as the loop held them change nothing.
        bool changed = false;
        // Failure and change are independent: when the first gain is written and the second
        // refused, the error box appears and Apply is enabled as well, so the written gain can
        // still be reverted.
        if (!RunGainCalculation(group.GetLoop(), &changed)) {
            AfxMessageBox(failure, MB_OK | MB_ICONERROR);
        }
        if (changed) {
            MarkDriveChanged();
        }
        // The calculation ran on an editor of its own, so the fields are drawn again from the
        // group's editor, in the method the user has selected.
        group.ShowFields(*this);
        RememberFocusedText();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CCurrentLoopFluxView::OnTorqueCalculate()
{
    Calculate(m_torque, current_loop_flux_view::kTorqueCalculationFailed);
}

void CCurrentLoopFluxView::OnFluxCalculate()
{
    Calculate(m_flux, current_loop_flux_view::kFluxCalculationFailed);
}

// Handles all five sliders. The control's id decides which one moved, and an id that fits none
// goes straight to the base class. The position is taken from the slider itself, not from nPos.
void CCurrentLoopFluxView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    try {
        for (CurrentLoopGroup* group : {&m_torque, &m_flux}) {
            const int field = group->FieldOfSlider(id);
            if (field < 0) {
                continue;
            }
            if (nSBCode != current_loop_flux_view::kEndKeyCode && group->ApplySlider(field)) {
                MarkDriveChanged();
            }
            // The slider shows the value that holds, also after the End key.
            group->ShowFields(*this);
            RememberFocusedText();
        }
        if (id == IDC_CL_FIELD_WEAKENING_SLIDER && m_flux.Editor() != nullptr &&
            m_fieldWeakeningSlider.GetSafeHwnd() != nullptr) {
            const int position = m_fieldWeakeningSlider.GetPos();
            // A notification that leaves the slider where ShowFieldWeakening put it writes
            // nothing. Otherwise a speed beyond the slider's end would be overwritten by a mere
            // click.
            if (nSBCode != current_loop_flux_view::kEndKeyCode && position != m_fieldWeakeningPosition) {
                m_flux.Editor()->SetValue(current_loop_flux_view::kFieldWeakening, static_cast<double>(position));
                MarkDriveChanged();
            }
            ShowFieldWeakening();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    CQVXSetupView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CCurrentLoopFluxView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CQVXSetupView::OnTimer(nIDEvent);
        return;
    }
    // Polling is for views that cannot edit. A tick that still arrives after the view became
    // editable must not reload values under the user's hands.
    if (IsEditable()) {
        return;
    }
    PollCurrentLoopGroups(*this, {&m_torque, &m_flux}, m_pollFailed, [this] { RememberFocusedText(); });
}

void CCurrentLoopFluxView::OnApply()
{
    // The flag goes by reference: KeepDriveValues clears it before it closes the frame, so
    // OnCloseView finds nothing to revert.
    KeepDriveValues(*this, m_driveChanged);
}

void CCurrentLoopFluxView::OnRevert()
{
    if (!IsEditable() || !m_driveChanged) {
        return;
    }
    try {
        // The torque editor writes all five settings back.
        if (m_saved != nullptr && m_torque.Editor() != nullptr) {
            m_torque.Editor()->RestoreSettings(m_saved.get());
        }
        // Cleared only after the settings were written. If the restore throws, the view still
        // counts as changed and a later revert can try again.
        m_driveChanged = false;
        SetApplyState(false, 0);
        if (IEditingServices* services = GetEditingServices()) {
            services->UpdateAllDocuments(this);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

// Stores both selected methods for the next view and stops the timer before any revert, so that no
// poll is started from a closing view. The flag is still set here when changes were not applied,
// and they are then undone.
void CCurrentLoopFluxView::OnCloseView()
{
    const int torque = m_torque.SelectedMethod();
    if (torque >= 0) {
        current_loop_flux_view::g_lastTorqueMethod = torque;
    }
    const int flux = m_flux.SelectedMethod();
    if (flux >= 0) {
        current_loop_flux_view::g_lastFluxMethod = flux;
    }
    StopTimer();
    if (m_driveChanged) {
        OnRevert();
    }
}

void CCurrentLoopFluxView::StopTimer()
{
    // An id of 0 means no timer, so repeated calls do nothing.
    if (m_timer != 0) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}
