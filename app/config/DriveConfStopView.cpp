/*
 * Ties two deceleration boxes and their unit labels to a QuickStopEditor. The tables go to
 * CLimitEditView through the constructor, and OnInitialUpdate supplies the editor they refer to.
 */
#include "app/config/DriveConfStopView.h"

#include "app/editors/QuickStopEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace drive_conf_stop_view {

constexpr const char* kTitle = "Stop Limits";
using E = QuickStopEditor;

// Each row joins an editor field to its edit box, with the digits and format for showing it. The
// format gives up to six significant digits in at least six places, so 12.5 gets two leading
// blanks.
constexpr CLimitEditView::FieldBox kFields[] = {
    {E::kPositionModeDeceleration, IDC_STOP_POSITION_MODE, 6, "%6.6g"},
    {E::kVelocityModeDeceleration, IDC_STOP_VELOCITY_MODE, 6, "%6.6g"},
};

// Here the control comes first and the field second, the reverse of kFields; the field is the one
// whose unit the label shows.
constexpr CLimitEditView::UnitLabel kUnits[] = {
    {IDC_STOP_POSITION_MODE_UNIT, E::kPositionModeDeceleration},
    {IDC_STOP_VELOCITY_MODE_UNIT, E::kVelocityModeDeceleration},
};

UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_STOP_LIMITS;
}

}  // namespace drive_conf_stop_view
}  // namespace

IMPLEMENT_DYNCREATE(CDriveConfStopView)

BEGIN_MESSAGE_MAP(CDriveConfStopView, CLimitEditView)
LIMIT_FIELD_EDIT(IDC_STOP_POSITION_MODE)
LIMIT_FIELD_EDIT(IDC_STOP_VELOCITY_MODE)
END_MESSAGE_MAP()

CDriveConfStopView::CDriveConfStopView()
    : CLimitEditView(drive_conf_stop_view::EnsureTemplate(), drive_conf_stop_view::kFields,
                     drive_conf_stop_view::kUnits)
{
}

CDriveConfStopView::~CDriveConfStopView() = default;

void CDriveConfStopView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(drive_conf_stop_view::kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new QuickStopEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                       services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    // The editor is opened and set before the base class starts its initial update, so it is
    // already in place there.
    SetEditor(editor);
    CLimitEditView::OnInitialUpdate();
}

void CDriveConfStopView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}
