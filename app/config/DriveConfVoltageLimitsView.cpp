/*
 * Lets the user edit the nominal bus voltage with its over and under voltage limits, next to the
 * range the power board allows. OnInitialUpdate builds the editor that holds the three values and
 * hands it to the base view, which ties it to the controls through kFields. Refresh then fills the
 * board range from the edited model and creates the shunt pane the first time the board reports
 * one. IsDataValid asks the same editor to validate and turns a refusal into a balloon at one of
 * the controls.
 */
#include "app/config/DriveConfVoltageLimitsView.h"

#include <cstdio>
#include <string>

#include "app/config/DriveConfShuntPane.h"
#include "app/editors/VoltageLimitsEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerBoard.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "app/units/NumberText.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace drive_conf_voltage_limits_view {

constexpr const char* kTitle = "Voltage Limits";
constexpr const char* kRangeError = "Range Error";
using E = VoltageLimitsEditor;

constexpr CLimitEditView::FieldBox kFields[] = {
    {E::kNominalBusVoltage, IDC_VOLT_NOMINAL, 3, "%.1f"},
    {E::kOverVoltageLimit, IDC_VOLT_OVER, 3, "%.1f"},
    {E::kUnderVoltageLimit, IDC_VOLT_UNDER, 3, "%.1f"},
};

// Called while the constructor's base arguments are evaluated, so the resources are ensured before
// the base class receives the template id.
UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_VOLTAGE_LIMITS;
}

// Rounds to one decimal before trimming, so 48.26 is shown as "48.3". The output is bounded by the
// buffer size, so a huge value is cut short and cannot overrun it.
std::string Volts(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    TrimTrailingZeros(shown);
    return shown;
}

}  // namespace drive_conf_voltage_limits_view
}  // namespace

IMPLEMENT_DYNCREATE(CDriveConfVoltageLimitsView)

BEGIN_MESSAGE_MAP(CDriveConfVoltageLimitsView, CLimitEditView)
LIMIT_FIELD_EDIT(IDC_VOLT_NOMINAL)
LIMIT_FIELD_EDIT(IDC_VOLT_OVER)
LIMIT_FIELD_EDIT(IDC_VOLT_UNDER)
END_MESSAGE_MAP()

CDriveConfVoltageLimitsView::CDriveConfVoltageLimitsView()
    : CLimitEditView(drive_conf_voltage_limits_view::EnsureTemplate(), drive_conf_voltage_limits_view::kFields,
                     std::span<const UnitLabel>())
{
}

CDriveConfVoltageLimitsView::~CDriveConfVoltageLimitsView() = default;

void CDriveConfVoltageLimitsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(drive_conf_voltage_limits_view::kTitle);
    IEditingServices* services = GetEditingServices();
    // Without editing services the editor is still created, with a null adapter and a null
    // manager. It gets its unit translation before it opens, and it must be in place before the
    // base OnInitialUpdate runs.
    auto* editor = new VoltageLimitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                           services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CLimitEditView::OnInitialUpdate();
}

void CDriveConfVoltageLimitsView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

void CDriveConfVoltageLimitsView::Refresh()
{
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    if (edited != nullptr) {
        const qvx_drive::PowerBoard& board = edited->GetPowerStage().GetPowerBoard();
        // Refresh can run many times, and the null test keeps it from creating a second pane. When
        // creation fails the member stays null, so the next Refresh tries again.
        if (board.GetShuntConfiguration() != 0 && m_shuntPane == nullptr) {
            auto* pane = new CDriveConfShuntPane(CDriveConfShuntPane::kTemplateId, this);
            if (!pane->CreatePane(this)) {
                delete pane;
            } else {
                if (CWnd* place = GetDlgItem(IDC_VOLT_SHUNT_PLACE)) {
                    CRect rect;
                    // GetWindowRect answers in screen coordinates, while a child window is moved
                    // in its parent's client coordinates, hence the conversion.
                    place->GetWindowRect(&rect);
                    ScreenToClient(&rect);
                    pane->MoveWindow(rect);
                    place->ShowWindow(SW_HIDE);
                }
                pane->ShowWindow(SW_SHOW);
                m_shuntPane = pane;
                AddOwnedChildPane(pane);
                if (CWnd* under = GetDlgItem(IDC_VOLT_UNDER))
                    under->SetFocus();
            }
        }
        SetDlgItemText(IDC_VOLT_BOARD_MIN, drive_conf_voltage_limits_view::Volts(board.GetBusUnderVoltage()));
        SetDlgItemText(IDC_VOLT_BOARD_MAX, drive_conf_voltage_limits_view::Volts(board.GetBusOverVoltage()));
    }
    ShowFields();
    CQVXSetupView::Refresh();
}

bool CDriveConfVoltageLimitsView::IsDataValid()
{
    QVXDataEditor* editor = GetEditor();
    // A page without an editor has nothing to refuse and counts as valid.
    if (editor == nullptr || editor->Validate())
        return true;
    std::string text;
    editor->GetError(text);
    std::string nominal;
    editor->GetFieldLabel(drive_conf_voltage_limits_view::E::kNominalBusVoltage, nominal);
    // The control is chosen by looking for the nominal field's label in the error text. An error
    // that doesn't contain it is shown at the over voltage control.
    ShowEditorError(drive_conf_voltage_limits_view::kRangeError,
                    text.find(nominal) != std::string::npos ? IDC_VOLT_NOMINAL : IDC_VOLT_OVER);
    return false;
}
