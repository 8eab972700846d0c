/*
 * Ties six velocity boxes to a VelocityLimitsEditor through tables given to CLimitEditView, and
 * adds two arrow pictures and a notice. OnInitialUpdate creates the editor, Refresh shows its
 * values and points a pending notice at one of the limit boxes. OnCloseView reverts the transfer
 * and sets m_closing, which stops further data exchange until InitView clears it.
 */
#include "app/config/DriveConfVelocityLimitsView.h"

#include "app/editors/VelocityLimitsEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {
namespace drive_conf_velocity_limits_view {

constexpr const char* kTitle = "Velocity Limits";
// Up to eight significant digits, right-aligned in twelve places: 1500 is preceded by eight
// blanks.
constexpr const char* kFormat = "%12.8g";
constexpr int kDigits = 8;
using E = VelocityLimitsEditor;

constexpr CLimitEditView::FieldBox kFields[] = {
    {E::kMotorOverSpeed, IDC_VEL_OVER_SPEED, kDigits, kFormat},
    {E::kZeroVelocityWindow, IDC_VEL_ZERO_WINDOW, kDigits, kFormat},
    {E::kAtVelocityWindow, IDC_VEL_AT_WINDOW, kDigits, kFormat},
    {E::kFollowingError, IDC_VEL_FOLLOWING_ERROR, kDigits, kFormat},
    {E::kPositiveLimit, IDC_VEL_POSITIVE, kDigits, kFormat},
    {E::kNegativeLimit, IDC_VEL_NEGATIVE, kDigits, kFormat},
};

// All six labels take the unit of the motor over speed, so they read alike. Their ids have to run
// on without a gap from IDC_VEL_FIRST_UNIT to IDC_VEL_FIRST_UNIT + 5.
constexpr CLimitEditView::UnitLabel kUnits[] = {
    {IDC_VEL_FIRST_UNIT, E::kMotorOverSpeed},     {IDC_VEL_FIRST_UNIT + 1, E::kMotorOverSpeed},
    {IDC_VEL_FIRST_UNIT + 2, E::kMotorOverSpeed}, {IDC_VEL_FIRST_UNIT + 3, E::kMotorOverSpeed},
    {IDC_VEL_FIRST_UNIT + 4, E::kMotorOverSpeed}, {IDC_VEL_FIRST_UNIT + 5, E::kMotorOverSpeed},
};

UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_VELOCITY_LIMITS;
}

}  // namespace drive_conf_velocity_limits_view
}  // namespace

IMPLEMENT_DYNCREATE(CDriveConfVelocityLimitsView)

BEGIN_MESSAGE_MAP(CDriveConfVelocityLimitsView, CLimitEditView)
LIMIT_FIELD_EDIT(IDC_VEL_OVER_SPEED)
LIMIT_FIELD_EDIT(IDC_VEL_ZERO_WINDOW)
LIMIT_FIELD_EDIT(IDC_VEL_AT_WINDOW)
LIMIT_FIELD_EDIT(IDC_VEL_FOLLOWING_ERROR)
LIMIT_FIELD_EDIT(IDC_VEL_POSITIVE)
LIMIT_FIELD_EDIT(IDC_VEL_NEGATIVE)
END_MESSAGE_MAP()

CDriveConfVelocityLimitsView::CDriveConfVelocityLimitsView()
    : CLimitEditView(drive_conf_velocity_limits_view::EnsureTemplate(), drive_conf_velocity_limits_view::kFields,
                     drive_conf_velocity_limits_view::kUnits)
{
}

CDriveConfVelocityLimitsView::~CDriveConfVelocityLimitsView() = default;

void CDriveConfVelocityLimitsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(drive_conf_velocity_limits_view::kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new VelocityLimitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                            services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    // Must come before the base class's OnInitialUpdate, so that the editor is in place when that
    // runs.
    SetEditor(editor);
    CLimitEditView::OnInitialUpdate();
}

void CDriveConfVelocityLimitsView::InitView()
{
    // Lets DoDataExchange work again if the view was closed before.
    m_closing = false;
    SetHelpContext(kHelpTopic, kHelpId);
}

void CDriveConfVelocityLimitsView::DoDataExchange(CDataExchange* pDX)
{
    // Once OnCloseView has run, neither the fields nor the arrows are exchanged, in either
    // direction.
    if (m_closing)
        return;
    CLimitEditView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VEL_POSITIVE_ARROW, m_positiveArrow);
    DDX_Control(pDX, IDC_VEL_NEGATIVE_ARROW, m_negativeArrow);
}

void CDriveConfVelocityLimitsView::Refresh()
{
    m_positiveArrow.LoadBitmap(IDB_LIMIT_ARROW);
    m_negativeArrow.LoadBitmap(IDB_LIMIT_ARROW);
    // Units and fields are shown explicitly, because the call below goes to CQVXSetupView::Refresh
    // and passes over the direct base class.
    ShowUnits();
    ShowFields();
    UpdateData(FALSE);
    CQVXSetupView::Refresh();
    QVXDataEditor* editor = GetEditor();
    if (editor != nullptr && editor->HasNotice()) {
        std::string notice;
        editor->GetNotice(notice);
        // The control is chosen by the notice's wording, with case respected: a text containing
        // "Negative" selects the negative limit, any other the positive one. Rewording the
        // editor's notices can therefore change where they point.
        const int control = notice.find("Negative") != std::string::npos ? IDC_VEL_NEGATIVE : IDC_VEL_POSITIVE;
        // Posted, not sent, so the notice is handled from the message queue and does not interrupt
        // Refresh.
        PostMessage(WM_SHOW_NOTICE, static_cast<WPARAM>(control), 0);
    }
}

// Names the fields to show again after one was edited. A change of the over speed returns three
// fields, itself and both directional limits; a change of the positive limit returns only that
// limit.
std::vector<int> CDriveConfVelocityLimitsView::FieldsShownAfter(int field)
{
    // The over speed can pull the directional limits in.
    if (field == drive_conf_velocity_limits_view::E::kMotorOverSpeed)
        return {drive_conf_velocity_limits_view::E::kMotorOverSpeed, drive_conf_velocity_limits_view::E::kNegativeLimit,
                drive_conf_velocity_limits_view::E::kPositiveLimit};
    return {field};
}

void CDriveConfVelocityLimitsView::OnCloseView()
{
    // Set before the revert, so an exchange set off while closing cannot carry box contents back
    // into the editor.
    m_closing = true;
    IEditingServices* services = GetEditingServices();
    // Drops the edits that were not applied; without services or a manager there is nothing to
    // revert.
    if (qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr)
        manager->RevertTransfer(drive_conf_velocity_limits_view::E::kTransferClass);
}
