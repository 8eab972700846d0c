/*
 * Shows and edits the integrator decay of the velocity and position loops: for each a rate and an
 * active window, where a window of 0 means the decay is off. InitView saves the starting values;
 * each accepted edit goes into the edited model and is handed to the transfer manager at once,
 * with m_changed recording that there is something to undo. OnApply clears that flag and closes,
 * while closing with the flag set makes OnRevert write the saved values back. When the page is not
 * editable, a timer started by Refresh keeps the shown values current instead.
 */
#include "app/loops/AdvancedLoopSettingsView.h"

#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXInfoPane.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/MonitoringSection.h"
#include "app/model/PositionIndicationSettings.h"
#include "app/model/PositionLoopSettings.h"
#include "app/model/SoftwareSection.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberText.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/NumberText.h"

using namespace kv_resources;

// Lets the framework create the view from its runtime class through the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CAdvancedLoopSettingsView)

namespace {
namespace advanced_loop_settings_view {

constexpr UINT kHelpArticle = 793;
constexpr UINT kHelpGroup = 780;
constexpr int kProjectOnly = 1;
constexpr int kFirmwareClass = 9;
// The rates belong to the two loop classes and the windows to the two indication classes. A
// parameter code below is meaningful only together with its class, so the pairs used by
// ShowValues, ApplyRate and ApplyWindow have to stay in step.
constexpr int kPositionIndicationClass = 30;
constexpr int kPositionLoopClass = 31;
constexpr int kVelocityIndicationClass = 46;
constexpr int kVelocityLoopClass = 47;
constexpr int kVelocityRateCode = 0x1F0006;
constexpr int kPositionRateCode = 0x10006;
constexpr int kVelocityWindowCode = 0x330006;
constexpr int kPositionWindowCode = 0x3C000A;
// Selects which conversion of the unit table ToUser and FromUser apply.
constexpr int kPositionQuantity = 0;
constexpr int kVelocityQuantity = 1;
// Values are rounded to this many significant digits before they are formatted, so an edit can
// hold less precision than the stored value; Entered takes account of that.
constexpr int kShownDigits = 3;
constexpr const char* kRateFormat = "%4.1f";
constexpr const char* kWindowFormat = "%0.4g";

// Labels, edits and units that go grey while the decay is off. The check box and the group frame
// are left out on purpose: the box has to stay usable to switch the decay on again.
constexpr int kVelocityControls[] = {IDC_ALS_VELOCITY_RATE_LABEL, IDC_ALS_VELOCITY_RATE,
                                     IDC_ALS_VELOCITY_RATE_UNIT,  IDC_ALS_VELOCITY_WINDOW_LABEL,
                                     IDC_ALS_VELOCITY_WINDOW,     IDC_ALS_VELOCITY_WINDOW_UNIT};
constexpr int kPositionControls[] = {IDC_ALS_POSITION_RATE_LABEL, IDC_ALS_POSITION_RATE,
                                     IDC_ALS_POSITION_RATE_UNIT,  IDC_ALS_POSITION_WINDOW_LABEL,
                                     IDC_ALS_POSITION_WINDOW,     IDC_ALS_POSITION_WINDOW_UNIT};

std::string Trimmed(const std::string& text)
{
    return std::string(TrimBlanks(std::string_view(text)));
}

// The page works on gain set 0 only. A null model gives a null set, which lets the apply and
// revert code test the set alone.
qvx_drive::LoopGainSet* GainSet0(qvx_drive::DriveModel* model)
{
    return model != nullptr ? model->GetControl().GetGainSet(0) : nullptr;
}

// Looked up afresh on each call and not kept, so a conversion uses the table of the model that is
// current at that moment.
qvx_drive::UnitConversionTable* Conversions()
{
    qvx_drive::DriveModel* model = loop_panes::DriveValues();
    return model != nullptr ? model->GetSoftware().GetWorkingUnits().GetConversionTable() : nullptr;
}

double ToUser(int quantity, double value)
{
    qvx_drive::UnitConversionTable* table = Conversions();
    return table != nullptr ? table->ToUserUnits(quantity, value) : value;
}

// The way back for typed numbers. It falls back in the same manner as ToUser, so the two stay
// inverse to each other without a table as well.
double FromUser(int quantity, double value)
{
    qvx_drive::UnitConversionTable* table = Conversions();
    return table != nullptr ? table->FromUserUnits(quantity, value) : value;
}

// The upper limit in the units of the stored parameter, not in those on the screen: a fraction for
// the rates and drive units for the windows. The result stays 0 when there is no manager.
double Maximum(int cls, int code)
{
    double maximum = 0.0;
    if (qvx_drive::TransferManager* manager = loop_panes::Manager()) {
        manager->GetRange(cls, code, nullptr, nullptr, &maximum);
    }
    return maximum;
}

}  // namespace advanced_loop_settings_view
}  // namespace

