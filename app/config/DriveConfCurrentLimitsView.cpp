/*
 * Ties the current limit controls to two stores: a CurrentLimitsEditor holding the numbers and the
 * algorithm, and the m_input slot, which handles the scaling source against the edited drive
 * model. OnInitialUpdate installs the editor, Refresh fills the controls from both stores, and the
 * click and selection handlers push single changes back. IsDataValid settles whether an apply may
 * go ahead, and OnApply then writes the editor before the source. Refresh also sets m_read,
 * without which OnCloseView drops no source. Editor, manager and model can each be null, so they
 * are tested before use.
 */
#include "app/config/DriveConfCurrentLimitsView.h"

#include <cmath>
#include <exception>
#include <string>

#include "app/editors/CurrentLimitsEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CSConfigPane.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerBoard.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace drive_conf_current_limits_view {

constexpr const char* kTitle = "Current Limits";
constexpr int kConfigurationClass = 13;
using E = CurrentLimitsEditor;

constexpr CLimitEditView::FieldBox kFields[] = {
    {E::kPeakCurrent, IDC_CUR_PEAK, 3, "%.1f"},
    {E::kPeakCurrentTime, IDC_CUR_PEAK_TIME, 3, "%.3f"},
    {E::kContinuousCurrent, IDC_CUR_CONTINUOUS, 3, "%.1f"},
    {E::kFoldbackTime, IDC_CUR_FOLDBACK, 3, "%.3f"},
};

constexpr CLimitEditView::UnitLabel kUnits[] = {{IDC_CUR_CONTINUOUS_UNIT, E::kContinuousCurrent}};

// Called in the constructor's initializer list, so the resources are registered before the base
// class receives the template id.
UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_CURRENT_LIMITS;
}

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// The shared source slot of a model, or none.
const qvx_drive::ControlSource* SourceOf(qvx_drive::DriveModel* model, int slot)
{
    // A null result covers both a missing model and an empty slot; Refresh treats either as
    // kSourceNone.
    return model != nullptr ? model->GetControl().GetDriveConfiguration().GetSource(slot) : nullptr;
}

}  // namespace drive_conf_current_limits_view
}  // namespace

IMPLEMENT_DYNCREATE(CDriveConfCurrentLimitsView)

BEGIN_MESSAGE_MAP(CDriveConfCurrentLimitsView, CLimitEditView)
LIMIT_FIELD_EDIT(IDC_CUR_PEAK)
LIMIT_FIELD_EDIT(IDC_CUR_PEAK_TIME)
LIMIT_FIELD_EDIT(IDC_CUR_CONTINUOUS)
LIMIT_FIELD_EDIT(IDC_CUR_FOLDBACK)
ON_BN_CLICKED(IDC_CUR_TIME_BASED, &CDriveConfCurrentLimitsView::OnAlgorithm)
ON_BN_CLICKED(IDC_CUR_CHARGE_BASED, &CDriveConfCurrentLimitsView::OnAlgorithm)
ON_CBN_SELCHANGE(IDC_CUR_SOURCE, &CDriveConfCurrentLimitsView::OnSelectSource)
END_MESSAGE_MAP()

CDriveConfCurrentLimitsView::CDriveConfCurrentLimitsView()
    : CLimitEditView(drive_conf_current_limits_view::EnsureTemplate(), drive_conf_current_limits_view::kFields,
                     drive_conf_current_limits_view::kUnits),
      m_input(*this, IDC_CUR_INPUT_PLACE, CInputSetupSlot::kCurrentLimitScaling)
{
    static const int enables[] = {IDC_CUR_SOURCE};
    // The second argument is the length of the array and must grow with it.
    AddEnableControls(enables, 1);
}

CDriveConfCurrentLimitsView::~CDriveConfCurrentLimitsView() = default;

void CDriveConfCurrentLimitsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(drive_conf_current_limits_view::kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new CurrentLimitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                           services != nullptr ? services->GetTransferManager() : nullptr);
    editor->Open();
    editor->SetWindow(this);
    // The editor is opened and installed before the base class initializes, so whatever that
    // triggers here finds it. Without an editor, ShowMaximums and the algorithm calls do nothing.
    SetEditor(editor);
    CLimitEditView::OnInitialUpdate();
}

