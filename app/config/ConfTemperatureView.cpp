/*
 * Edits the motor over-temperature limits through a TemperatureLimitsEditor and the measuring
 * input through m_input, an input slot with its own pane. OnInitialUpdate sets up the editor,
 * Refresh shows the stored values and brings up the pane for the current source, and the
 * kill-focus and selection handlers pass on what the user changes. Limits and input live in
 * separate places, so validation, apply and close each have to handle both. The state of the page
 * is held in three flags: closing, read and applied.
 */
#include "app/config/ConfTemperatureView.h"

#include <exception>

#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CSConfigPane.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace conf_temperature_view {

constexpr const char* kTitle = "Temperature Limits";
// Temperatures are shown with one decimal: 82.46 appears as 82.5.
constexpr const char* kFormat = "%.1f";
constexpr int kDigits = 4;
// Transfer class that Refresh ensures before it looks up the source in the edited model's drive
// configuration.
constexpr int kConfigurationClass = 13;
using E = TemperatureLimitsEditor;

struct FieldBox {
    int field;
    int control;
};

// Ties each editor field to its control. ShowTemperature searches this table, so a field missing
// here would silently not be shown. kMaxFault is the limit beside the active temperature,
// kMaxReset the one beside the inactive temperature.
constexpr FieldBox kFields[] = {
    {E::kActive, IDC_TL_ACTIVE},
    {E::kInactive, IDC_TL_INACTIVE},
    {E::kMaxFault, IDC_TL_ACTIVE_MAX},
    {E::kMaxReset, IDC_TL_INACTIVE_MAX},
};

// Called while the constructor's base argument is evaluated, so the resources are ensured before
// the base class receives the template id.
UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_TEMPERATURE_LIMITS;
}

qvx_drive::TransferManager* Manager()
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Null without a model; the slot itself may also have no source. Refresh treats both as
// kSourceNone.
const qvx_drive::ControlSource* SourceOf(qvx_drive::DriveModel* model)
{
    return model != nullptr
               ? model->GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotMotorTemperatureInput)
               : nullptr;
}

}  // namespace conf_temperature_view
}  // namespace

IMPLEMENT_DYNCREATE(CConfTemperatureView)

BEGIN_MESSAGE_MAP(CConfTemperatureView, CQVXEditView)
ON_EN_SETFOCUS(IDC_TL_ACTIVE, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_TL_INACTIVE, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_TL_ACTIVE, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_TL_INACTIVE, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_TL_ACTIVE, &CConfTemperatureView::OnKillFocusActive)
ON_EN_KILLFOCUS(IDC_TL_INACTIVE, &CConfTemperatureView::OnKillFocusInactive)
ON_CBN_SELCHANGE(IDC_TL_SOURCE, &CConfTemperatureView::OnSelectSource)
END_MESSAGE_MAP()

CConfTemperatureView::CConfTemperatureView()
    : CQVXEditView(conf_temperature_view::EnsureTemplate(), 0),
      m_input(*this, IDC_TL_INPUT_PLACE, CInputSetupSlot::kMotorTemperature)
{
    static const int edits[] = {IDC_TL_ACTIVE, IDC_TL_INACTIVE};
    AddNumericEdits(edits, 2);
    static const int enables[] = {IDC_TL_SOURCE};
    AddEnableControls(enables, 1);
}

CConfTemperatureView::~CConfTemperatureView() = default;

void CConfTemperatureView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(conf_temperature_view::kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new TemperatureLimitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                               services != nullptr ? services->GetTransferManager() : nullptr);
    // The translation is set before Open, and the finished editor is handed over before the base's
    // initial update, so whatever that update shows already has an editor to read from.
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
}

void CConfTemperatureView::InitView()
{
    // A view that is set up again after a close must clear m_closing, or DoDataExchange would go
    // on skipping the controls.
    SetPendingFlag(false);
    m_closing = false;
    SetHelpContext(kHelpTopic, kHelpId);
}

void CConfTemperatureView::DoDataExchange(CDataExchange* pDX)
{
    if (m_closing)
        return;
    CQVXEditView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TL_ACTIVE_ARROW, m_activeArrow);
    DDX_Control(pDX, IDC_TL_INACTIVE_ARROW, m_inactiveArrow);
}

void CConfTemperatureView::ShowTemperature(int field)
{
    for (const conf_temperature_view::FieldBox& box : conf_temperature_view::kFields) {
        if (box.field == field)
            ShowFieldDouble(box.field, conf_temperature_view::kDigits, conf_temperature_view::kFormat, box.control);
    }
}