BEGIN_MESSAGE_MAP(CAdvancedLoopSettingsView, CQVXSetupView)
ON_BN_CLICKED(IDC_ALS_VELOCITY_ENABLED, &CAdvancedLoopSettingsView::OnVelocityEnabled)
ON_BN_CLICKED(IDC_ALS_POSITION_ENABLED, &CAdvancedLoopSettingsView::OnPositionEnabled)
ON_EN_SETFOCUS(IDC_ALS_VELOCITY_RATE, &CAdvancedLoopSettingsView::OnSetFocusDecayEdit)
ON_EN_SETFOCUS(IDC_ALS_VELOCITY_WINDOW, &CAdvancedLoopSettingsView::OnSetFocusDecayEdit)
ON_EN_SETFOCUS(IDC_ALS_POSITION_RATE, &CAdvancedLoopSettingsView::OnSetFocusDecayEdit)
ON_EN_SETFOCUS(IDC_ALS_POSITION_WINDOW, &CAdvancedLoopSettingsView::OnSetFocusDecayEdit)
ON_EN_KILLFOCUS(IDC_ALS_VELOCITY_RATE, &CAdvancedLoopSettingsView::OnKillFocusVelocityRate)
ON_EN_KILLFOCUS(IDC_ALS_VELOCITY_WINDOW, &CAdvancedLoopSettingsView::OnKillFocusVelocityWindow)
ON_EN_KILLFOCUS(IDC_ALS_POSITION_RATE, &CAdvancedLoopSettingsView::OnKillFocusPositionRate)
ON_EN_KILLFOCUS(IDC_ALS_POSITION_WINDOW, &CAdvancedLoopSettingsView::OnKillFocusPositionWindow)
ON_WM_TIMER()
END_MESSAGE_MAP()

CAdvancedLoopSettingsView::CAdvancedLoopSettingsView()
    : CQVXSetupView((EnsureLoopResources(), IDD_ADVANCED_LOOP_SETTINGS_VIEW), advanced_loop_settings_view::kProjectOnly)
{
    // The base class is initialised through a comma expression that runs EnsureLoopResources
    // first, so the dialog template is in place before its id is used.
    static const int edits[] = {IDC_ALS_VELOCITY_RATE, IDC_ALS_VELOCITY_WINDOW, IDC_ALS_POSITION_RATE,
                                IDC_ALS_POSITION_WINDOW};
    AddNumericEdits(edits, 4);
    // The controls IsControlEnabled has its own rules for. The edits are not listed, because
    // EnableGroupControls switches them along with the check boxes.
    static const int enables[] = {IDC_ALS_VELOCITY_GROUP, IDC_ALS_VELOCITY_ENABLED, IDC_ALS_POSITION_GROUP,
                                  IDC_ALS_POSITION_ENABLED};
    AddEnableControls(enables, 4);
    AddHelpTopic(2);
}

// Defined here because deleting the saved loop settings needs their complete types, which this
// file includes.
CAdvancedLoopSettingsView::~CAdvancedLoopSettingsView() = default;

void CAdvancedLoopSettingsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetWindowText("Advanced Settings");
    }
    // The info pane is created before the base class's initial update, so it already exists when
    // that update runs.
    CreateInfoPane(this, IDC_LOOP_INFO_PANE);
    CQVXSetupView::OnInitialUpdate();
}

