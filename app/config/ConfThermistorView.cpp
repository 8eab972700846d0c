/*
 * Edits the thermistor input's limits through a ThermistorEditor, one control for each editor
 * field. OnInitialUpdate creates the editor, InitView fills the two combo boxes from its
 * enumerations, and Refresh selects the current entries and shows the levels. Each handler passes
 * one control's value to the editor, and the editor's field enables decide which controls can be
 * used.
 */
#include "app/config/ConfThermistorView.h"

#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace conf_thermistor_view {

constexpr const char* kTitle = "Thermistor Limits";
using E = ThermistorEditor;

// Runs before the base class constructor, which needs the template's id, so the resources have
// been ensured by then.
UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_THERMISTOR_LIMITS;
}

}  // namespace conf_thermistor_view
}  // namespace

IMPLEMENT_DYNCREATE(CConfThermistorView)

BEGIN_MESSAGE_MAP(CConfThermistorView, CQVXEditView)
ON_EN_SETFOCUS(IDC_TH_ACTIVE_LEVEL, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_TH_INACTIVE_LEVEL, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_TH_ACTIVE_LEVEL, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_TH_INACTIVE_LEVEL, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_TH_ACTIVE_LEVEL, &CConfThermistorView::OnKillFocusActiveLevel)
ON_EN_KILLFOCUS(IDC_TH_INACTIVE_LEVEL, &CConfThermistorView::OnKillFocusInactiveLevel)
ON_CBN_SELCHANGE(IDC_TH_SENSOR_TYPE, &CConfThermistorView::OnSelectSensorType)
ON_CBN_SELCHANGE(IDC_TH_ACTIVE_WHEN, &CConfThermistorView::OnSelectActiveWhen)
END_MESSAGE_MAP()

CConfThermistorView::CConfThermistorView() : CQVXEditView(conf_thermistor_view::EnsureTemplate(), 0)
{
    static const int edits[] = {IDC_TH_ACTIVE_LEVEL, IDC_TH_INACTIVE_LEVEL};
    AddNumericEdits(edits, 2);
    static const int enables[] = {IDC_TH_SENSOR_TYPE, IDC_TH_ACTIVE_WHEN};
    AddEnableControls(enables, 2);
}

CConfThermistorView::~CConfThermistorView() = default;

void CConfThermistorView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(conf_thermistor_view::kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new ThermistorEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                        services != nullptr ? services->GetTransferManager() : nullptr);
    // The editor is given its unit translation, opened and attached before the base's initial
    // update, so the update does not meet a view without an editor.
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
}

void CConfThermistorView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
    // The lists must be filled before Refresh can select an entry in them.
    FillEnumCombo(conf_thermistor_view::E::kSensorType, IDC_TH_SENSOR_TYPE, 0);
    FillEnumCombo(conf_thermistor_view::E::kActiveWhen, IDC_TH_ACTIVE_WHEN, 0);
}

void CConfThermistorView::Refresh()
{
    SelectEnumInCombo(conf_thermistor_view::E::kSensorType, IDC_TH_SENSOR_TYPE);
    ShowFieldInt(conf_thermistor_view::E::kActiveLevel, IDC_TH_ACTIVE_LEVEL);
    ShowFieldInt(conf_thermistor_view::E::kInactiveLevel, IDC_TH_INACTIVE_LEVEL);
    SelectEnumInCombo(conf_thermistor_view::E::kActiveWhen, IDC_TH_ACTIVE_WHEN);
    // The base's refresh comes after the page's own values have been put into the controls.
    CQVXSetupView::Refresh();
}

bool CConfThermistorView::IsControlEnabled(int controlId)
{
    QVXDataEditor* editor = GetEditor();
    // Without an editor every control asked about is disabled, including those that the default
    // case would otherwise leave enabled.
    if (editor == nullptr)
        return false;
    switch (controlId) {
    case IDC_TH_SENSOR_TYPE:
        return editor->IsFieldEnabled(conf_thermistor_view::E::kSensorType);
    case IDC_TH_ACTIVE_LEVEL:
        return editor->IsFieldEnabled(conf_thermistor_view::E::kActiveLevel);
    case IDC_TH_INACTIVE_LEVEL:
        return editor->IsFieldEnabled(conf_thermistor_view::E::kInactiveLevel);
    case IDC_TH_ACTIVE_WHEN:
        return editor->IsFieldEnabled(conf_thermistor_view::E::kActiveWhen);
    default:
        return true;
    }
}

// The order matters: the editor takes the new sensor type first, and only then do its field
// enables describe the controls that apply to it. The active-when selection is read again last,
// because it may differ under the new type.
void CConfThermistorView::OnSelectSensorType()
{
    ApplyComboSelection(conf_thermistor_view::E::kSensorType, IDC_TH_SENSOR_TYPE);
    EnableListedControls();
    RefreshEnables();
    SelectEnumInCombo(conf_thermistor_view::E::kActiveWhen, IDC_TH_ACTIVE_WHEN);
}

void CConfThermistorView::OnSelectActiveWhen()
{
    ApplyComboSelection(conf_thermistor_view::E::kActiveWhen, IDC_TH_ACTIVE_WHEN);
}

// The level goes to the editor when the user leaves the box, not at each keystroke, so a
// half-typed number is not applied.
void CConfThermistorView::OnKillFocusActiveLevel()
{
    ApplyIntEdit(conf_thermistor_view::E::kActiveLevel, IDC_TH_ACTIVE_LEVEL);
}

void CConfThermistorView::OnKillFocusInactiveLevel()
{
    ApplyIntEdit(conf_thermistor_view::E::kInactiveLevel, IDC_TH_INACTIVE_LEVEL);
}

void CConfThermistorView::OnCloseView()
{
    // Closing drops changes that have not been applied. The cast is needed because Cancel is a
    // member of TransferEditor, and it gives null when no editor was set.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
}