void CDriveConfCurrentLimitsView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

void CDriveConfCurrentLimitsView::DoDataExchange(CDataExchange* pDX)
{
    CLimitEditView::DoDataExchange(pDX);
    // Stores the index of the checked button in its group: 0 for IDC_CUR_TIME_BASED, -1 when none
    // is checked. The id passed must be that of the group's first button.
    DDX_Radio(pDX, IDC_CUR_TIME_BASED, m_algorithm);
}

void CDriveConfCurrentLimitsView::ShowMaximums()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    const std::pair<int, int> significant[] = {
        {drive_conf_current_limits_view::E::kPeakCurrent, IDC_CUR_PEAK_MAX},
        {drive_conf_current_limits_view::E::kContinuousCurrent, IDC_CUR_CONTINUOUS_MAX}};
    for (const auto& [field, control] : significant) {
        double minimum = 0;
        double maximum = 0;
        // Starts empty for each field, so a range the editor cannot give blanks the label instead
        // of leaving an old maximum there.
        std::string text;
        if (editor->GetFieldRange(field, minimum, maximum)) {
            NumberFormatter::Instance().FormatSignificant(maximum, 3, text);
            TrimTrailingZeros(text);
        }
        SetDlgItemText(control, text);
    }
    const std::pair<int, int> whole[] = {{drive_conf_current_limits_view::E::kPeakCurrentTime, IDC_CUR_PEAK_TIME_MAX},
                                         {drive_conf_current_limits_view::E::kFoldbackTime, IDC_CUR_FOLDBACK_MAX}};
    for (const auto& [field, control] : whole) {
        double minimum = 0;
        double maximum = 0;
        std::string text;
        // The cast to int is undefined for values an int cannot hold, so infinities, NaN and
        // anything from 2e9 up leave the label blank; 2e9 lies just under the int limit of
        // 2147483647. The cast cuts the fraction off: 2.9 is shown as 2.
        if (editor->GetFieldRange(field, minimum, maximum) && std::isfinite(maximum) && std::fabs(maximum) < 2e9)
            text = std::to_string(static_cast<int>(maximum));
        SetDlgItemText(control, text);
    }
}

// Redraws just what a change of algorithm touches, leaving the other three fields as they stand.
void CDriveConfCurrentLimitsView::ShowContinuous()
{
    ShowField(drive_conf_current_limits_view::E::kContinuousCurrent);
    ShowUnits();
}

void CDriveConfCurrentLimitsView::Refresh()
{
    qvx_drive::TransferManager* manager = drive_conf_current_limits_view::Manager();
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    if (manager != nullptr) {
        // These classes are requested before anything below reads the model or the editor's
        // ranges.
        for (int cls : {drive_conf_current_limits_view::kConfigurationClass, 26, 33})
            manager->EnsureTransfer(cls);
    }
    ShowMaximums();
    if (CWnd* charge = GetDlgItem(IDC_CUR_CHARGE_BASED))
        charge->EnableWindow(edited != nullptr && edited->GetPowerStage().GetPowerBoard().GetRcfcSetting() != 0 &&
                             IsEditable());
    // m_algorithm has to be loaded before UpdateData(FALSE), which copies it to the radio buttons.
    if (QVXDataEditor* editor = GetEditor())
        editor->GetEnum(drive_conf_current_limits_view::E::kAlgorithm, m_algorithm);
    UpdateData(FALSE);
    ShowFields();
    ShowUnits();
    const qvx_drive::ControlSource* source =
        drive_conf_current_limits_view::SourceOf(edited, qvx_drive::kSlotCurrentLimitInput);
    const int kind = source != nullptr ? source->GetKind() : qvx_drive::kSourceNone;
    // A shown pane keeps its type while no input of it is chosen yet.
    const int item = m_input.GetPane() != nullptr               ? m_input.GetItem()
                     : kind == qvx_drive::kSourceAnalogInput    ? 1
                     : kind == qvx_drive::kSourceInterfaceInput ? 2
                                                                : 0;
    if (CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_CUR_SOURCE))
        combo->SetCurSel(item);
    m_read = true;
    if (m_input.GetPane() != nullptr) {
        m_input.GetPane()->ShowData();
    } else {
        // OnSelectSource marks the page as changed, which is right for a user's choice but not for
        // a refresh. The earlier state is saved and put back, so a page with no edits stays that
        // way.
        const bool pending = IsModified();
        OnSelectSource();
        SetApplyState(pending, 0);
    }
    UpdateData(FALSE);
    CQVXSetupView::Refresh();
    QVXDataEditor* editor = GetEditor();
    // Posted, not sent, so the notice is handled from the message loop after this refresh has
    // returned.
    if (editor != nullptr && editor->HasNotice())
        PostMessage(WM_SHOW_NOTICE, static_cast<WPARAM>(IDC_CUR_PEAK), 0);
}