void CAdvancedLoopSettingsView::InitView()
{
    // A fresh start: no decay shown as used, no timer running and nothing to undo, so closing an
    // untouched page reverts nothing.
    m_velocityUsed = 0;
    m_positionUsed = 0;
    m_timer = 0;
    m_changed = false;
    try {
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        qvx_drive::DriveModel* model = loop_panes::DriveValues();
        if (manager != nullptr && model != nullptr) {
            // EnsureTransfer precedes each read, since the model holds usable values of a class
            // only once its transfer has been made.
            manager->EnsureTransfer(advanced_loop_settings_view::kPositionIndicationClass);
            m_savedPositionWindow = model->GetMonitoring().GetPositionIndication().GetIntegratorDecayWindow();
            manager->EnsureTransfer(advanced_loop_settings_view::kVelocityLoopClass);
            // A full copy and not a reference, because later transfers change the model's own
            // object and the starting values would be lost. The pointers can stay null when a COM
            // error breaks off this sequence, which is why OnRevert tests both.
            m_savedVelocityLoop = std::make_unique<qvx_drive::VelocityLoopSettings>();
            m_savedVelocityLoop->CopyFrom(advanced_loop_settings_view::GainSet0(model)->GetVelocityLoop());
            manager->EnsureTransfer(advanced_loop_settings_view::kPositionLoopClass);
            m_savedPositionLoop = std::make_unique<qvx_drive::PositionLoopSettings>();
            m_savedPositionLoop->CopyFrom(advanced_loop_settings_view::GainSet0(model)->GetPositionLoop());
            manager->EnsureTransfer(advanced_loop_settings_view::kVelocityIndicationClass);
            m_savedVelocityWindow = model->GetMonitoring().GetVelocityIndication().GetIntegratorDecayWindow();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    SetHelpContext(advanced_loop_settings_view::kHelpArticle, advanced_loop_settings_view::kHelpGroup);
}

bool CAdvancedLoopSettingsView::IsControlEnabled(int controlId)
{
    // Without a model nothing on the page may be used, including the controls that otherwise fall
    // under the default case.
    qvx_drive::DriveModel* model = loop_panes::DriveValues();
    if (model == nullptr) {
        return false;
    }
    switch (controlId) {
    // The velocity frame needs only the decay to be available, while its check box also needs the
    // loop feature. With the decay available and the feature absent, the frame is enabled and the
    // box stays grey.
    case IDC_ALS_VELOCITY_GROUP:
        return advanced_loop_settings_view::GainSet0(model)->GetVelocityLoop().GetIntegratorDecayAvailable();
    case IDC_ALS_VELOCITY_ENABLED:
        return advanced_loop_settings_view::GainSet0(model)->GetVelocityLoop().GetIntegratorDecayAvailable() &&
               loop_panes::HasLoopFeature(0);
    // The position decay has a single condition, so frame and check box share it. Refresh applies
    // the same tests, and a change to one place has to be made in the other.
    case IDC_ALS_POSITION_GROUP:
    case IDC_ALS_POSITION_ENABLED:
        return model->GetMonitoring().GetPositionIndication().GetDecayWindowAvailable();
    default:
        return true;
    }
}

// Ids with no control in the dialog are skipped.
void CAdvancedLoopSettingsView::EnableGroupControls(bool position, bool enable)
{
    for (int id :
         position ? advanced_loop_settings_view::kPositionControls : advanced_loop_settings_view::kVelocityControls) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(enable ? TRUE : FALSE);
        }
    }
}