void CConfTemperatureView::Refresh()
{
    // Kept from before the page is redrawn: OnSelectSource, called below, marks the page as
    // modified, and the last line puts the earlier state back. Without this, merely opening the
    // page would make it pending.
    const bool pending = IsModified();
    qvx_drive::TransferManager* manager = conf_temperature_view::Manager();
    if (manager != nullptr)
        manager->EnsureTransfer(conf_temperature_view::kConfigurationClass);
    m_activeArrow.LoadBitmap(IDB_LIMIT_ARROW);
    m_inactiveArrow.LoadBitmap(IDB_LIMIT_ARROW);
    if (CUserUnitsTranslation* translation = GetUserUnitsTranslation()) {
        const std::string unit = translation->GetTemperatureUnitLabel();
        for (int id : {IDC_TL_ACTIVE_UNIT, IDC_TL_ACTIVE_MAX_UNIT, IDC_TL_INACTIVE_UNIT, IDC_TL_INACTIVE_MAX_UNIT})
            SetDlgItemText(id, unit);
    }
    const qvx_drive::ControlSource* source =
        conf_temperature_view::SourceOf(manager != nullptr ? manager->GetEditedModel() : nullptr);
    const int kind = source != nullptr ? source->GetKind() : qvx_drive::kSourceNone;
    // A shown pane keeps its type while no input of it is chosen yet.
    const int item = m_input.GetPane() != nullptr               ? m_input.GetItem()
                     : kind == qvx_drive::kSourceAnalogInput    ? 1
                     : kind == qvx_drive::kSourceInterfaceInput ? 2
                                                                : 0;
    if (CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_TL_SOURCE))
        combo->SetCurSel(item);
    // From here on the slot may hold a source choice, so OnCloseView has something to drop.
    m_read = true;
    // Setting the combo's selection from code sends no selection message, so the pane is brought
    // up by a direct call. OnSelectSource reads the item from the combo, which is why the
    // selection is set first. A pane that already exists is only redrawn.
    if (m_input.GetPane() != nullptr)
        m_input.GetPane()->ShowData();
    else
        OnSelectSource();
    for (const conf_temperature_view::FieldBox& box : conf_temperature_view::kFields)
        ShowFieldDouble(box.field, conf_temperature_view::kDigits, conf_temperature_view::kFormat, box.control);
    CQVXSetupView::Refresh();
    SetApplyState(pending, 0);
}

bool CConfTemperatureView::IsControlEnabled(int controlId)
{
    QVXDataEditor* editor = GetEditor();
    // The two temperatures follow the editor's own rules and are disabled without an editor; other
    // controls are left enabled.
    if (controlId == IDC_TL_ACTIVE)
        return editor != nullptr && editor->IsFieldEnabled(conf_temperature_view::E::kActive);
    if (controlId == IDC_TL_INACTIVE)
        return editor != nullptr && editor->IsFieldEnabled(conf_temperature_view::E::kInactive);
    return true;
}

void CConfTemperatureView::OnKillFocusActive()
{
    ApplyDoubleEdit(conf_temperature_view::E::kActive, IDC_TL_ACTIVE);
    // The inactive temperature and its largest value follow the active one.
    for (int field :
         {conf_temperature_view::E::kActive, conf_temperature_view::E::kInactive, conf_temperature_view::E::kMaxReset})
        ShowTemperature(field);
}

void CConfTemperatureView::OnKillFocusInactive()
{
    ApplyDoubleEdit(conf_temperature_view::E::kInactive, IDC_TL_INACTIVE);
    // Shown again from the editor, so the box has the stored value in the page's format rather
    // than the text as typed.
    ShowTemperature(conf_temperature_view::E::kInactive);
}

void CConfTemperatureView::OnSelectSource()
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_TL_SOURCE);
    const int item = combo != nullptr ? combo->GetCurSel() : 0;
    // The temperatures' enables follow the source the old pane leaves.
    EnableListedControls();
    RefreshEnables();
    qvx_drive::TransferManager* manager = conf_temperature_view::Manager();
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    // A missing combo selects item 0, and without an edited model the slot gets a null
    // configuration. The enables are worked out again afterwards, because the new source decides
    // whether the temperatures can be edited.
    m_input.Select(item, edited != nullptr ? &edited->GetControl().GetDriveConfiguration() : nullptr);
    SetApplyState(true, 0);
    EnableListedControls();
    RefreshEnables();
}

bool CConfTemperatureView::IsDataValid()
{
    if (!CQVXEditView::IsDataValid())
        return false;
    // The slot is asked only once the page's own data has passed. Without a manager there is no
    // source change to approve.
    qvx_drive::TransferManager* manager = conf_temperature_view::Manager();
    return manager == nullptr || m_input.ApproveSourceChange(*manager);
}

void CConfTemperatureView::OnApply()
{
    // Cleared first, so each early return below reports a failed apply.
    m_applied = false;
    QVXDataEditor* editor = GetEditor();
    qvx_drive::TransferManager* manager = conf_temperature_view::Manager();
    if (editor == nullptr || manager == nullptr)
        return;
    // A failed write (a thrown server error included) is told by the
    // framework's apply, and the page stays pending.
    if (!editor->Apply()) {
        field_glue::ShowApplyError(*editor);
        return;
    }
    // The limits are already written at this point. If the input write fails, the page stays
    // pending and the next apply goes through both steps again.
    if (!m_input.WriteSource(*manager))
        return;
    SetApplyState(false, 0);
    m_applied = true;
}

void CConfTemperatureView::OnCloseView()
{
    // Set before anything is taken down, so that a data exchange during the close does not touch
    // the controls.
    m_closing = true;
    qvx_drive::TransferManager* manager = conf_temperature_view::Manager();
    // The unapplied source is dropped while the slot still has its pane; Remove comes last. A page
    // that was never refreshed has no choice to drop.
    if (m_read && manager != nullptr)
        m_input.DropUnappliedSource(*manager);
    // Cancel belongs to TransferEditor, while GetEditor returns the more general type; the cast
    // also gives null when there is no editor.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
    m_input.Remove();
}