void CDriveConfCurrentLimitsView::OnAlgorithm()
{
    // Kept because UpdateData(TRUE) overwrites m_algorithm. Without exclusive access the old index
    // is restored and the buttons are set back to it.
    const int before = m_algorithm;
    UpdateData(TRUE);
    IEditingServices* services = GetEditingServices();
    if (services != nullptr && !services->HasExclusiveAccess()) {
        m_algorithm = before;
        UpdateData(FALSE);
        return;
    }
    // Clicking the button already checked, or having none checked (-1), changes nothing in the
    // editor.
    if (m_algorithm == before || m_algorithm < 0)
        return;
    if (QVXDataEditor* editor = GetEditor())
        editor->ChangeEnum(drive_conf_current_limits_view::E::kAlgorithm, m_algorithm);
    ShowContinuous();
}

// Runs for a choice in the list and also from Refresh, which selects the list item first because
// it is read back here. A missing list counts as item 0.
void CDriveConfCurrentLimitsView::OnSelectSource()
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_CUR_SOURCE);
    const int item = combo != nullptr ? combo->GetCurSel() : 0;
    qvx_drive::TransferManager* manager = drive_conf_current_limits_view::Manager();
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    m_input.Select(item, edited != nullptr ? &edited->GetControl().GetDriveConfiguration() : nullptr);
    SetApplyState(true, 0);
}

bool CDriveConfCurrentLimitsView::IsDataValid()
{
    // The numbers are checked first, so the source change is not put up for approval while a field
    // is invalid. With no manager this passes, but OnApply then returns without writing.
    if (!CLimitEditView::IsDataValid())
        return false;
    qvx_drive::TransferManager* manager = drive_conf_current_limits_view::Manager();
    return manager == nullptr || m_input.ApproveSourceChange(*manager);
}

void CDriveConfCurrentLimitsView::OnApply()
{
    // Cleared first, so that every early return, or an exception, leaves LastApplySucceeded false.
    m_applied = false;
    QVXDataEditor* editor = GetEditor();
    qvx_drive::TransferManager* manager = drive_conf_current_limits_view::Manager();
    if (editor == nullptr || manager == nullptr)
        return;
    // A failed write (a thrown server error included) is told by the
    // framework's apply, and the page stays pending.
    if (!editor->Apply()) {
        field_glue::ShowApplyError(*editor);
        return;
    }
    // By now the limits are written. If the source write fails, they stay written while the page
    // remains pending, so the next apply goes through the editor again.
    if (!m_input.WriteSource(*manager))
        return;
    SetApplyState(false, 0);
    m_applied = true;
}

void CDriveConfCurrentLimitsView::OnCloseView()
{
    qvx_drive::TransferManager* manager = drive_conf_current_limits_view::Manager();
    // A scaling source that was not applied is dropped.
    if (m_read && manager != nullptr)
        m_input.DropUnappliedSource(*manager);
    // Cancel is reached through TransferEditor; the cast gives null for a missing editor or one of
    // another type, and the call is skipped.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
    // Comes last, because DropUnappliedSource above still works through the slot.
    m_input.Remove();
}