void CAdvancedLoopSettingsView::Refresh()
{
    try {
        // Stopped first, so no poll runs with old settings. It also sets m_timer to 0, which the
        // restart further down tests for.
        StopTimer();
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        qvx_drive::DriveModel* model = loop_panes::DriveValues();
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        if (manager != nullptr && model != nullptr) {
            manager->EnsureTransfer(advanced_loop_settings_view::kFirmwareClass);
            if (translation != nullptr) {
                SetDlgItemText(IDC_ALS_VELOCITY_WINDOW_UNIT, translation->GetVelocityUnitLabel());
            }
            const bool velocityAvailable =
                advanced_loop_settings_view::GainSet0(model)->GetVelocityLoop().GetIntegratorDecayAvailable();
            // There is no separate on/off value: the decay counts as used when it is available and
            // its window is not 0. A window of 250 ticks the box, and a window of 0 clears it and
            // greys the edits.
            m_velocityUsed =
                velocityAvailable && model->GetMonitoring().GetVelocityIndication().GetIntegratorDecayWindow() != 0.0
                    ? 1
                    : 0;
            EnableControl(IDC_ALS_VELOCITY_ENABLED, velocityAvailable && loop_panes::HasLoopFeature(0));
            if (!velocityAvailable) {
                EnableControl(IDC_ALS_VELOCITY_GROUP, false);
            }
            EnableGroupControls(false, m_velocityUsed != 0);
            if (translation != nullptr) {
                SetDlgItemText(IDC_ALS_POSITION_WINDOW_UNIT, translation->GetPositionUnitLabel());
            }
            // The position classes are transferred before the reference below is used, so
            // availability and window are read from up-to-date settings.
            manager->EnsureTransfer(advanced_loop_settings_view::kPositionLoopClass);
            manager->EnsureTransfer(advanced_loop_settings_view::kPositionIndicationClass);
            const qvx_drive::PositionIndicationSettings& indication = model->GetMonitoring().GetPositionIndication();
            m_positionUsed = indication.GetDecayWindowAvailable() && indication.GetIntegratorDecayWindow() != 0.0;
            EnableGroupControls(true, m_positionUsed != 0);
            EnableControl(IDC_ALS_POSITION_GROUP, indication.GetDecayWindowAvailable());
            EnableControl(IDC_ALS_POSITION_ENABLED, indication.GetDecayWindowAvailable());
            // Comes after the transfers, because the edits are filled through the manager and not
            // from the variables above.
            ShowValues();
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    CQVXSetupView::Refresh();
    // Polling is limited to the page that is not editable; on an editable one the timer would
    // overwrite a number while the user is typing it.
    if (!IsEditable() && m_timer == 0) {
        m_timer = SetTimer(kTimerId, kTimerPeriod);
    }
    // Moves m_velocityUsed and m_positionUsed into the check boxes through DoDataExchange, so it
    // has to follow their calculation.
    UpdateData(FALSE);
}

// Works in both directions: Refresh calls UpdateData(FALSE) to set the boxes, and OnEnabledClicked
// calls UpdateData(TRUE) to read them.
void CAdvancedLoopSettingsView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ALS_VELOCITY_ENABLED, m_velocityUsed);
    DDX_Check(pDX, IDC_ALS_POSITION_ENABLED, m_positionUsed);
}

// Shows one parameter as the manager knows it, scaled by the factor. A rate stored as 0.055 with
// factor 100 becomes 5.5, is printed by "%4.1f" as " 5.5" with a leading blank, and appears as
// "5.5". Without a manager the edit keeps its text.
void CAdvancedLoopSettingsView::ShowValue(int editId, int cls, int code, double factor, const char* format)
{
    qvx_drive::TransferManager* manager = loop_panes::Manager();
    if (manager == nullptr) {
        return;
    }
    const double value =
        RoundToSignificant(manager->GetValue(cls, code, factor), advanced_loop_settings_view::kShownDigits);
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    // The blanks that the format's minimum width puts in front are removed, so they do not show up
    // in the edit.
    SetDlgItemText(editId, advanced_loop_settings_view::Trimmed(text));
}

void CAdvancedLoopSettingsView::ShowValues()
{
    // The windows are scaled by the user's unit, fetched anew each time so a change of units takes
    // effect on the next display. The rates are stored as fractions and shown in percent, hence
    // the fixed 100.
    ShowValue(IDC_ALS_VELOCITY_WINDOW, advanced_loop_settings_view::kVelocityIndicationClass,
              advanced_loop_settings_view::kVelocityWindowCode,
              advanced_loop_settings_view::ToUser(advanced_loop_settings_view::kVelocityQuantity, 1.0),
              advanced_loop_settings_view::kWindowFormat);
    ShowValue(IDC_ALS_VELOCITY_RATE, advanced_loop_settings_view::kVelocityLoopClass,
              advanced_loop_settings_view::kVelocityRateCode, 100.0, advanced_loop_settings_view::kRateFormat);
    ShowValue(IDC_ALS_POSITION_WINDOW, advanced_loop_settings_view::kPositionIndicationClass,
              advanced_loop_settings_view::kPositionWindowCode,
              advanced_loop_settings_view::ToUser(advanced_loop_settings_view::kPositionQuantity, 1.0),
              advanced_loop_settings_view::kWindowFormat);
    ShowValue(IDC_ALS_POSITION_RATE, advanced_loop_settings_view::kPositionLoopClass,
              advanced_loop_settings_view::kPositionRateCode, 100.0, advanced_loop_settings_view::kRateFormat);
}

void CAdvancedLoopSettingsView::OnSetFocusDecayEdit()
{
    // The base class's own focus handling is kept, since this handler takes its place in the
    // message map for the four edits.
    CQVXSetupView::OnEditSetFocus();
    if (CWnd* focus = CWnd::GetFocus()) {
        // The text at the moment of entry is what Entered compares with when the edit loses the
        // focus. One member is enough, because only one edit has the focus at a time.
        m_remembered = advanced_loop_settings_view::Trimmed(focus->GetWindowText());
    }
}

// True only for a changed text that is a number. Without the comparison, merely tabbing through
// would store the rounded display: a window of 123.456 is shown as 123 and would be written back
// as 123.
bool CAdvancedLoopSettingsView::Entered(int editId, double& value)
{
    const std::string text = advanced_loop_settings_view::Trimmed(GetDlgItemText(editId));
    return text != m_remembered && ParseDouble(text, value);
}

// Sets two separate marks: m_changed makes closing revert, and the apply state tells the user that
// there is something to apply.
void CAdvancedLoopSettingsView::MarkChanged()
{
    m_changed = true;
    SetApplyState(true, 0);
}

// Takes a rate typed in percent and stores it as a fraction in steps of 0.001. Typing 5.27 gives
// floor(53.2) = 53 steps, stored as 0.053 and shown as 5.3.
void CAdvancedLoopSettingsView::ApplyRate(bool position)
{
    const int editId = position ? IDC_ALS_POSITION_RATE : IDC_ALS_VELOCITY_RATE;
    const int cls =
        position ? advanced_loop_settings_view::kPositionLoopClass : advanced_loop_settings_view::kVelocityLoopClass;
    const int code =
        position ? advanced_loop_settings_view::kPositionRateCode : advanced_loop_settings_view::kVelocityRateCode;
    try {
        double typed = 0.0;
        qvx_drive::LoopGainSet* set = advanced_loop_settings_view::GainSet0(loop_panes::Edited());
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        // Nothing is written without a gain set and a manager, or when the text is unchanged or
        // not a number; the stored value is then simply shown again.
        if (set != nullptr && manager != nullptr && Entered(editId, typed)) {
            const double maximum = advanced_loop_settings_view::Maximum(cls, code);
            // The range is tested on the typed number before it becomes a
            // whole count of 0.1 % steps, so no entry overflows the count.
            const double steps = std::floor(typed * 10 + 0.5);
            // At least one step is required, so 0.04 is refused: 0.4 + 0.5 rounds down to 0. Zero
            // is not a rate here; the decay is switched off through the window. The upper limit is
            // compared as a fraction, the form in which the maximum is given.
            const bool inRange = std::isfinite(steps) && steps >= 1 && steps * 0.001 <= maximum;
            if (!inRange) {
                MessageBox("Please enter a value between 0 and 100.", "Decay Rate", MB_OK | MB_ICONWARNING);
            } else {
                const double value = static_cast<long>(steps) * 0.001;
                if (position) {
                    set->GetPositionLoop().SetIntegratorDecayRate(value);
                } else {
                    set->GetVelocityLoop().SetIntegratorDecayRate(value);
                }
                // The value must be in the edited model before this call, as the manager is given
                // only the class and not the number.
                manager->WriteTransfer(cls, true, false);
                MarkChanged();
            }
        }
        // Runs for refused entries too, so the edit returns to the stored value, and an accepted
        // one appears rounded to its step.
        ShowValue(editId, cls, code, 100.0, advanced_loop_settings_view::kRateFormat);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

// Takes a window typed in the user's units and stores it in drive units. Unlike a rate it is not
// rounded to steps, and 0 is accepted.
void CAdvancedLoopSettingsView::ApplyWindow(bool position)
{
    const int editId = position ? IDC_ALS_POSITION_WINDOW : IDC_ALS_VELOCITY_WINDOW;
    const int cls = position ? advanced_loop_settings_view::kPositionIndicationClass
                             : advanced_loop_settings_view::kVelocityIndicationClass;
    const int code =
        position ? advanced_loop_settings_view::kPositionWindowCode : advanced_loop_settings_view::kVelocityWindowCode;
    const int quantity =
        position ? advanced_loop_settings_view::kPositionQuantity : advanced_loop_settings_view::kVelocityQuantity;
    try {
        double typed = 0.0;
        qvx_drive::DriveModel* edited = loop_panes::Edited();
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        if (edited != nullptr && manager != nullptr && Entered(editId, typed)) {
            const double maximum = advanced_loop_settings_view::Maximum(cls, code);
            // Converted before the range test because the maximum is in drive units. If one user
            // unit were 1000 drive units and the maximum 1500, an entry of 2 would become 2000 and
            // be refused, and the message would give 1.5 as the limit.
            const double value = advanced_loop_settings_view::FromUser(quantity, typed);
            // Written as the negation of what is allowed, so a value that is not a number is
            // refused as well.
            if (!(std::isfinite(value) && value >= 0 && value <= maximum)) {
                char text[96];
                std::snprintf(text, sizeof text,
                              position ? "Allowed positions range from 0 to %g."
                                       : "Allowed velocities range from 0 to %g.",
                              advanced_loop_settings_view::ToUser(quantity, maximum));
                MessageBox(text, "Decay Active Window", MB_OK | MB_ICONWARNING);
            } else {
                if (position) {
                    edited->GetMonitoring().GetPositionIndication().SetIntegratorDecayWindow(value);
                } else {
                    edited->GetMonitoring().GetVelocityIndication().SetIntegratorDecayWindow(value);
                }
                manager->WriteTransfer(cls, true, false);
                MarkChanged();
            }
        }
        // Shows the stored window again after a refused or unchanged entry, and the rounded form
        // of an accepted one.
        ShowValue(editId, cls, code, advanced_loop_settings_view::ToUser(quantity, 1.0),
                  advanced_loop_settings_view::kWindowFormat);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CAdvancedLoopSettingsView::OnEnabledClicked(bool position)
{
    // Both check boxes are read into their members, and the argument then picks the one that was
    // clicked.
    UpdateData(TRUE);
    const bool checked = (position ? m_positionUsed : m_velocityUsed) != 0;
    try {
        if (checked) {
            // Ticking goes through ApplyWindow, so the same conversion, range test and message
            // apply as when the edit is left.
            ApplyWindow(position);
        } else {
            qvx_drive::DriveModel* edited = loop_panes::Edited();
            qvx_drive::TransferManager* manager = loop_panes::Manager();
            if (edited != nullptr && manager != nullptr) {
                if (position) {
                    // Unticking stores a window of 0, the value Refresh takes as off. The rate is
                    // left alone, so it is still there when the decay is switched on again.
                    edited->GetMonitoring().GetPositionIndication().SetIntegratorDecayWindow(0.0);
                    manager->WriteTransfer(advanced_loop_settings_view::kPositionIndicationClass, true, false);
                    ShowValue(IDC_ALS_POSITION_WINDOW, advanced_loop_settings_view::kPositionIndicationClass,
                              advanced_loop_settings_view::kPositionWindowCode,
                              advanced_loop_settings_view::ToUser(advanced_loop_settings_view::kPositionQuantity, 1.0),
                              advanced_loop_settings_view::kWindowFormat);
                } else {
                    edited->GetMonitoring().GetVelocityIndication().SetIntegratorDecayWindow(0.0);
                    manager->WriteTransfer(advanced_loop_settings_view::kVelocityIndicationClass, true, false);
                    ShowValue(IDC_ALS_VELOCITY_WINDOW, advanced_loop_settings_view::kVelocityIndicationClass,
                              advanced_loop_settings_view::kVelocityWindowCode,
                              advanced_loop_settings_view::ToUser(advanced_loop_settings_view::kVelocityQuantity, 1.0),
                              advanced_loop_settings_view::kWindowFormat);
                }
            }
        }
        // The edits follow the check box at once, without waiting for a full Refresh.
        EnableGroupControls(position, checked);
        MarkChanged();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CAdvancedLoopSettingsView::OnTimer(UINT_PTR nIDEvent)
{
    // Timers with other ids belong to the base class and are passed on.
    if (nIDEvent != kTimerId) {
        CQVXSetupView::OnTimer(nIDEvent);
        return;
    }
    qvx_drive::TransferManager* manager = loop_panes::Manager();
    if (manager == nullptr) {
        return;
    }
    // The four classes whose parameters ShowValues displays; a value added there needs its class
    // in this list to be polled.
    static constexpr int kClasses[] = {
        advanced_loop_settings_view::kPositionIndicationClass, advanced_loop_settings_view::kPositionLoopClass,
        advanced_loop_settings_view::kVelocityLoopClass, advanced_loop_settings_view::kVelocityIndicationClass};
    try {
        for (int cls : kClasses) {
            // Each class is read and then reverted before anything is displayed, so the four edits
            // are updated together after the whole round.
            manager->ReadTransfer(cls, 0);
            manager->RevertTransfer(cls);
        }
        ShowValues();
        // Comes after the display, so whatever these calls bring in is shown by a later tick and
        // not by this one.
        for (int cls : kClasses) {
            manager->ReadFromDrive(cls, false);
        }
        // Reached only when the whole round succeeded. Until then a failure is reported once and
        // further ones stay silent; otherwise a lost connection would raise a message on every
        // tick.
        m_pollFailed = false;
    } catch (const _com_error& error) {
        if (!m_pollFailed) {
            m_pollFailed = true;
            ReportLoopComError(error);
        }
    }
}

void CAdvancedLoopSettingsView::OnApply()
{
    if (!IsModified()) {
        return;
    }
    // Cleared before the frame is closed, because OnCloseView reverts the edits while this flag is
    // set. The other way round, applying would undo itself.
    m_changed = false;
    if (IEditingServices* services = GetEditingServices()) {
        // The values were already written edit by edit, so what remains is to mark the project as
        // modified.
        services->SetProjectModified();
    }
    SetApplyState(false, 0);
    // Last, once the flag and the apply state are settled for the closing that follows.
    CloseFrame();
}

void CAdvancedLoopSettingsView::OnRevert()
{
    // A page that only displays has nothing to undo, and neither has one without a change since
    // the last apply or revert.
    if (!IsEditable() || !m_changed) {
        return;
    }
    try {
        qvx_drive::DriveModel* edited = loop_panes::Edited();
        qvx_drive::TransferManager* manager = loop_panes::Manager();
        qvx_drive::LoopGainSet* set = advanced_loop_settings_view::GainSet0(edited);
        // Without the copies made by InitView there is nothing to go back to, so no value is
        // written.
        if (set != nullptr && manager != nullptr && m_savedVelocityLoop != nullptr && m_savedPositionLoop != nullptr) {
            qvx_drive::VelocityLoopSettings& velocity = set->GetVelocityLoop();
            // Only the decay values are put back one by one. Copying the saved objects over the
            // whole loop settings would also reset gains or other members changed elsewhere while
            // this page was open.
            velocity.SetIntegratorDecayAvailable(m_savedVelocityLoop->GetIntegratorDecayAvailable());
            velocity.SetIntegratorDecayRate(m_savedVelocityLoop->GetIntegratorDecayRate());
            edited->GetMonitoring().GetVelocityIndication().SetIntegratorDecayWindow(m_savedVelocityWindow);
            qvx_drive::PositionLoopSettings& position = set->GetPositionLoop();
            position.SetDecayRateAvailable(m_savedPositionLoop->GetDecayRateAvailable());
            position.SetIntegratorDecayRate(m_savedPositionLoop->GetIntegratorDecayRate());
            edited->GetMonitoring().GetPositionIndication().SetIntegratorDecayWindow(m_savedPositionWindow);
            // All values are restored first and the classes written afterwards. The list names the
            // same four classes as the poll, since rates and windows lie in different ones.
            for (int cls :
                 {advanced_loop_settings_view::kPositionIndicationClass,
                  advanced_loop_settings_view::kPositionLoopClass, advanced_loop_settings_view::kVelocityLoopClass,
                  advanced_loop_settings_view::kVelocityIndicationClass}) {
                manager->WriteTransfer(cls, true, false);
            }
        }
        // Skipped when a COM error is thrown above, so the page still counts as changed and the
        // revert can be tried again.
        m_changed = false;
        if (IEditingServices* services = GetEditingServices()) {
            // Other documents may show the same parameters and are told to update after the old
            // values are back.
            services->UpdateAllDocuments(this);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void CAdvancedLoopSettingsView::OnCloseView()
{
    // The timer is stopped before the revert, so no further tick is started while the page closes.
    StopTimer();
    // Still set only when the page closes without OnApply, which makes closing act as a cancel.
    if (m_changed) {
        OnRevert();
    }
}

void CAdvancedLoopSettingsView::StopTimer()
{
    // May be called at any time, since 0 stands for no timer. Resetting the member matters as much
    // as stopping the timer, because Refresh starts a new one only when it finds 0.
    if (m_timer != 0) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}
